// urno-synth: the game's chiptune synthesiser and sound-library indexer.
//
//   urno-synth render SCORE OUT.wav      score text -> 16-bit WAV
//   urno-synth render SCORE OUT.wav --solo TRACK   one part, at its level in the mix
//   urno-synth index DIR Class...        checks DIR/sound/<Class>.wav decode,
//                                        writes DIR/sounds.json
//   urno-synth analyse WAV [LOOPSTART_MS] levels, clipping, loop seam (JSON)
//   urno-synth length SCORE              the length in ms the score makes
//
// The score format is described in assets/sound/README.md.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

#include "runtime/audio/WavCodec.h"
#include "tools/synth/Analysis.h"
#include "tools/synth/Renderer.h"
#include "tools/synth/Score.h"

namespace fs = std::filesystem;

namespace {

int usage() {
    std::cerr << "usage: urno-synth render SCORE OUT.wav | index DIR Class... | analyse WAV [LOOPSTART_MS] | "
                 "length SCORE\n";
    return 2;
}

int renderCmd(const std::string& scorePath, const std::string& out) {
    synth::Score score = synth::loadScore(scorePath);
    rt::AudioClip clip = synth::render(score);
    fs::create_directories(fs::path(out).parent_path());
    // Write beside and rename, so a failed run never leaves half a file
    // that a later build would take as done.
    std::string tmp = out + ".tmp";
    std::string error;
    if (!rt::WavCodec::writeFile(tmp, clip, &error)) {
        std::cerr << out << ": " << error << "\n";
        return 1;
    }
    fs::rename(tmp, out);
    return 0;
}

int indexCmd(const std::string& dir, int argc, char** argv) {
    nlohmann::ordered_json index = nlohmann::ordered_json::object();
    int bad = 0;
    for (int i = 0; i < argc; ++i) {
        std::string name = argv[i];
        std::string rel = "sound/" + name + ".wav";
        std::string error;
        auto clip = rt::WavCodec::readFile((fs::path(dir) / rel).string(), &error);
        if (!clip || clip->frames() == 0) {
            std::cerr << "urno-synth: sound " << name << ": " << (fs::path(dir) / rel).string() << ": "
                      << (clip ? "no samples" : error) << "\n";
            ++bad;
            continue;
        }
        index[name] = {{"file", rel},
                       {"lengthMs", clip->lengthMs()},
                       {"sampleRate", clip->sampleRate},
                       {"channels", clip->channels}};
    }
    if (bad) return 1;
    std::string out = (fs::path(dir) / "sounds.json").string();
    std::ofstream f(out + ".tmp");
    f << index.dump(1) << "\n";
    f.close();
    if (!f) {
        std::cerr << out << ": write failed\n";
        return 1;
    }
    fs::rename(out + ".tmp", out);
    return 0;
}

int analyseCmd(const std::string& wav, double loopStart) {
    std::string error;
    auto clip = rt::WavCodec::readFile(wav, &error);
    if (!clip) {
        std::cerr << wav << ": " << error << "\n";
        return 1;
    }
    std::cout << synth::analyse(*clip, loopStart).toJson().dump() << "\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    std::string cmd = argv[1];
    try {
        if (cmd == "render" && argc == 4) return renderCmd(argv[2], argv[3]);
        if (cmd == "render" && argc == 6 && std::string(argv[4]) == "--solo") {
            // One part alone, at the level it has in the full mix: for balancing.
            synth::Score score = synth::loadScore(argv[2]);
            synth::RenderOptions opt;
            double scale = 0;
            opt.usedScale = &scale;
            synth::render(score, opt);
            opt = {};
            opt.fixedScale = scale;
            for (size_t t = 0; t < score.tracks.size(); ++t)
                if (score.tracks[t].name == argv[5]) opt.soloTrack = static_cast<int>(t);
            if (opt.soloTrack < 0) throw std::runtime_error(std::string("no track ") + argv[5]);
            return rt::WavCodec::writeFile(argv[3], synth::render(score, opt)) ? 0 : 1;
        }
        if (cmd == "index" && argc >= 3) return indexCmd(argv[2], argc - 3, argv + 3);
        if ((cmd == "analyse" || cmd == "analyze") && (argc == 3 || argc == 4))
            return analyseCmd(argv[2], argc == 4 ? std::stod(argv[3]) : -1);
        if (cmd == "length" && argc == 3) {
            std::printf("%.3f\n", synth::loadScore(argv[2]).computedLengthMs());
            return 0;
        }
    } catch (const synth::ParseError& e) {
        std::cerr << e.message << "\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "urno-synth: " << e.what() << "\n";
        return 1;
    }
    return usage();
}

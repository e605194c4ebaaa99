// The page's synthesiser, in a Worker of its own (web/shell/synth-worker.js):
// it renders one score at a time into 16-bit samples for the game, so no
// frame of the game waits for a score and the game's heap never holds the
// renderer's mixing buffers. The worker's file system holds the scores
// (/scores, written by the worker script before the first render).
#include <emscripten.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "tools/synth/Renderer.h"
#include "tools/synth/Score.h"

extern "C" {

// The samples of /scores/NAME.score, interleaved (malloc'd: the caller frees
// them); info receives the rate, the channels and the sample count. nullptr
// when the score does not parse.
EMSCRIPTEN_KEEPALIVE int16_t* urno_synth_render(const char* name, int* info) {
    std::string path = std::string("/scores/") + name + ".score";
    try {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        rt::AudioClip clip = synth::render(synth::parseScore(text.str(), path, "/scores"));
        auto* out = static_cast<int16_t*>(std::malloc(clip.samples.size() * sizeof(int16_t) + 1));
        std::memcpy(out, clip.samples.data(), clip.samples.size() * sizeof(int16_t));
        info[0] = clip.sampleRate;
        info[1] = clip.channels;
        info[2] = static_cast<int>(clip.samples.size());
        return out;
    } catch (const std::exception& e) {
        std::cerr << "urno: sound " << name << ": " << e.what() << "\n";
        return nullptr;
    }
}
}

int main() {
    return 0;
}

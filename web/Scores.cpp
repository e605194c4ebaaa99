#include "web/Scores.h"

#include <emscripten.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/app/Runtime.h"
#include "runtime/audio/Audio.h"
#include "runtime/audio/AudioClip.h"
#include "runtime/library/Library.h"
#include "tools/synth/Score.h"

namespace urno_web {

namespace {

const char* kScores = "/assets/scores";
// Longer than this it is a music: rendered when needed, let go when stopped.
constexpr double kMusicMs = 15000;

// clang-format off
EM_JS(void, urno_scores_request, (const char* name), { urnoScores.request(UTF8ToString(name)); });
// The sounds the samples are for, handed back with each arrival.
EM_JS(void, urno_scores_attach, (void* self), { urnoScores.self = self; });
// The samples the worker sent for NAME: rate, channels, count; 0 when none.
EM_JS(int, urno_scores_info, (const char* name, int* info), {
    var a = urnoScores.arrived[UTF8ToString(name)];
    if (!a) return 0;
    HEAP32[info >> 2] = a.rate;
    HEAP32[(info >> 2) + 1] = a.channels;
    HEAP32[(info >> 2) + 2] = a.samples.length;
    return 1;
});
// Copies them to `to` (up to max samples) and lets the page's copy go.
EM_JS(void, urno_scores_take, (const char* name, int16_t* to, int max), { urnoScores.take(UTF8ToString(name), to, max); });
// clang-format on

struct Entry {
    bool music = false;
    std::shared_ptr<rt::AudioClip> kept;  // an effect: for good
    std::weak_ptr<rt::AudioClip> live;    // a music: while the game holds it
    bool waiting = false;                 // silent until the worker's samples come
};

}  // namespace

// The sounds of one library (the one installScores was given), held by the
// audio's clip source for the page's life.
struct Scores {
    const rt::Library& library;
    std::map<std::string, Entry> entries;
};

namespace {

bool isMusic(const Scores& scores, const std::string& name) {
    const auto& sounds = scores.library.sounds();
    auto it = sounds.find(name);
    return it != sounds.end() && it->second.lengthMs > kMusicMs;
}

std::shared_ptr<rt::AudioClip> takeArrived(const std::string& name) {
    int info[3];
    if (!urno_scores_info(name.c_str(), info)) return nullptr;
    auto clip = std::make_shared<rt::AudioClip>();
    clip->sampleRate = info[0];
    clip->channels = info[1];
    clip->samples.resize(static_cast<size_t>(info[2]));
    urno_scores_take(name.c_str(), clip->samples.data(), info[2]);
    return clip;
}

// The sound's shape from its score (rate, channels, length), all silence.
std::shared_ptr<rt::AudioClip> silent(const std::string& name) {
    std::string path = std::string(kScores) + "/" + name + ".score";
    try {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        synth::Score sc = synth::parseScore(text.str(), path, kScores);
        auto clip = std::make_shared<rt::AudioClip>();
        clip->sampleRate = sc.rate;
        clip->channels = sc.channels;
        clip->samples.assign(sc.frames() * static_cast<size_t>(sc.channels), 0);
        return clip;
    } catch (const std::exception& e) {
        std::cerr << "urno: sound " << name << ": " << e.what() << "\n";
        return nullptr;
    }
}

std::shared_ptr<const rt::AudioClip> clipFor(Scores& scores, const std::string& name) {
    Entry& e = scores.entries[name];
    e.music = isMusic(scores, name);
    if (e.kept) return e.kept;
    if (auto c = e.live.lock()) return c;
    std::shared_ptr<rt::AudioClip> clip = takeArrived(name);
    e.waiting = !clip;
    if (!clip) {
        clip = silent(name);
        if (!clip) return nullptr;
        urno_scores_request(name.c_str());
    }
    if (e.music)
        e.live = clip;
    else
        e.kept = clip;
    return clip;
}

}  // namespace

void installScores(rt::Runtime& runtime) {
    auto scores = std::make_shared<Scores>(Scores{runtime.library(), {}});
    urno_scores_attach(scores.get());
    // The opening's music first (the game starts with it), then the effects,
    // shortest first, so the taps' sounds are in within the first frames.
    std::vector<std::pair<double, std::string>> effects;
    for (const auto& [name, def] : scores->library.sounds())
        if (def.lengthMs <= kMusicMs) effects.emplace_back(def.lengthMs, name);
    std::sort(effects.begin(), effects.end());
    if (scores->library.hasSound("Main1Sound")) urno_scores_request("Main1Sound");
    for (const auto& [ms, name] : effects) urno_scores_request(name.c_str());
    runtime.audio().setClipSource([scores](const std::string& name) { return clipFor(*scores, name); });
}

}  // namespace urno_web

extern "C" {

// The worker's samples for NAME are in: an effect is kept at once; a sound
// that plays silent meanwhile gets them in place, where it plays.
EMSCRIPTEN_KEEPALIVE void urno_scores_arrived(urno_web::Scores* scores, const char* name) {
    using namespace urno_web;
    if (!scores) return;
    auto it = scores->entries.find(name);
    if (it == scores->entries.end()) {
        Entry e;
        e.music = isMusic(*scores, name);
        if (!e.music) {
            e.kept = takeArrived(name);
            scores->entries[name] = std::move(e);
        }
        return;
    }
    Entry& e = it->second;
    std::shared_ptr<rt::AudioClip> target = e.kept ? e.kept : e.live.lock();
    if (!target) {
        if (!e.music)
            e.kept = takeArrived(name);
        else
            urno_scores_take(name, nullptr, 0);  // a music no longer played: rendered again when it is
        return;
    }
    if (!e.waiting) return;
    int info[3];
    if (!urno_scores_info(name, info)) return;
    // Same shape as promised (the score gave both); the mixer runs on this
    // thread, between frames, so the samples change under no one.
    urno_scores_take(name, target->samples.data(), static_cast<int>(target->samples.size()));
    e.waiting = false;
}
}

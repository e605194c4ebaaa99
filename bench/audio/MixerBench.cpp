// Mixing cost of the real-time device's mixer at 44.1 kHz stereo, in blocks
// of 512 frames as the SDL device asks for them. The counter "core%" is the
// share of one core that mixing takes while the sound plays in real time;
// the budget for eight effects and a track is 2%. The idle case is
// an open device with nothing to play.
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>

#include "runtime/audio/SoftMixer.h"

namespace {

constexpr size_t kBlock = 512;
constexpr int kRate = 44100;

std::shared_ptr<rt::AudioClip> clip(double seconds, int channels) {
    auto c = std::make_shared<rt::AudioClip>();
    c->channels = channels;
    c->samples.resize(static_cast<size_t>(seconds * kRate) * static_cast<size_t>(channels));
    uint32_t x = 1;
    for (auto& s : c->samples) {
        x = x * 1664525u + 1013904223u;
        s = static_cast<int16_t>(x >> 18);
    }
    return c;
}

void mix(benchmark::State& state, int effects, bool track) {
    rt::SoftMixer mixer(kRate, 2);
    auto effect = clip(1.5, 1);
    auto music = clip(60.0, 2);
    // Every voice loops as the engine loops (one play at a time, hinted), so
    // the count stays the same however long the benchmark runs.
    std::map<rt::AudioDevice::VoiceId, std::shared_ptr<rt::AudioClip>> playing;
    for (int i = 0; i < effects; ++i) playing[mixer.start(effect, i * 150.0, 0.5 + 0.25 * i, 0)] = effect;
    if (track) playing[mixer.start(music, 0, 0.7, 0)] = music;
    std::vector<float> out(kBlock * 2);
    auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        mixer.render(out.data(), kBlock);
        benchmark::DoNotOptimize(out.data());
        for (auto id : mixer.takeFinished()) {
            auto c = playing[id];
            playing.erase(id);
            playing[mixer.start(c, 0, 0.8, 0)] = c;
        }
    }
    double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    double audio = static_cast<double>(state.iterations()) * kBlock / kRate;
    state.counters["core%"] = 100.0 * spent / audio;
    state.counters["voices"] = static_cast<double>(mixer.activeVoices());
}

void BM_MixIdle(benchmark::State& state) {
    mix(state, 0, false);
}
void BM_MixTrack(benchmark::State& state) {
    mix(state, 0, true);
}
void BM_MixEightEffectsAndTrack(benchmark::State& state) {
    mix(state, 8, true);
}

}  // namespace

BENCHMARK(BM_MixIdle);
BENCHMARK(BM_MixTrack);
BENCHMARK(BM_MixEightEffectsAndTrack);

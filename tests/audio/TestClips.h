#pragma once
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "runtime/audio/AudioClip.h"
#include "runtime/audio/WavCodec.h"

namespace audiotest {

// A clip of `ms` milliseconds holding `value` in every sample (a constant
// makes mixing results readable), at `rate` and `channels`.
inline std::shared_ptr<rt::AudioClip> constantClip(double ms, int16_t value = 10000, int rate = 44100,
                                                   int channels = 1) {
    auto c = std::make_shared<rt::AudioClip>();
    c->sampleRate = rate;
    c->channels = channels;
    c->samples.assign(static_cast<size_t>(std::llround(ms * rate / 1000.0)) * static_cast<size_t>(channels), value);
    return c;
}

// A clip whose sample i holds i (mod 30000): positions can be read off the output.
inline std::shared_ptr<rt::AudioClip> rampClip(size_t frames, int rate = 44100) {
    auto c = std::make_shared<rt::AudioClip>();
    c->sampleRate = rate;
    c->samples.resize(frames);
    for (size_t i = 0; i < frames; ++i) c->samples[i] = static_cast<int16_t>(i % 30000);
    return c;
}

inline std::string tempDir(const std::string& name) {
    auto dir = std::filesystem::temp_directory_path() / ("urno-audio-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir.string();
}

// A folder of one test's own, removed with it.
struct TempDir {
    std::string path;
    explicit TempDir(const std::string& name) : path(tempDir(name)) {}
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
};

}  // namespace audiotest

/*
 * Gives sound tests short generated clips, a library that finds them, a device without hardware
 * and a clock that moves only when frame() is called. SetUp has to run before a manager plays
 * anything, because it connects the device and the library to audio. engine() then builds the
 * manager on first use and sends its events to log, which tests read directly or through kinds().
 */
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "runtime/audio/Audio.h"
#include "runtime/audio/VirtualAudioDevice.h"
#include "runtime/audio/WavCodec.h"
#include "runtime/library/Library.h"
#include "sound/MySoundManager.h"

// The engine on a headless mixer and a virtual clock, frame by frame as the
// runner drives it: time moves, completions are pumped, then the per-frame
// listeners (the engine's step) run. The fixture is the engine's host: it
// stands for Main's flags and keeps the step to run it itself.
class SoundFixture : public ::testing::Test, public urno::SoundHost {
protected:
    // 24 frames a second: 12 frames are 500 ms and 24 are one second.
    static constexpr double kFrame = 1000.0 / 24.0;

    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's files.
        dir_ = (std::filesystem::temp_directory_path() / ("urno-sound-" + std::to_string(::getpid()))).string();
        std::filesystem::create_directories(dir_);
        asset("Sec1", 1000);
        asset("Ms300", 300);
        asset("Bgm", 3050);
        device = std::make_shared<rt::VirtualAudioDevice>();
        audio.setDevice(device);
        audio.setLibrary(&library);
    }

    void TearDown() override {
        // The error code overload does not throw, so a directory that cannot be removed does not
        // fail the test.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    void asset(const std::string& name, double ms) {
        auto clip = std::make_shared<rt::AudioClip>();
        // A constant level at 44.1 samples per millisecond: 300 ms give 13230 samples.
        clip->samples.assign(static_cast<size_t>(ms * 44.1), 1000);
        std::string file = dir_ + "/" + name + ".wav";
        // ASSERT_TRUE leaves only this function. The test is marked as failed but runs on, without
        // the sound in the library.
        ASSERT_TRUE(rt::WavCodec::writeFile(file, *clip));
        rt::SoundDef def;
        def.file = file;
        def.lengthMs = ms;
        def.sampleRate = 44100;
        def.channels = 1;
        library.addSound(name, def);
    }

    int32_t soundChudanFlg() const override { return mainChudanFlg; }
    bool soundNgSaved() const override { return soundNg; }
    double soundWallMs() const override { return wall; }
    rt::ListenerHandle addSoundFrameListener(std::function<void()> step) override {
        // Only one step is held, so a manager that registers later takes the place of the earlier
        // one. The handle returned is empty and removes nothing.
        frameStep = std::move(step);
        return rt::ListenerHandle();
    }
    rt::Audio& soundAudio() override { return audio; }

    urno::MySoundManager& engine() {
        if (!sm) {
            sm = std::make_unique<urno::MySoundManager>(*this);
            sm->setLogHook([this](const nlohmann::json& e) { log.push_back(e); });
        }
        return *sm;
    }

    void frame(int n = 1) {
        for (int i = 0; i < n; ++i) {
            wall += kFrame;
            audio.advance(kFrame);
            audio.pump();
            if (frameStep) frameStep();
        }
    }

    // The channel's volume, or -1 without a channel.
    static double volumeOf(const urno::MySound& s) { return s.soundChannel ? s.soundChannel->volume() : -1; }

    std::vector<std::string> kinds() const {
        std::vector<std::string> out;
        for (const auto& e : log) out.push_back(e["kind"].get<std::string>() + " " + e["name"].get<std::string>());
        return out;
    }

    // Members are destroyed in reverse order, so sm goes before audio, and audio before the
    // library whose address it was given. Keep that order when adding members.
    rt::Library library;
    std::shared_ptr<rt::VirtualAudioDevice> device;
    rt::Audio audio;
    int mainChudanFlg = 0;
    bool soundNg = false;
    double wall = 1767225600000.0;
    std::function<void()> frameStep;
    std::unique_ptr<urno::MySoundManager> sm;
    std::vector<nlohmann::json> log;

private:
    std::string dir_;
};

#include "runtime/backend/sdl/SdlAudioDevice.h"

#include <gtest/gtest.h>
#include <chrono>
#include <thread>

#include "TestClips.h"

namespace {

// With SDL's dummy driver (the tests run with SDL_AUDIODRIVER=dummy) the
// callback thread pulls samples in real time, so a short clip finishes.
TEST(SdlAudioDevice, MixesInTheCallbackAndReportsTheEnd) {
    std::string error;
    auto device = rt::SdlAudioDevice::open(&error);
    if (!device) GTEST_SKIP() << "no audio device: " << error;
    auto id = device->start(audiotest::constantClip(60, 1000), 0, 1.5);
    std::vector<rt::AudioDevice::VoiceId> done;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (done.empty() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        done = device->takeFinished();
    }
    EXPECT_EQ(done, (std::vector<rt::AudioDevice::VoiceId>{id}));
    EXPECT_EQ(device->mixer().outputRate(), 44100);
}

}  // namespace

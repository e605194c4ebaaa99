/*
 * Pins down the timing of the virtual device, which has no real clock: advance() moves its time,
 * and voices progress and end from that alone. Tests start constant clips, advance by frames or by
 * large steps, then compare positions and the ids from takeFinished(), which hands over each ended
 * voice once.
 */
#include "runtime/audio/VirtualAudioDevice.h"

#include <gtest/gtest.h>

#include "TestClips.h"

namespace {

constexpr double kFrame = 1000.0 / 24.0;

TEST(VirtualAudioDevice, TwentyFourFramePeriodsAreExactlyOneSecond) {
    rt::VirtualAudioDevice d;
    // 1000/24 has no exact double, so 1440 rounded additions could drift; the comparison below
    // allows no tolerance.
    for (int i = 0; i < 24 * 60; ++i) d.advance(kFrame);
    EXPECT_EQ(d.now(), 60000.0);
}

TEST(VirtualAudioDevice, PositionFollowsVirtualTimeFromTheOffset) {
    rt::VirtualAudioDevice d;
    auto clip = audiotest::constantClip(1000);
    auto id = d.start(clip, 250, 1);
    EXPECT_DOUBLE_EQ(d.position(id), 250);
    d.advance(100);
    EXPECT_DOUBLE_EQ(d.position(id), 350);
    d.advance(10000);
    EXPECT_DOUBLE_EQ(d.position(id), 1000);  // held at the end until collected
}

// Columns: clip length, start offset, the frame (counted from 1 after the
// start) whose boundary delivers the completion.
TEST(VirtualAudioDevice, CompletionLandsOnTheFirstFrameAtOrAfterTheEnd) {
    struct Case {
        double lengthMs, offsetMs;
        int frame;
    };
    // With 1001 ms, frame 24 stands at 1000 and is too early, so frame 25 delivers. From 500 ms,
    // the 500 left are exactly 12 frames.
    const Case cases[] = {
        {1000, 0, 24},  // exactly on a boundary
        {1001, 0, 25},   {999, 0, 24},    {1000, 500, 12},
        {41.0, 0, 1},    {2000, 1999, 1}, {1000, 1000, 0},  // starting at the end finishes at once
        {1000, 5000, 0},
    };
    for (const auto& c : cases) {
        rt::VirtualAudioDevice d;
        auto id = d.start(audiotest::constantClip(c.lengthMs), c.offsetMs, 1);
        int frame = 0;
        // Polling comes before the first advance, which is what lets a voice started at or past
        // its end count as frame 0.
        while (d.takeFinished().empty()) {
            ASSERT_LT(frame, 1000);
            d.advance(kFrame);
            ++frame;
        }
        // A clip's length is whole samples: 41 ms is 1808 frames = 40.998 ms.
        EXPECT_EQ(frame, c.frame) << c.lengthMs << " from " << c.offsetMs;
        // Once collected, the voice is forgotten and its position reads 0 instead of the clip's
        // end.
        EXPECT_EQ(d.position(id), 0) << "collected";
    }
}

TEST(VirtualAudioDevice, FinishedVoicesComeInTheOrderTheyEnded) {
    rt::VirtualAudioDevice d;
    auto a = d.start(audiotest::constantClip(300), 0, 1);
    auto b = d.start(audiotest::constantClip(100), 0, 1);
    d.advance(50);
    auto c = d.start(audiotest::constantClip(100), 0, 1);
    // One step passes all three ends: b at 100 ms, c at 50 + 100 = 150, a at 300. The result must
    // follow these times and not the order of starting.
    d.advance(1000);
    EXPECT_EQ(d.takeFinished(), (std::vector<rt::AudioDevice::VoiceId>{b, c, a}));
    EXPECT_TRUE(d.takeFinished().empty());
}

TEST(VirtualAudioDevice, StoppedVoicesNeverFinish) {
    rt::VirtualAudioDevice d;
    auto a = d.start(audiotest::constantClip(100), 0, 1);
    auto b = d.start(audiotest::constantClip(100), 0, 1);
    d.stop(a);
    d.advance(200);
    EXPECT_EQ(d.takeFinished(), (std::vector<rt::AudioDevice::VoiceId>{b}));
    auto c = d.start(audiotest::constantClip(100), 0, 1);
    // c is dropped without being reported, and its position reads 0 from then on.
    d.stopAll();
    d.advance(200);
    EXPECT_TRUE(d.takeFinished().empty());
    EXPECT_EQ(d.position(c), 0);
}

TEST(VirtualAudioDevice, VolumeIsClampedToTheRange) {
    rt::VirtualAudioDevice d;
    auto id = d.start(audiotest::constantClip(100), 0, 7);
    EXPECT_EQ(d.volume(id), 2.5);
    d.setVolume(id, -1);
    EXPECT_EQ(d.volume(id), 0);
    d.setVolume(id, 1.7);
    EXPECT_EQ(d.volume(id), 1.7);
}

}  // namespace

#include "runtime/audio/SoftMixer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "TestClips.h"

namespace {

std::vector<float> render(rt::SoftMixer& m, size_t frames) {
    std::vector<float> out(frames * static_cast<size_t>(m.outputChannels()));
    m.render(out.data(), frames);
    return out;
}

TEST(SoftMixer, PositionCountsTheFramesMixed) {
    rt::SoftMixer m(44100, 2);
    auto id = m.start(audiotest::constantClip(1000), 0, 1);
    render(m, 441);
    EXPECT_DOUBLE_EQ(m.position(id), 10.0);
    render(m, 4410);
    EXPECT_DOUBLE_EQ(m.position(id), 110.0);
}

TEST(SoftMixer, StartsAtTheOffsetAndFinishesAtTheEnd) {
    rt::SoftMixer m(44100, 1);
    auto id = m.start(audiotest::constantClip(100), 90, 1);
    EXPECT_DOUBLE_EQ(m.position(id), 90);
    render(m, 440);
    EXPECT_TRUE(m.takeFinished().empty());
    render(m, 1);
    EXPECT_EQ(m.takeFinished(), (std::vector<rt::AudioDevice::VoiceId>{id}));
    EXPECT_EQ(m.activeVoices(), 0u);
}

// Columns: sample value, volume, expected output (after the glide and the
// limiter settle).
TEST(SoftMixer, VolumesAboveOneAmplifyAndLoudSumsAreLimited) {
    struct Case {
        int16_t value;
        double volume;
        float expect;
    };
    const Case cases[] = {
        {8192, 1.0, 0.25f},
        {8192, 2.0, 0.5f},
        {8192, 2.5, 0.625f},
        {8192, 9.0, 0.625f},                  // volumes stop at 2.5
        {20000, 2.5, rt::SoftMixer::kLimit},  // limited, not wrapped
        {-20000, 2.5, -rt::SoftMixer::kLimit},
        {8192, 0.0, 0.0f},
    };
    for (const auto& c : cases) {
        rt::SoftMixer m(44100, 1);
        m.start(audiotest::constantClip(1000, c.value), 0, c.volume);
        auto out = render(m, 2000);
        EXPECT_NEAR(out[1999], c.expect, 1e-4) << c.value << " at " << c.volume;
    }
}

// Two loud voices together would reach 1.83: the sum is bent under the
// ceiling at once, then turned down to the limit within a few milliseconds,
// without a jump; when they stop, the next quiet sound is untouched again.
TEST(SoftMixer, LoudSumsStayUnderFullScaleWithoutJumps) {
    rt::SoftMixer m(44100, 2);
    m.start(audiotest::constantClip(100, 30000), 0, 1);
    m.start(audiotest::constantClip(100, 30000), 0, 1);
    auto out = render(m, 4410);
    for (size_t i = 0; i < out.size(); ++i) {
        ASSERT_GT(out[i], 0.8f) << i;
        ASSERT_LE(out[i], rt::SoftMixer::kCeiling) << i;
        if (i >= 2) {
            ASSERT_LE(std::abs(out[i] - out[i - 2]), 0.01f) << i;
        }
    }
    EXPECT_NEAR(out[4409], rt::SoftMixer::kLimit, 1e-4);
    render(m, 44100 * 3 / 2);  // silence: the gain comes all the way back
    m.start(audiotest::constantClip(100, 16384), 0, 1);
    auto quiet = render(m, 100);
    EXPECT_EQ(quiet[0], 0.5f);
}

TEST(SoftMixer, VolumeChangesGlideInsteadOfJumping) {
    rt::SoftMixer m(44100, 1);
    auto id = m.start(audiotest::constantClip(1000, 16384), 0, 1);
    render(m, 100);
    m.setVolume(id, 0);
    auto out = render(m, 2000);
    EXPECT_GT(out[0], 0.45f);     // still close to where it was
    EXPECT_LT(out[1999], 1e-3f);  // silent within ~45 ms
    for (size_t i = 1; i < out.size(); ++i) EXPECT_LE(std::abs(out[i] - out[i - 1]), 0.01f);
}

TEST(SoftMixer, StopFadesOutBrieflyAndIsNeverReported) {
    rt::SoftMixer m(44100, 1);
    auto id = m.start(audiotest::constantClip(1000, 16384), 0, 1);
    render(m, 10);
    m.stop(id);
    EXPECT_EQ(m.position(id), 0);
    auto out = render(m, 500);
    EXPECT_GT(out[0], 0.4f);
    EXPECT_EQ(out[499], 0.0f);
    EXPECT_EQ(m.activeVoices(), 0u);
    EXPECT_TRUE(m.takeFinished().empty());
}

TEST(SoftMixer, ResamplesAClipOfAnotherRate) {
    rt::SoftMixer m(44100, 1);
    auto id = m.start(audiotest::rampClip(22050, 22050), 0, 1);
    auto out = render(m, 44100 / 2);  // half a second of output
    EXPECT_NEAR(m.position(id), 500.0, 0.05);
    // Halfway between clip frames 100 and 101.
    EXPECT_NEAR(out[201] * 32768.0f, 100.5f, 0.01f);
}

TEST(SoftMixer, StereoClipKeepsItsSides) {
    rt::SoftMixer m(44100, 2);
    auto clip = audiotest::constantClip(100, 0, 44100, 2);
    for (size_t i = 0; i < clip->samples.size(); i += 2) clip->samples[i] = 16384;
    m.start(clip, 0, 1);
    auto out = render(m, 10);
    EXPECT_NEAR(out[0], 0.5f, 1e-6);
    EXPECT_EQ(out[1], 0.0f);
}

// A loop done one play at a time: the game restarts the clip when it hears
// of the end, a frame later. With the hint, the restart takes over the voice
// that ran on, so the output has no gap and the position is where the sound
// really is.
TEST(SoftMixer, HintedLoopRunsOnAndIsTakenOver) {
    rt::SoftMixer m(44100, 1);
    auto clip = audiotest::rampClip(4410);  // 100 ms
    auto first = m.start(clip, 0, 1, 0);
    auto out = render(m, 4410 + 441);  // the end and 10 ms beyond
    EXPECT_EQ(m.takeFinished(), (std::vector<rt::AudioDevice::VoiceId>{first}));
    EXPECT_NEAR(out[4410] * 32768.0f, 0.0f, 0.5f);   // wrapped to the start
    EXPECT_NEAR(out[4420] * 32768.0f, 10.0f, 0.5f);  // and going on
    EXPECT_DOUBLE_EQ(m.position(first), 100.0);      // the finished voice reads its end
    auto second = m.start(clip, 0, 1, 0);
    EXPECT_NE(second, first);
    EXPECT_DOUBLE_EQ(m.position(second), 10.0);
    auto more = render(m, 10);
    EXPECT_NEAR(more[0] * 32768.0f, 441.0f, 0.5f);
    EXPECT_EQ(m.activeVoices(), 1u);
}

TEST(SoftMixer, RunOnEndsWhenNobodyTakesItOver) {
    rt::SoftMixer m(44100, 1);
    auto clip = audiotest::constantClip(100, 16384);
    m.start(clip, 0, 1, 0);
    render(m, 4410 + 44100 / 2);  // past the 250-ms window
    EXPECT_EQ(m.activeVoices(), 0u);
    // A new play then starts afresh from its own offset.
    auto id = m.start(clip, 0, 1, 0);
    EXPECT_DOUBLE_EQ(m.position(id), 0.0);
}

TEST(SoftMixer, StoppingTheFinishedVoiceEndsItsRunOn) {
    rt::SoftMixer m(44100, 1);
    auto clip = audiotest::constantClip(100, 16384);
    auto id = m.start(clip, 0, 1, 0);
    render(m, 4410 + 100);
    m.stop(id);  // the game decided not to loop after all
    EXPECT_TRUE(m.takeFinished().empty());
    render(m, 1000);
    EXPECT_EQ(m.activeVoices(), 0u);
}

TEST(SoftMixer, WithoutAHintAVoiceEndsAtItsEnd) {
    rt::SoftMixer m(44100, 1);
    m.start(audiotest::constantClip(100, 16384), 0, 1);
    auto out = render(m, 4500);
    EXPECT_GT(out[4409], 0.4f);
    EXPECT_EQ(out[4410], 0.0f);
}

}  // namespace

/*
 * Plays generated WAV clips through the audio layer on a virtual device, whose time moves only
 * when a test advances it, so positions and completions can be checked exactly. The fixture writes
 * the clips to a private folder, lists them in a library and hands library and device to the audio
 * object. Tests then create a sound, play it for a channel and step frames; some also ask the
 * device what it holds under the channel's id.
 */
#include "runtime/audio/Audio.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "TestClips.h"
#include "runtime/audio/VirtualAudioDevice.h"
#include "runtime/library/Library.h"

namespace {

constexpr double kFrame = 1000.0 / 24.0;

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = tmp.path;
        addWav("Short", 100);
        addWav("Long", 1000);
        // Listed in the library but with no file behind it, so creating it fails at loading, not
        // at the name lookup.
        rt::SoundDef broken;
        broken.file = dir + "/missing.wav";
        library.addSound("Broken", broken);
        device = std::make_shared<rt::VirtualAudioDevice>();
        audio.setDevice(device);
        audio.setLibrary(&library);
    }
    // A failed ASSERT leaves only this helper, so SetUp would carry on without the sound.
    void addWav(const std::string& name, double ms) {
        std::string file = dir + "/" + name + ".wav";
        ASSERT_TRUE(rt::WavCodec::writeFile(file, *audiotest::constantClip(ms)));
        rt::SoundDef def;
        def.file = file;
        def.lengthMs = ms;
        library.addSound(name, def);
    }
    // Time moves first, so a clip that ends within this frame has its completion delivered by the
    // same frame's pump.
    void frame() {
        audio.advance(kFrame);
        audio.pump();
    }

    // Members are destroyed in reverse order: the audio object goes before the library it was
    // given by address, and the folder goes last.
    audiotest::TempDir tmp{"facility"};
    std::string dir;
    rt::Library library;
    std::shared_ptr<rt::VirtualAudioDevice> device;
    rt::Audio audio;
};

TEST_F(AudioTest, UnknownOrUndecodableAssetsGiveNothing) {
    EXPECT_EQ(audio.createSound("NoSuchSound"), nullptr);
    EXPECT_EQ(audio.createSound("Broken"), nullptr);
}

TEST_F(AudioTest, InstancesOfOneAssetShareTheDecodedClip) {
    auto a = audio.createSound("Long");
    auto b = audio.createSound("Long");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->clip(), b->clip());
    EXPECT_NEAR(a->length(), 1000, 0.01);
    // A weak pointer, so that the test itself doesn't keep the samples alive.
    std::weak_ptr<const rt::AudioClip> clip = a->clip();
    a.reset();
    b.reset();
    EXPECT_TRUE(clip.expired());  // the last instance gone frees the samples
}

TEST_F(AudioTest, CompletionArrivesOnceThroughPump) {
    auto s = audio.createSound("Short");
    auto ch = s->play(0, 0.8);
    int calls = 0;
    ch->onComplete([&] { ++calls; });
    EXPECT_DOUBLE_EQ(ch->volume(), 0.8);
    frame();
    frame();
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(ch->active());
    frame();  // 125 ms: past the end
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(ch->active());
    EXPECT_NEAR(ch->position(), 100, 0.01);
    frame();
    EXPECT_EQ(calls, 1);
}

TEST_F(AudioTest, DeviceFinishingBeforePumpStillReadsTheEnd) {
    auto s = audio.createSound("Short");
    auto ch = s->play(50, 1);
    // No pump here: 50 + 200 ms would be 250, but the position stops at the clip's length.
    audio.advance(200);
    EXPECT_NEAR(ch->position(), 100, 0.01);
}

TEST_F(AudioTest, AStoppedChannelNeverCompletesAndKeepsItsPosition) {
    auto s = audio.createSound("Long");
    auto ch = s->play(0, 1);
    bool done = false;
    ch->onComplete([&] { done = true; });
    for (int i = 0; i < 6; ++i) frame();
    ch->stop();
    EXPECT_NEAR(ch->position(), 250, 1e-6);
    // Another 1667 ms, enough for the 1000 ms clip to have ended had it still been running.
    for (int i = 0; i < 40; ++i) frame();
    EXPECT_FALSE(done);
    EXPECT_NEAR(ch->position(), 250, 1e-6);
    EXPECT_EQ(device->voiceCount(), 0u);
}

TEST_F(AudioTest, AHandlerMayStartTheNextPlay) {
    auto s = audio.createSound("Short");
    int plays = 0;
    std::shared_ptr<rt::SoundChannel> ch;
    std::function<void()> next = [&] {
        // Completions one and two each start another play, the third doesn't; at three frames a
        // play, that takes 9 of the 20 frames.
        if (++plays < 3) {
            ch = s->play(0, 1);
            ch->onComplete(next);
        }
    };
    ch = s->play(0, 1);
    ch->onComplete(next);
    for (int i = 0; i < 20; ++i) frame();
    EXPECT_EQ(plays, 3);
}

TEST_F(AudioTest, StopAllSilencesEverythingWithoutCompletions) {
    auto s = audio.createSound("Short");
    int done = 0;
    auto a = s->play(0, 1);
    auto b = s->play(20, 1);
    a->onComplete([&] { ++done; });
    b->onComplete([&] { ++done; });
    frame();
    audio.stopAll();
    EXPECT_FALSE(a->active());
    EXPECT_FALSE(b->active());
    EXPECT_NEAR(b->position(), 20 + kFrame, 1e-6);
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_EQ(done, 0);
    EXPECT_EQ(device->voiceCount(), 0u);
}

TEST_F(AudioTest, VolumesAreClampedOnTheChannel) {
    auto s = audio.createSound("Long");
    auto ch = s->play(0, 3);
    EXPECT_EQ(ch->volume(), 2.5);
    ch->setVolume(-0.5);
    EXPECT_EQ(ch->volume(), 0);
    ch->setVolume(1.25);
    // With the bus gain untouched, the device gets the channel's volume as it is.
    EXPECT_EQ(device->volume(ch->id()), 1.25);
}

TEST_F(AudioTest, AmbientModeIsRememberedAndHarmless) {
    audio.setAmbient(true);
    EXPECT_TRUE(audio.ambient());
    audio.setDevice(std::make_shared<rt::VirtualAudioDevice>());
    EXPECT_TRUE(audio.ambient());
}

}  // namespace

namespace {

// The player's bus gains scale what the device plays, sounds already
// playing at once, each bus its own; the volume the game set stays its own.
TEST_F(AudioTest, BusGainsScaleTheirOwnPlaybacks) {
    auto sound = audio.createSound("Long");
    ASSERT_TRUE(sound);
    auto music = sound->play(0, 0.5, -1, rt::AudioBus::Music);
    auto effect = sound->play(0, 0.8);
    audio.setBusGain(rt::AudioBus::Music, 0.4);
    // 0.5 x 0.4; the effect, played without naming a bus, keeps its 0.8.
    EXPECT_DOUBLE_EQ(device->volume(music->id()), 0.2);
    EXPECT_DOUBLE_EQ(device->volume(effect->id()), 0.8);
    EXPECT_DOUBLE_EQ(music->volume(), 0.5);
    music->setVolume(1.0);
    EXPECT_DOUBLE_EQ(device->volume(music->id()), 0.4);
    audio.setBusGain(rt::AudioBus::Effects, 0);
    EXPECT_DOUBLE_EQ(device->volume(effect->id()), 0);
    // A gain set earlier also applies to plays started afterwards.
    auto later = sound->play(0, 1.0);
    EXPECT_DOUBLE_EQ(device->volume(later->id()), 0);
    audio.setBusGain(rt::AudioBus::Music, 7);  // out of range: clamped
    EXPECT_DOUBLE_EQ(audio.busGain(rt::AudioBus::Music), 1);
    EXPECT_DOUBLE_EQ(device->volume(music->id()), 1.0);
}

}  // namespace

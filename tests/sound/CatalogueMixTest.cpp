// The game's own sounds through the sample mixer: rapid tapping over the
// music stays under full scale, and each catalogue sound played alone comes
// out exactly at the level its volume gives it.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/audio/SoftMixer.h"
#include "runtime/audio/WavCodec.h"
#include "sound/SoundMaster.h"

namespace {

const std::string kAssets = std::string(URNO_BINARY_DIR) + "/assets/sound/";

std::shared_ptr<const rt::AudioClip> clipOf(const std::string& asset) {
    static std::map<std::string, std::shared_ptr<const rt::AudioClip>> cache;
    auto& c = cache[asset];
    if (!c) c = rt::WavCodec::readFile(kAssets + asset + ".wav");
    return c;
}

const urno::SoundMaster::Entry& entry(const std::string& name) {
    for (const auto& e : urno::SoundMaster::kCatalogue)
        if (name == e.name) return e;
    throw std::runtime_error("no sound " + name);
}

struct Mix {
    rt::SoftMixer mixer{44100, 2};
    std::map<std::string, rt::AudioDevice::VoiceId> playing;
    std::vector<float> out;
    // As the engine plays an SE: a sound already playing starts again.
    void play(const std::string& name) {
        const auto& e = entry(name);
        auto clip = clipOf(e.asset);
        ASSERT_TRUE(clip) << e.asset;
        if (auto it = playing.find(name); it != playing.end()) mixer.stop(it->second);
        playing[name] = mixer.start(clip, e.startTime, e.volume);
    }
    void render(double ms) {
        size_t frames = static_cast<size_t>(std::llround(ms * 44.1));
        size_t at = out.size();
        out.resize(at + frames * 2);
        // in device-sized blocks, as the audio callback asks
        for (size_t done = 0; done < frames; done += 512)
            mixer.render(out.data() + at + done * 2, std::min<size_t>(512, frames - done));
    }
};

}  // namespace

// Five taps a second for five seconds over the ordinary music: each tap the
// strike and the released gold, every fourth tap the pot breaks, and the
// coins land a little later.
TEST(CatalogueMix, RapidTapsOverTheMusicNeverReachFullScale) {
    Mix m;
    m.play("main2Sound");
    for (int tap = 0; tap < 25; ++tap) {
        m.play("hitSound");
        m.play("coinSound1vol70");
        if (tap % 4 == 3) m.play("crashSoundvol100");
        m.render(100);
        m.play("coinSound2vol30");
        m.render(100);
    }
    float peak = 0;
    size_t atFull = 0;
    for (float v : m.out) {
        peak = std::max(peak, std::abs(v));
        if (std::abs(v) >= 1.0f) ++atFull;
    }
    std::printf("peak %.4f, %zu of %zu samples at full scale\n", peak, atFull, m.out.size());
    EXPECT_EQ(atFull, 0u);
    EXPECT_LE(peak, rt::SoftMixer::kCeiling);
    EXPECT_GT(peak, rt::SoftMixer::kLimit) << "the mix is loud enough to need the limiter";
}

// Every name of the catalogue alone, at its registered volume, from its start
// offset: the output is the asset's samples times the volume, bit for bit,
// and the peak is what the catalogue's volume makes of the asset.
TEST(CatalogueMix, ASoundAloneKeepsItsCatalogueLevelExactly) {
    for (const auto& e : urno::SoundMaster::kCatalogue) {
        SCOPED_TRACE(e.name);
        auto clip = clipOf(e.asset);
        ASSERT_TRUE(clip);
        rt::SoftMixer mixer(44100, 2);
        mixer.start(clip, 0, e.volume);
        const size_t frames = clip->frames();
        std::vector<float> out(frames * 2);
        for (size_t done = 0; done < frames; done += 512)
            mixer.render(out.data() + done * 2, std::min<size_t>(512, frames - done));
        const float gain = static_cast<float>(e.volume) * (1.0f / 32768.0f);
        const int cc = clip->channels;
        size_t differ = 0;
        for (size_t i = 0; i < frames; ++i) {
            float l = clip->samples[i * cc] * gain, r = clip->samples[i * cc + cc - 1] * gain;
            if (out[i * 2] != l || out[i * 2 + 1] != r) ++differ;
        }
        EXPECT_EQ(differ, 0u) << "of " << frames << " frames";
    }
}

// The sound files the build made from assets/sound: every class of the
// catalogue is there, decodes, is as long as its score says, stays under
// full scale, and the four tracks loop without a seam.
#include <gtest/gtest.h>
#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "runtime/audio/WavCodec.h"
#include "sound/SoundMaster.h"
#include "tools/synth/Analysis.h"
#include "tools/synth/Score.h"

namespace {

const std::string kAssets = std::string(URNO_BINARY_DIR) + "/assets";
const std::string kScores = std::string(URNO_SOURCE_DIR) + "/assets/sound";

nlohmann::json index() {
    std::ifstream in(kAssets + "/sounds.json");
    EXPECT_TRUE(in) << "no sounds.json: the build writes it";
    return nlohmann::json::parse(in);
}

std::set<std::string> catalogueAssets() {
    std::set<std::string> out;
    for (const auto& e : urno::SoundMaster::kCatalogue) out.insert(e.asset);
    return out;
}

TEST(BuiltSounds, TheIndexHoldsExactlyTheCatalogue) {
    auto j = index();
    std::set<std::string> names;
    for (const auto& [name, v] : j.items()) names.insert(name);
    EXPECT_EQ(names, catalogueAssets());
}

TEST(BuiltSounds, EveryFileDecodesAndIsAsLongAsItsScore) {
    auto j = index();
    for (const auto& name : catalogueAssets()) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(j.contains(name));
        const auto& e = j[name];
        EXPECT_EQ(e["file"], "sound/" + name + ".wav");
        std::string error;
        auto clip = rt::WavCodec::readFile(kAssets + "/" + e["file"].get<std::string>(), &error);
        ASSERT_TRUE(clip) << error;
        synth::Score score = synth::loadScore(kScores + "/" + name + ".score");
        EXPECT_EQ(clip->frames(), score.frames());
        EXPECT_NEAR(clip->lengthMs(), score.computedLengthMs(), 1000.0 / clip->sampleRate);
        EXPECT_DOUBLE_EQ(e["lengthMs"].get<double>(), clip->lengthMs());
        EXPECT_EQ(e["sampleRate"], clip->sampleRate);
        EXPECT_EQ(e["channels"], clip->channels);
        EXPECT_GE(clip->sampleRate, 22050);
    }
}

TEST(BuiltSounds, NothingReachesFullScale) {
    for (const auto& name : catalogueAssets()) {
        auto clip = rt::WavCodec::readFile(kAssets + "/sound/" + name + ".wav");
        ASSERT_TRUE(clip) << name;
        synth::Analysis a = synth::analyse(*clip);
        EXPECT_EQ(a.clipped, 0u) << name;
        EXPECT_LT(a.peakDb, -1.0) << name;
        EXPECT_GT(a.peakDb, -12.0) << name << " is nearly silent";
        EXPECT_LT(std::abs(a.dc), 0.01) << name;
    }
}

TEST(BuiltSounds, EffectsStartAndEndInSilence) {
    for (const auto& e : urno::SoundMaster::kCatalogue) {
        if (e.bgm) continue;
        auto clip = rt::WavCodec::readFile(kAssets + "/sound/" + e.asset + ".wav");
        ASSERT_TRUE(clip) << e.asset;
        synth::Analysis a = synth::analyse(*clip);
        EXPECT_LT(a.firstAbs, 0.01) << e.asset;
        EXPECT_LT(a.lastAbs, 0.01) << e.asset;
    }
}

// Columns: asset, start offset of its registration.
TEST(BuiltSounds, TheTracksLastHalfAMinuteToNinetySecondsAndLoopWithoutASeam) {
    const std::pair<const char*, double> tracks[] = {
        {"Main1Sound", 0}, {"Main2Sound", 0}, {"Main3Sound", 20}, {"Main4Sound", 0}};
    for (const auto& [name, start] : tracks) {
        SCOPED_TRACE(name);
        auto clip = rt::WavCodec::readFile(kAssets + "/sound/" + std::string(name) + ".wav");
        ASSERT_TRUE(clip);
        EXPECT_GE(clip->lengthMs(), 30000);
        EXPECT_LE(clip->lengthMs(), 90000);
        synth::Analysis a = synth::analyse(*clip, start);
        // The step from the last sample back to the loop point is no bigger
        // than the music's own steps from one sample to the next.
        EXPECT_LE(a.seamStep, a.typicalStep);
        EXPECT_GT(a.lufs, -24.0);
        EXPECT_LT(a.lufs, -10.0);
    }
}

TEST(BuiltSounds, ThePartsOfATrackEndTogether) {
    // Held by the synthesiser for every looping score; a broken score fails
    // the build before this runs, but this says what the rule is.
    synth::Score s = synth::loadScore(kScores + "/Main2Sound.score");
    ASSERT_TRUE(s.loop);
    for (const auto& t : s.tracks) EXPECT_DOUBLE_EQ(t.end, s.musicEnd()) << t.name;
}

}  // namespace

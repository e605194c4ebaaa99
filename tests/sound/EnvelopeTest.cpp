/*
 * Checks how a BGM's volume keys become a table with one volume per 100 ms step, and how playback
 * reads that table. Tests set keys through the engine by name and look at the arrays of the
 * MySound that bgm() returned. The later ones play the sound and drive it with frame(), since the
 * channel volume follows the position reached on the virtual clock.
 */
#include "sound/MySoundManager.h"

#include "SoundFixture.h"

namespace {

using urno::MySound;

class EnvelopeTest : public SoundFixture {
protected:
    MySound& bgm() {
        auto& m = engine();
        // Registering only once lets a test call this again for the same engine; after sm.reset()
        // the next call registers in the new one.
        if (!m.mySoundBGMArr.has("a")) m.addBGM("a", "Bgm", 0, 30000, 0.7);  // 30 steps of 100 ms
        return *m.mySoundBGMArr.get("a");
    }
};

TEST_F(EnvelopeTest, KeysAreJoinedByStraightLines) {
    MySound& a = bgm();
    engine().startVolBGM("a", 0);
    engine().endVolBGM("a", 1.5);
    ASSERT_EQ(a.volumeArr.size(), 31u);
    EXPECT_EQ(a.namiFlg, 1);
    EXPECT_EQ(a.loopFlg, 1);  // first and last differ
    for (int k = 0; k <= 30; ++k) EXPECT_NEAR(a.volumeArr[static_cast<size_t>(k)], 0.05 * k, 1e-12) << k;
    // A key at step 10 splits the line in two: 0 to 0 up to step 10, then 0 to 1.5 over 20 steps,
    // so step 20 is halfway at 0.75.
    engine().insertVolBGM("a", 1000, 0);
    EXPECT_EQ(a.posArr, (std::vector<int>{0, 10, 30}));
    EXPECT_EQ(a.volumeArr[10], 0);
    EXPECT_EQ(a.volumeArr[5], 0);
    EXPECT_NEAR(a.volumeArr[20], 0.75, 1e-12);
}

// Columns: the ms given to insertVol, the step it lands on.
TEST_F(EnvelopeTest, InsertedKeysLandOnWholeSteps) {
    // Times are cut down to whole steps and held within 1 to 30: 199 gives 1, 0 is raised to 1 and
    // 99999 is lowered to 30.
    const std::pair<double, int> cases[] = {{0, 1},   {50, 1},    {100, 1},   {199, 1},
                                            {250, 2}, {2999, 29}, {3000, 30}, {99999, 30}};
    for (const auto& [ms, step] : cases) {
        // A fresh engine per case, because keys add up in posArr.
        sm.reset();
        MySound& a = bgm();
        engine().insertVolBGM("a", ms, 0.5);
        EXPECT_EQ(a.posArr, (std::vector<int>{step})) << ms;
    }
}

TEST_F(EnvelopeTest, AFlatEnvelopeDoesNotVaryAndNegativeVolumesAreZero) {
    MySound& a = bgm();
    engine().startVolBGM("a", -1);
    engine().endVolBGM("a", 0);
    EXPECT_EQ(a.volumeArr.front(), 0);
    EXPECT_EQ(a.loopFlg, 0);
    engine().insertVolBGM("a", 1500, 0);
    // The count of keys is enough to set the flag; all three values are 0 here.
    EXPECT_EQ(a.loopFlg, 1);  // three keys
}

TEST_F(EnvelopeTest, UncoveredStepsKeepTheUnsetValue) {
    MySound& a = bgm();
    engine().insertVolBGM("a", 1000, 0.5);
    engine().insertVolBGM("a", 2000, 0.5);
    EXPECT_EQ(a.volumeArr[0], -1);
    EXPECT_EQ(a.volumeArr[15], 0.5);
    EXPECT_EQ(a.volumeArr[25], -1);
}

TEST_F(EnvelopeTest, ThePerFrameStepFollowsTheEnvelope) {
    MySound& a = bgm();
    engine().startVolBGM("a", 0);
    engine().endVolBGM("a", 1.5);
    engine().playBGM("a");
    EXPECT_EQ(volumeOf(a), 0);
    // The step is not simply cut down here: 958.3 ms already reads entry 10, which holds 0.05 * 10
    // = 0.5.
    frame(23);  // 958 ms: step 10
    EXPECT_EQ(a.nowPos, 10);
    EXPECT_NEAR(volumeOf(a), 0.5, 1e-12);
    engine().volOffBGM();
    frame(3);
    EXPECT_EQ(volumeOf(a), 0);
    engine().volOnBGM();
    // Unmuting goes back to the envelope's value at the current step, not to the registered 0.7.
    EXPECT_NEAR(volumeOf(a), a.volumeArr[static_cast<size_t>(a.nowPos)], 1e-12);
}

TEST_F(EnvelopeTest, LoopFadeRisesHoldsAndFalls) {
    MySound& a = bgm();
    engine().setLoopFedeBGM("a", 1000);
    // The 1000 ms fade takes 10 steps at each end of 30, so the level part runs from 10 to 20.
    EXPECT_EQ(a.posArr, (std::vector<int>{0, 10, 20, 30}));
    EXPECT_EQ(a.volumeArr[0], 0);
    EXPECT_NEAR(a.volumeArr[5], 0.35, 1e-12);
    EXPECT_EQ(a.volumeArr[10], 0.7);
    EXPECT_EQ(a.volumeArr[15], 0.7);
    EXPECT_EQ(a.volumeArr[20], 0.7);
    EXPECT_NEAR(a.volumeArr[25], 0.35, 1e-12);
    EXPECT_EQ(a.volumeArr[30], 0);
    // Every play starts from silence, the loops included.
    engine().playBGM("a");
    // 80 frames are 3333 ms. The first play of 3050 ms ends on frame 74, so the second is about
    // 250 ms in and still rising.
    frame(80);  // into the second play
    EXPECT_EQ(a.loop_cnt, 1);
    EXPECT_LT(volumeOf(a), 0.7);
}

TEST_F(EnvelopeTest, ResetDropsTheEnvelopeAndThePlayState) {
    MySound& a = bgm();
    engine().setLoopFedeBGM("a", 1000);
    engine().playBGM("a");
    engine().resetBGM("a");
    EXPECT_TRUE(a.posArr.empty());
    EXPECT_TRUE(a.volumeArr.empty());
    EXPECT_EQ(a.namiFlg, 0);
    EXPECT_EQ(a.loopFlg, 0);
    EXPECT_EQ(a.playFlg, 0);
    EXPECT_EQ(a.sound, nullptr);
    EXPECT_EQ(a.soundChannel, nullptr);
    EXPECT_EQ(device->voiceCount(), 0u);
}

TEST_F(EnvelopeTest, AnEnvelopeOutlivesAnInterruption) {
    MySound& a = bgm();
    engine().setLoopFedeBGM("a", 1000);
    engine().playBGM("a");
    // 36 frames are 1500 ms, in the level part of the envelope.
    frame(36);
    mainChudanFlg = 1;
    engine().chudanBGM();
    mainChudanFlg = 0;
    engine().rePlayBGM();
    EXPECT_EQ(a.volumeArr[15], 0.7);
    // No frame has run since the resume, so rePlayBGM itself must have set the volume from the
    // table.
    EXPECT_EQ(volumeOf(a), a.volumeArr[static_cast<size_t>(a.nowPos)]);
}

}  // namespace

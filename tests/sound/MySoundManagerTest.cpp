/*
 * Runs the sound engine through sequences of play, stop, fade, mute and interruption and checks
 * the state each one leaves. A test takes the manager from engine(), registers names for the
 * generated clips, calls operations and lets time pass with frame(). Results are read from the
 * MySound entries in the SE and BGM tables, from the device's voice count, and from the event log
 * that kinds() turns into strings. An interruption is two things that the test does itself: it
 * sets mainChudanFlg and it calls the chudan operation.
 */
#include "sound/MySoundManager.h"

#include <cmath>

#include "SoundFixture.h"

namespace {

using urno::MySound;

class MySoundManagerTest : public SoundFixture {};

TEST_F(MySoundManagerTest, PlayingTheCurrentBGMDoesNotRestartIt) {
    auto& m = engine();
    m.addBGM("a", "Bgm", 0, 30000, 0.7);
    m.playBGM("a");
    frame(12);
    m.playBGM("a");
    // Twelve frames are 500 ms. A restart would put the position back to 0 and log a second "bgm
    // a".
    EXPECT_NEAR(m.mySoundBGMArr.get("a")->position(), 500, 1e-6);
    EXPECT_EQ(kinds(), (std::vector<std::string>{"bgm a"}));
}

TEST_F(MySoundManagerTest, ANewBGMStopsTheCurrentOne) {
    auto& m = engine();
    m.addBGM("a", "Bgm", 0, 30000, 0.7);
    m.addBGM("b", "Bgm", 0, 30000, 0.7);
    m.playBGM("a");
    frame();
    m.playBGM("b");
    EXPECT_EQ(m.nowBGM, "b");
    EXPECT_EQ(m.mySoundBGMArr.get("a")->playFlg, 0);
    EXPECT_EQ(m.mySoundBGMArr.get("a")->sound, nullptr);
    EXPECT_EQ(kinds(), (std::vector<std::string>{"bgm a", "bgm-stop a", "bgm b"}));
    // Entry 2 is the start of b, the third event; the start is logged with the volume it sounds
    // at.
    EXPECT_EQ(log[2]["volume"], 0.7);
    m.stopBGM();
    EXPECT_EQ(m.nowBGM, "");
    EXPECT_EQ(device->voiceCount(), 0u);
}

// The sixth distinct SE stops the one started longest ago, even while it
// still sounds. Columns: frames between the starts, the SE evicted.
TEST_F(MySoundManagerTest, TheSixthDistinctSEEvictsTheOldest) {
    // With a gap of 1 the starts lie about 42 ms apart and the start time decides. With a gap of
    // 0, frame(0) leaves the clock where it is, so all six share one time and the cache order
    // decides. The last row shows that this is the order of playing, not of registration: s4 goes
    // although s1 was registered first.
    struct Case {
        int gap;
        std::vector<std::string> order;  // play order
        std::string evicted;
    };
    const Case cases[] = {
        {1, {"s1", "s2", "s3", "s4", "s5", "s6"}, "s1"},
        {1, {"s3", "s1", "s2", "s4", "s5", "s6"}, "s3"},
        {0, {"s1", "s2", "s3", "s4", "s5", "s6"}, "s1"},  // equal times: the cache's first
        {0, {"s4", "s2", "s3", "s1", "s5", "s6"}, "s4"},
    };
    for (const auto& c : cases) {
        // Every row needs a new manager, since the cache and the start times would otherwise carry
        // over. The log belongs to the fixture and outlives the manager, so it is cleared
        // separately.
        sm.reset();
        log.clear();
        auto& m = engine();
        for (int i = 1; i <= 6; ++i) {
            std::string name = "s";
            name += std::to_string(i);
            // At most 5 frames, about 208 ms, pass before the sixth start, so every one-second
            // clip is still sounding and none has left on its own.
            m.addSE(name, "Sec1", 0, 1, 1.0);
        }
        for (const auto& name : c.order) {
            m.playSE(name);
            frame(c.gap);
        }
        std::vector<std::string> cache;
        for (const auto& [name, s] : m.cacheSEArray) cache.push_back(name);
        EXPECT_EQ(cache.size(), 5u);
        EXPECT_FALSE(m.cacheSEArray.has(c.evicted)) << c.evicted;
        // Eviction works like a stop: the entry stays registered in the table and only its sound
        // is released.
        const MySound* gone = m.mySoundSEArr.get(c.evicted);
        EXPECT_EQ(gone->playFlg, 0);
        EXPECT_EQ(gone->sound, nullptr);
        EXPECT_EQ(kinds().back(), "se-stop " + c.evicted);
        for (const auto& name : c.order) {
            if (name != c.evicted) {
                EXPECT_EQ(m.mySoundSEArr.get(name)->playFlg, 1) << name;
            }
        }
    }
}

TEST_F(MySoundManagerTest, AFinishedSEStaysInTheCacheLoaded) {
    auto& m = engine();
    m.addSE("s", "Ms300", 0, 1, 1.0);
    m.playSE("s");
    // Ten frames are about 417 ms, past the 300 ms end. A natural end clears playFlg and the
    // channel but keeps the loaded sound and its place in the cache, whereas stopSE gives up both.
    frame(10);
    const MySound* s = m.mySoundSEArr.get("s");
    EXPECT_EQ(s->playFlg, 0);
    EXPECT_TRUE(m.cacheSEArray.has("s"));
    EXPECT_NE(s->sound, nullptr);
    EXPECT_EQ(s->soundChannel, nullptr);
}

TEST_F(MySoundManagerTest, ReplayingASoundingSERestartsIt) {
    auto& m = engine();
    m.addSE("s", "Sec1", 0, 1, 1.0);
    m.playSE("s");
    frame(12);
    m.playSE("s");
    const MySound* s = m.mySoundSEArr.get("s");
    EXPECT_EQ(s->position(), 0);
    // One voice means the first playback was ended and not left running under the second. The
    // restart logs another "se s" but no "se-stop s".
    EXPECT_EQ(device->voiceCount(), 1u);
    EXPECT_EQ(m.cacheSEArray.size(), 1u);
    EXPECT_EQ(kinds(), (std::vector<std::string>{"se s", "se s"}));
    // Another 24 frames make up the full 1000 ms counted from the restart.
    frame(24);
    EXPECT_EQ(s->playFlg, 0);
}

TEST_F(MySoundManagerTest, AOneSecondFadeInHasTenStepsAndEndsAtTheRegisteredVolume) {
    auto& m = engine();
    m.addBGM("a", "Bgm", 0, 30000, 0.7);
    m.playFadeBGM("a", 1000);
    const MySound* a = m.mySoundBGMArr.get("a");
    EXPECT_EQ(volumeOf(*a), 0);
    // fadeFlg is 2 during a fade in, 1 during a fade out and 0 when no fade runs.
    EXPECT_EQ(a->fadeFlg, 2);
    // A step is 100 ms long, so 1000 ms give 10 steps, each adding 0.7 / 10 = 0.07.
    EXPECT_EQ(a->fadeLen, 10);
    std::vector<double> steps;
    // The limit of 48 frames, two seconds, ends the loop if the fade never finishes. Most frames
    // change nothing, as a step spans more than two frames, so only changes of volume are
    // collected.
    for (int i = 0; i < 48 && a->fadeFlg != 0; ++i) {
        double before = volumeOf(*a);
        frame();
        if (volumeOf(*a) != before) steps.push_back(volumeOf(*a));
    }
    ASSERT_EQ(steps.size(), 10u);
    for (size_t i = 0; i < 9; ++i) EXPECT_NEAR(steps[i], 0.07 * static_cast<double>(i + 1), 1e-12) << i;
    // The last step has to equal the registered volume itself; a sum of ten rounded tenths could
    // miss it by a hair and fail this comparison.
    EXPECT_EQ(steps.back(), 0.7);  // exactly
    EXPECT_EQ(a->fadeFlg, 0);
    EXPECT_EQ(log[0]["volume"], 0.0);
}

TEST_F(MySoundManagerTest, AOneSecondFadeOutStepsDownAndStopsAtTheTenthStep) {
    auto& m = engine();
    m.addBGM("a", "Bgm", 0, 30000, 0.7);
    m.playBGM("a");
    // The fade starts 125 ms into the clip, not on a 100 ms boundary, so its first step comes
    // after less than 100 ms of playback.
    frame(3);
    m.stopFadeBGM(1000);
    const MySound* a = m.mySoundBGMArr.get("a");
    EXPECT_EQ(m.nowBGM, "a");  // current until the fade ends
    std::vector<double> steps;
    int frames = 0;
    while (a->playFlg == 1 && frames < 48) {
        double before = volumeOf(*a);
        frame();
        ++frames;
        // playFlg is tested again after the frame because the tenth step ends the playback.
        // volumeOf gives -1 without a channel, and that would be collected as one more step.
        if (a->playFlg == 1 && volumeOf(*a) != before) steps.push_back(volumeOf(*a));
    }
    ASSERT_EQ(steps.size(), 9u);  // 0.63 .. 0.07, then the tenth step stops it
    for (size_t i = 0; i < steps.size(); ++i) EXPECT_NEAR(steps[i], 0.7 - 0.07 * static_cast<double>(i + 1), 1e-12);
    EXPECT_EQ(a->playFlg, 0);
    EXPECT_EQ(m.nowBGM, "");
    EXPECT_EQ(kinds().back(), "bgm-stop a");
    // A step each time the playback enters a new 100 ms, checked per frame:
    // the tenth comes once the position has moved on by 900 ms or so.
    EXPECT_GE(frames, 21);
    // 21 to 25 frames are 875 to about 1042 ms.
    EXPECT_LE(frames, 25);
}

TEST_F(MySoundManagerTest, InterruptAndResumeInTheThirdLoopGoOnFromThePosition) {
    auto& m = engine();
    m.addBGM("a", "Sec1", 0, 4, 0.7);
    m.playBGM("a");
    MySound* a = m.mySoundBGMArr.get("a");
    frame(60);  // 2500 ms: halfway through the third play
    EXPECT_EQ(a->loop_cnt, 2);
    double at = a->position();
    // The range leaves room for plays that end on a frame boundary instead of exactly at 1000 ms.
    EXPECT_GT(at, 400);
    EXPECT_LT(at, 600);

    mainChudanFlg = 1;  // Main going to the background
    // chudanBGM has to work while the flag is 1, unlike stopBGM, which is idle then. It releases
    // the sound but keeps what the resume needs: chudanFlg and the position, cut to whole
    // milliseconds.
    m.chudanBGM();
    EXPECT_EQ(a->chudanFlg, 1);
    EXPECT_EQ(a->chudan_position, static_cast<int>(at));
    EXPECT_EQ(a->sound, nullptr);
    EXPECT_EQ(device->voiceCount(), 0u);
    // More than four seconds pass without a voice. The position must not move meanwhile, which the
    // check after rePlayBGM confirms.
    frame(100);
    mainChudanFlg = 0;
    m.rePlayBGM();
    EXPECT_EQ(a->playFlg, 1);
    EXPECT_NEAR(a->position(), static_cast<int>(at), 1e-9);
    // Resuming keeps the position but starts the count of finished plays again, so the two plays
    // done before the interruption no longer count towards the four.
    EXPECT_EQ(a->loop_cnt, 0);

    // The rest of this play, then the full four plays counted again.
    int plays = 0;
    int last = a->loop_cnt;
    int frames = 0;
    while (a->playFlg == 1 && frames < 1000) {
        frame();
        ++frames;
        if (a->loop_cnt != last) {
            ++plays;
            last = a->loop_cnt;
        }
    }
    EXPECT_EQ(plays, 4);
    double ms = frames * kFrame;
    // The interrupted play counts as the first of the four. From a position of 500 that is 500 ms
    // left plus three plays of 1000 ms, or 3500 ms.
    double due = (1000 - a->chudan_position) + 3000;
    EXPECT_GE(ms + 1e-6, due);
    // Each play ends on the first frame at or after its end, so each of the four can add up to one
    // frame. The 1e-6 above absorbs the rounding of the summed frame times.
    EXPECT_LT(ms, due + 4 * kFrame);
    // Neither the interruption, the resume nor the natural end is logged; only the first start is.
    EXPECT_EQ(kinds(), (std::vector<std::string>{"bgm a"}));
}

TEST_F(MySoundManagerTest, InterruptionKeepsAFadeWithItsStepCount) {
    auto& m = engine();
    m.addBGM("a", "Bgm", 0, 30000, 0.7);
    m.playFadeBGM("a", 1000);
    frame(10);
    MySound* a = m.mySoundBGMArr.get("a");
    // About 417 ms into the fade some steps are done but not all ten, so a fade that began again
    // would show as a smaller count.
    int cnt = a->fadeCnt;
    EXPECT_GT(cnt, 0);
    mainChudanFlg = 1;
    m.chudanBGM();
    mainChudanFlg = 0;
    m.rePlayBGM();
    EXPECT_EQ(a->fadeFlg, 2);
    EXPECT_EQ(a->fadeCnt, cnt);
    // fadeCnt is the index into fadeArray, so the new channel takes up the volume of the step
    // reached and does not start from 0.
    EXPECT_EQ(volumeOf(*a), a->fadeArray[static_cast<size_t>(cnt)]);
}

TEST_F(MySoundManagerTest, MutedBeforeTheStartPlaysAtZeroUntilUnmuted) {
    auto& m = engine();
    m.addBGM("a", "Bgm", 0, 30000, 0.7);
    m.addSE("s", "Sec1", 0, 1, 1.5);
    // No channel exists yet, so the manager has to remember the mute and apply it when each sound
    // starts.
    m.volOffBGM();
    m.volOffSE();
    m.playBGM("a");
    m.playSE("s");
    EXPECT_EQ(volumeOf(*m.mySoundBGMArr.get("a")), 0);
    EXPECT_EQ(volumeOf(*m.mySoundSEArr.get("s")), 0);
    EXPECT_EQ(log[0]["volume"], 0.0);
    frame(5);
    m.volOnBGM();
    m.volOnSE();
    EXPECT_EQ(volumeOf(*m.mySoundBGMArr.get("a")), 0.7);
    // Unmuting gives each sound its own registered volume back, here one above 1.
    EXPECT_EQ(volumeOf(*m.mySoundSEArr.get("s")), 1.5);
    m.volOffBGM();
    EXPECT_EQ(volumeOf(*m.mySoundBGMArr.get("a")), 0);
    EXPECT_EQ(m.mySoundBGMArr.get("a")->playFlg, 1);  // muted, not stopped
}

TEST_F(MySoundManagerTest, AMutedFadeDoesNotAdvance) {
    auto& m = engine();
    m.addBGM("a", "Bgm", 0, 30000, 0.7);
    m.playFadeBGM("a", 1000);
    frame(6);
    MySound* a = m.mySoundBGMArr.get("a");
    int cnt = a->fadeCnt;
    m.volOffBGM();
    // 24 frames are a whole second, enough to finish the fade if muting did not hold it.
    frame(24);
    EXPECT_EQ(a->fadeCnt, cnt);
    EXPECT_EQ(volumeOf(*a), 0);
}

// While Main.chudanFlg is 1 the idle operations and the tick do nothing.
TEST_F(MySoundManagerTest, WhileMainIsInterruptedPlaysAndTheTickAreIgnored) {
    auto& m = engine();
    m.addBGM("a", "Bgm", 0, 30000, 0.7);
    m.addSE("s", "Sec1", 0, 1, 1.0);
    m.playFadeBGM("a", 1000);
    MySound* a = m.mySoundBGMArr.get("a");
    // Only the flag is set and chudanBGM is not called, so a keeps its channel and the audio clock
    // runs on. That is why the volume below reads 0 and not -1, and why an unmoved fadeCnt shows
    // that the tick itself was skipped.
    mainChudanFlg = 1;
    m.playSE("s");
    EXPECT_EQ(m.mySoundSEArr.get("s")->playFlg, 0);
    EXPECT_EQ(m.cacheSEArray.size(), 0u);
    frame(24);
    EXPECT_EQ(a->fadeCnt, 0);
    EXPECT_EQ(volumeOf(*a), 0);
    // Each operation that is idle while interrupted.
    const std::pair<const char*, std::function<void()>> idle[] = {
        {"playBGM", [&] { m.playBGM("b"); }},
        {"stopBGM", [&] { m.stopBGM(); }},
        {"stopFadeBGM", [&] { m.stopFadeBGM(500); }},
        {"stopSE", [&] { m.stopSE("s"); }},
        {"stopSEAll", [&] { m.stopSEAll(); }},
        {"volOffBGM", [&] { m.volOffBGM(); }},
        {"no_play_del_all", [&] { m.no_play_del_all(); }},
    };
    // The lambdas run only in the loop below, so b is registered before playBGM("b") is called.
    // Otherwise an unknown name alone would explain why nothing happened.
    m.addBGM("b", "Bgm", 0, 1, 0.7);
    for (const auto& [what, op] : idle) {
        op();
        EXPECT_EQ(m.nowBGM, "a") << what;
        EXPECT_EQ(a->playFlg, 1) << what;
        EXPECT_EQ(a->offFlg, 0) << what;
        EXPECT_EQ(a->fadeFlg, 2) << what;
    }
    mainChudanFlg = 0;
    // 30 frames are 1250 ms, enough for all ten steps once the flag is down: the fade was held,
    // not lost.
    frame(30);
    EXPECT_EQ(a->fadeFlg, 0);
    EXPECT_EQ(volumeOf(*a), 0.7);
}

TEST_F(MySoundManagerTest, UnknownNamesDoNothing) {
    auto& m = engine();
    m.addBGM("a", "Bgm", 0, 30000, 0.7);
    m.playBGM("a");
    const std::pair<const char*, std::function<void()>> ops[] = {
        {"playBGM", [&] { m.playBGM("x"); }},
        {"playFadeBGM", [&] { m.playFadeBGM("x", 1000); }},
        {"playSE", [&] { m.playSE("x"); }},
        {"stopSE", [&] { m.stopSE("x"); }},
        {"startVolSE", [&] { m.startVolSE("x", 1); }},
        {"endVolBGM", [&] { m.endVolBGM("x", 1); }},
        {"insertVolSE", [&] { m.insertVolSE("x", 500, 1); }},
        {"resetSE", [&] { m.resetSE("x"); }},
        {"resetBGM", [&] { m.resetBGM("x"); }},
        {"setLoopFedeBGM", [&] { m.setLoopFedeBGM("x"); }},
        {"clearSE", [&] { m.clearSE("x"); }},
        {"clearBGM", [&] { m.clearBGM("x"); }},
    };
    for (const auto& [what, op] : ops) {
        op();
        EXPECT_EQ(m.nowBGM, "a") << what;
        EXPECT_EQ(m.mySoundBGMArr.get("a")->playFlg, 1) << what;
        // Looking up an unknown name must not create an entry for it in the table.
        EXPECT_EQ(m.mySoundSEArr.size(), 0u) << what;
    }
    // The single event is the start of a.
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(MySoundManagerTest, RegistrationRules) {
    auto& m = engine();
    m.addSE("", "Sec1", 0, 1, 1.0);
    m.addSE("s", "Sec1", 0, 1, 1.0);
    m.addSE("s", "Ms300", 0, 3, 0.5);  // second registration ignored
    m.addSE("loud", "Sec1", 0, 1, 9.0);
    m.addSE("never", "Sec1", 0, 0, 1.0);
    m.addBGM("s", "Bgm", 0, 1, 1.0);  // the other table is another name space
    // The empty name is refused and the second "s" is dropped, which leaves s, loud and never.
    // Limits are applied, not rejected: a volume of 9.0 becomes 2.5 and 0 loops become 1.
    EXPECT_EQ(m.mySoundSEArr.size(), 3u);
    EXPECT_EQ(m.mySoundSEArr.get("s")->SoundClass, "Sec1");
    EXPECT_EQ(m.mySoundSEArr.get("s")->loops, 1);
    EXPECT_EQ(m.mySoundSEArr.get("loud")->defVol, 2.5);
    EXPECT_EQ(m.mySoundSEArr.get("never")->loops, 1);
    EXPECT_EQ(m.mySoundBGMArr.size(), 1u);
    // Nothing is loaded until first needed.
    EXPECT_EQ(m.mySoundSEArr.get("s")->sound, nullptr);
}

TEST_F(MySoundManagerTest, SoundLenCountsStepsFromTheStartOffset) {
    auto& m = engine();
    m.addBGM("a", "Bgm", 20, 1, 0.7);
    m.playBGM("a");
    const MySound* a = m.mySoundBGMArr.get("a");
    EXPECT_EQ(a->soundLen, 30);  // (3050 - 20) / 100
    // One entry more than soundLen, for the steps 0 to 30.
    EXPECT_EQ(a->volumeArr.size(), 31u);
    EXPECT_NEAR(a->position(), 20, 1e-9);
}

TEST_F(MySoundManagerTest, AnAssetMissingFromTheLibraryStaysSilent) {
    auto& m = engine();
    m.addSE("s", "NotBuilt", 0, 1, 1.0);
    m.playSE("s");
    frame(3);
    EXPECT_EQ(m.mySoundSEArr.get("s")->playFlg, 0);
    EXPECT_TRUE(log.empty());
}

TEST_F(MySoundManagerTest, LoopsArePlayedOneAfterAnother) {
    auto& m = engine();
    m.addSE("s", "Ms300", 0, 3, 1.0);
    m.playSE("s");
    const MySound* s = m.mySoundSEArr.get("s");
    int frames = 0;
    while (s->playFlg == 1 && frames < 100) {
        frame();
        ++frames;
    }
    EXPECT_EQ(s->loop_cnt, 3);
    // Each play ends on the first frame at or after its end (300 ms = 7.2 frames).
    EXPECT_EQ(frames, 8 + 8 + 8);
    // A finished sound started again plays once more from a loop count of 3.
    m.playSE("s");
    frame(8);
    EXPECT_EQ(s->playFlg, 0);
    // Starting a finished sound again does not reset loop_cnt, so this play raises it from 3 to 4.
    EXPECT_EQ(s->loop_cnt, 4);
}

TEST_F(MySoundManagerTest, StopRecordsThePositionAndReleases) {
    auto& m = engine();
    m.addSE("s", "Sec1", 0, 1, 1.0);
    m.playSE("s");
    frame(6);
    m.stopSE("s");
    const MySound* s = m.mySoundSEArr.get("s");
    // Six frames are 250 ms; the tolerance of 1 allows for the cut to whole milliseconds.
    EXPECT_NEAR(s->chudan_position, 250, 1);
    EXPECT_EQ(s->sound, nullptr);
    EXPECT_EQ(s->soundChannel, nullptr);
    EXPECT_FALSE(m.cacheSEArray.has("s"));
    m.stopSE("s");  // already silent: not reported again
    EXPECT_EQ(kinds(), (std::vector<std::string>{"se s", "se-stop s"}));
}

TEST_F(MySoundManagerTest, InterruptedSEsResumeButDoNotReenterTheCache) {
    auto& m = engine();
    m.addSE("a", "Sec1", 0, 1, 1.0);
    m.addSE("b", "Ms300", 0, 1, 1.0);
    m.playSE("a");
    m.playSE("b");
    frame(12);  // b has finished, a is halfway
    mainChudanFlg = 1;
    m.chudanSEAll();
    MySound* a = m.mySoundSEArr.get("a");
    MySound* b = m.mySoundSEArr.get("b");
    EXPECT_EQ(a->chudanFlg, 1);
    EXPECT_EQ(b->chudanFlg, 0);
    EXPECT_EQ(b->sound, nullptr);  // the others are stopped
    EXPECT_EQ(m.cacheSEArray.size(), 0u);
    mainChudanFlg = 0;
    m.rePlaySEAll();
    EXPECT_EQ(a->playFlg, 1);
    EXPECT_EQ(b->playFlg, 0);
    EXPECT_NEAR(a->position(), a->chudan_position, 1e-9);
    EXPECT_NEAR(a->chudan_position, 500, 1);
    // a is sounding while the cache is empty, so the cache is no full list of the SEs that sound.
    EXPECT_EQ(m.cacheSEArray.size(), 0u);
}

TEST_F(MySoundManagerTest, StopFadeWithNothingSoundingStopsAtOnce) {
    auto& m = engine();
    m.addBGM("a", "NotBuilt", 0, 1, 0.7);
    m.playBGM("a");
    // The name becomes current even though the asset is missing and nothing sounds. A fade steps
    // with the playback position, so without a playback it would never reach its end, and
    // stopFadeBGM has to clear the name at once.
    EXPECT_EQ(m.nowBGM, "a");
    m.stopFadeBGM(1000);
    EXPECT_EQ(m.nowBGM, "");
}

TEST_F(MySoundManagerTest, NoPlayDelAllReleasesOnlyTheSilentOnes) {
    auto& m = engine();
    m.addSE("a", "Sec1", 0, 1, 1.0);
    m.addSE("b", "Ms300", 0, 1, 1.0);
    m.playSE("a");
    m.playSE("b");
    // After about 417 ms b has finished but is still loaded, and a is still sounding.
    frame(10);
    m.no_play_del_all();
    EXPECT_NE(m.mySoundSEArr.get("a")->sound, nullptr);
    EXPECT_EQ(m.mySoundSEArr.get("b")->sound, nullptr);
    // Releasing b also takes it out of the cache, leaving a.
    EXPECT_EQ(m.cacheSEArray.size(), 1u);
}

TEST_F(MySoundManagerTest, ClearingTheCurrentBGMStopsItFirst) {
    auto& m = engine();
    m.addBGM("a", "Bgm", 0, 30000, 0.7);
    m.addSE("s", "Sec1", 0, 1, 1.0);
    m.playBGM("a");
    m.playSE("s");
    m.clearBGM("a");
    EXPECT_EQ(m.nowBGM, "");
    EXPECT_EQ(m.mySoundBGMArr.get("a")->playFlg, 0);
    m.clearSEAll();
    const MySound* s = m.mySoundSEArr.get("s");
    EXPECT_EQ(s->sound, nullptr);
    // Clearing drops the length and volume tables made at loading, and not only the sound.
    EXPECT_EQ(s->soundLen, 0);
    EXPECT_TRUE(s->volumeArr.empty());
    EXPECT_EQ(kinds(), (std::vector<std::string>{"bgm a", "se s", "bgm-stop a", "se-stop s"}));
}

TEST_F(MySoundManagerTest, DescribeListsWhatPlaysAndTheCache) {
    auto& m = engine();
    m.addBGM("a", "Bgm", 0, 30000, 0.7);
    m.addSE("s", "Ms300", 0, 1, 1.0);
    m.addSE("t", "Sec1", 0, 1, 0.5);
    m.playBGM("a");
    m.playSE("s");
    m.playSE("t");
    frame(10);
    auto d = m.describe();
    EXPECT_EQ(d["nowBGM"], "a");
    // s ended after 300 ms, so it is missing here but still listed in the cache below.
    EXPECT_EQ(d["playing"], nlohmann::json({"a", "t"}));
    EXPECT_EQ(d["cache"], nlohmann::json({"s", "t"}));
    EXPECT_EQ(d["fields"]["cacheSEMax"], 5);
    EXPECT_EQ(d["fields"]["mySoundSEArr"]["t"]["defVol"], 0.5);
    EXPECT_EQ(d["fields"]["mySoundSEArr"]["t"]["playFlg"], 1);
    EXPECT_EQ(d["fields"]["mySoundBGMArr"]["a"]["soundLen"], 30);
}

}  // namespace

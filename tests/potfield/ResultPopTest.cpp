// The fever result popup: its texts, the reveal's timing and its closing;
// and the game screen's small fever helpers (time text, payout).
#include <gtest/gtest.h>

#include "FieldFixture.h"
#include "core/MyUtil.h"
#include "game/FeverTime.h"
#include "game/ResultPop.h"
#include "runtime/app/Runtime.h"

using namespace urno;
using potfield::FakeHost;

namespace {

// Members are destroyed in reverse order, so the popup goes first, then the host, then the runtime
// both were built from. The popup starts parked at x 5000; open() brings it to 0.
struct ResultFixture : ::testing::Test {
    rt::Runtime runtime;
    std::shared_ptr<FakeHost> host;
    std::shared_ptr<ResultPop> pop;
    void SetUp() override {
        potfield::addFieldArt(runtime.library());
        host = std::make_shared<FakeHost>(runtime);
        runtime.application().stage().addChild(host);
        pop = std::make_shared<ResultPop>(runtime.symbols());
        pop->name = "result_pop";
        host->addChild(pop);
        // The popup gets a bare pointer here, so the fixture's own shared pointer must keep the
        // host alive for the whole test.
        pop->_set(host.get());
        pop->x = 5000;
    }
    void open(std::vector<int32_t> nums, double mps, int32_t update) {
        int32_t points = 0;
        const std::vector<int32_t> pts{1, 3, 5, 10};
        // nums needs four entries, since the loop reads four without checking. For 120, 20, 5 and
        // 1 urns this gives 120 + 60 + 25 + 10 = 215.
        for (size_t k = 0; k < 4; ++k) points += nums[k] * pts[k];
        pop->x = 0;
        pop->_open(nums, pts, mps, FeverTime::feverPayout(points, mps), update);
    }
    // Frames until the close button shows.
    int framesToClose() {
        // The loop steps first and looks afterwards, so the result counts play_loop calls from 1.
        // The bound of 400 turns a button that stays hidden into a failed comparison instead of a
        // hang.
        for (int f = 1; f <= 400; ++f) {
            pop->play_loop();
            if (pop->close_btn->visible) return f;
        }
        return -1;
    }
};

}  // namespace

TEST_F(ResultFixture, TextsOfTheExampleResult) {
    open({120, 20, 5, 1}, 2.5, 0);
    EXPECT_EQ(pop->urnoNum_text[0]->text(), "1G × 120個");
    EXPECT_EQ(pop->urnoNum_text[1]->text(), "3G × 20個");
    EXPECT_EQ(pop->urnoNum_text[2]->text(), "5G × 5個");
    EXPECT_EQ(pop->urnoNum_text[3]->text(), "10G × 1個");
    EXPECT_EQ(pop->urnoMoney_text->text(), "215 G");
    // The rate adds to the base instead of replacing it: 215 + 2.5 × 215 = 752.5.
    EXPECT_EQ(pop->shiki_text->text(), "= 215 G + (2.5 × 215 G)");
    EXPECT_EQ(pop->totalMoney_text->text(), "= 753 G");  // 752.5 rounds up
    EXPECT_DOUBLE_EQ(pop->feverTotalMoney, 752.5);
    EXPECT_EQ(MyUtil::feverGainText(pop->feverTotalMoney), "+753");
    // The texts are filled in at opening but stay hidden until the reveal reaches them.
    for (auto& t : pop->urnoNum_text) EXPECT_FALSE(t->visible);
    EXPECT_FALSE(pop->close_btn->visible);
    EXPECT_FALSE(pop->update_mark->visible);
    EXPECT_TRUE(pop->visible);
}

TEST_F(ResultFixture, LargeValuesAreGroupedButCountsAreNot) {
    open({12345, 0, 0, 100000}, 1234.56, 0);
    EXPECT_EQ(pop->urnoNum_text[0]->text(), "1G × 12345個");
    EXPECT_EQ(pop->urnoMoney_text->text(), "1,012,345 G");
    // The rate is rounded for display alone. The total below uses the full 1234.56; with the shown
    // 1,234.6 it would come out about 40,000 higher.
    EXPECT_EQ(pop->shiki_text->text(), "= 1,012,345 G + (1,234.6 × 1,012,345 G)");
    EXPECT_EQ(pop->totalMoney_text->text(), "= 1,250,812,988 G");
}

TEST_F(ResultFixture, EmptyFeverShowsZeros) {
    open({0, 0, 0, 0}, 0, 0);
    EXPECT_EQ(pop->urnoNum_text[3]->text(), "10G × 0個");
    EXPECT_EQ(pop->urnoMoney_text->text(), "0 G");
    EXPECT_EQ(pop->shiki_text->text(), "= 0 G + (0.0 × 0 G)");
    EXPECT_EQ(pop->totalMoney_text->text(), "= 0 G");
    // Zero counts do not shorten the reveal: this is the same 153 frames as for a fever with a
    // gain.
    EXPECT_EQ(framesToClose(), 153);
}

TEST_F(ResultFixture, RevealStepsAndPauses) {
    open({1, 1, 1, 1}, 1, 0);
    // columns: frame after opening -> what has just shown
    const std::pair<int, int> shows[] = {{13, 0}, {26, 1}, {39, 2}, {52, 3}};
    int f = 0;
    for (auto [at, line] : shows) {
        // Stops one frame short of the expected one, so the two checks below pin the change to a
        // single play_loop call.
        while (f < at - 1) {
            pop->play_loop();
            ++f;
        }
        EXPECT_FALSE(pop->urnoNum_text[static_cast<size_t>(line)]->visible);
        pop->play_loop();
        ++f;
        EXPECT_TRUE(pop->urnoNum_text[static_cast<size_t>(line)]->visible) << at;
    }
    EXPECT_EQ(host->count("countSound"), 4);
    // The later steps are checked more loosely than the lines above: each text must be showing by
    // the given frame, not exactly from it.
    while (f < 77) {
        pop->play_loop();
        ++f;
    }
    EXPECT_TRUE(pop->urnoMoney_text->visible);
    EXPECT_EQ(pop->dispFlg, 6);
    while (f < 103) {
        pop->play_loop();
        ++f;
    }
    EXPECT_TRUE(pop->shiki_text->visible);
    while (f < 128) {
        pop->play_loop();
        ++f;
    }
    EXPECT_TRUE(pop->totalMoney_text->visible);
    EXPECT_EQ(host->count("coinSound5vol100"), 1);
    EXPECT_FALSE(pop->close_btn->visible);
    EXPECT_EQ(host->count("updateSound"), 0);
}

TEST_F(ResultFixture, CloseButtonOnTheHundredFiftyThirdOrWithABestTheHundredSixtySixthFrame) {
    // The host's counters run on across both openings, so the sound count goes from 0 to 1.
    // Marking a new best costs 166 - 153 = 13 more frames.
    open({3, 0, 0, 0}, 0, 0);
    EXPECT_EQ(framesToClose(), 153);
    EXPECT_EQ(host->count("updateSound"), 0);
    open({3, 0, 0, 0}, 0, 1);  // reused: everything hides again
    EXPECT_FALSE(pop->close_btn->visible);
    EXPECT_EQ(framesToClose(), 166);
    EXPECT_EQ(host->count("updateSound"), 1);
    EXPECT_TRUE(pop->update_mark->visible);
}

TEST_F(ResultFixture, CloseButtonHandsBackToTheScreenThenAsksForAnInterstitial) {
    open({1, 0, 0, 0}, 0, 0);
    // The frame count is not needed here; the call just runs the reveal until the button is there
    // to press.
    framesToClose();
    rt::Event e(rt::Event::MOUSE_DOWN);
    pop->close_btn->dispatchEvent(e);
    EXPECT_EQ(host->count("clickSound"), 1);
    EXPECT_EQ(host->resultCloses, 1);
    EXPECT_EQ(host->interLoads, 1);
    pop->_close();
    EXPECT_FALSE(pop->visible);
    EXPECT_EQ(pop->stat, 0);
    // With stat at 0 the step changes nothing, so dispFlg keeps the 10 it had reached by the end
    // of the reveal.
    pop->play_loop();  // closed: nothing moves
    EXPECT_EQ(pop->dispFlg, 10);
    // Closed, the button has no handler.
    pop->close_btn->dispatchEvent(e);
    EXPECT_EQ(host->resultCloses, 1);
}

TEST(FeverTimeText, MinutesAndSecondsWithoutHours) {
    // columns: ms -> text
    const std::pair<double, const char*> rows[] = {
        {2399999, "39:59"},
        {61000, "01:01"},
        {3661000, "01:01"},
        {999, "00:00"},
        {59999, "00:59"},
        {600000, "10:00"},
        {29958.333333333332, "00:29"},
    };
    // Parts of a second are cut off, not rounded (2399999 ms is 39:59), and whole hours are
    // dropped, so 3661000 ms, an hour and 61 seconds, reads 01:01.
    for (auto [ms, text] : rows) EXPECT_EQ(FeverTime::TimeGetTimeString(ms), text) << ms;
}

TEST(FeverTimeText, PayoutIsPointsPlusRateTimesPoints) {
    EXPECT_DOUBLE_EQ(FeverTime::feverPayout(215, 2.5), 752.5);
    EXPECT_DOUBLE_EQ(FeverTime::feverPayout(215, 0), 215);
    EXPECT_DOUBLE_EQ(FeverTime::feverPayout(0, 1e9), 0);
}

// The synthesiser's score reader: how long a score says its sound is, and
// the mistakes it refuses (a refused score stops the build).
#include <gtest/gtest.h>

#include "tools/synth/Renderer.h"
#include "tools/synth/Score.h"

namespace {

const char* kInst = "inst p wave=pulse a=1 d=0 r=100\n";

// Columns: score body, length in ms it gives.
TEST(ScoreParser, LengthsFollowTheMusic) {
    const std::pair<std::string, double> cases[] = {
        {"track t @p\n  c4\n", 600},                    // 500 ms held + 100 ms release
        {"tempo 60\ntrack t @p\n  c4 r4 c8.\n", 2850},  // 1 + 1 + 0.75 s + 0.1
        {"length 1234\ntrack t @p\n  c4\n", 1234},
        {"loop\ntrack t @p\n  c1 | c1\n", 4000},  // a loop is its bars
        {"loop\nloopstart 20\ntrack t @p\n  c1\n", 2020},
        {"tempo 120\nmacro m = c8 d8\ntrack t @p\n  [$m]4 |\n", 2100},
        {"track t @p\n  c4^8 & d8\n", 1100},  // tie, then a slur: one note
    };
    for (const auto& [body, ms] : cases) {
        synth::Score s = synth::parseScore(kInst + body, "test.score");
        EXPECT_DOUBLE_EQ(s.computedLengthMs(), ms) << body;
        EXPECT_EQ(synth::render(s).frames(), s.frames()) << body;
    }
}

TEST(ScoreParser, ASlurIsOneNoteWithTwoPitches) {
    synth::Score s = synth::parseScore(std::string(kInst) + "track t @p\n  o4 c4 & e4 g4\n", "t");
    ASSERT_EQ(s.notes.size(), 2u);
    ASSERT_EQ(s.notes[0].pitches.size(), 2u);
    EXPECT_EQ(s.notes[0].pitches[0].midi, 60);
    EXPECT_EQ(s.notes[0].pitches[1].midi, 64);
    EXPECT_EQ(s.notes[1].pitches[0].midi, 67);
}

TEST(ScoreParser, KitStepsStrikeEveryLayer) {
    synth::Score s = synth::parseScore(
        "inst k wave=tri note=c2 d=100 s=0\ninst h wave=noise note=c8 d=20 s=0\n"
        "track d kit k=k h=h x=k+h\n  l16 K.h.x...\n",
        "t");
    ASSERT_EQ(s.notes.size(), 4u);
    EXPECT_EQ(s.notes[0].velocity, 1.0);  // upper case: accented
    EXPECT_LT(s.notes[1].velocity, 1.0);
    EXPECT_DOUBLE_EQ(s.notes[2].start, 0.5);  // the fifth sixteenth at 120 bpm
    EXPECT_DOUBLE_EQ(s.notes[3].start, 0.5);
    EXPECT_DOUBLE_EQ(s.tracks[0].end, 1.0);
}

// Columns: score body, a word the error must contain.
TEST(ScoreParser, RefusesBrokenScores) {
    const std::pair<std::string, std::string> cases[] = {
        {"track t @p\n  c4 c4 c4 | c4\n", "bar line"},
        {"loop\ntrack a @p\n  c1\ntrack b @p\n  c2\n", "ends at bar"},
        {"track t @q\n  c4\n", "unknown instrument"},
        {"track t\n  c4\n", "before any @instrument"},
        {"track t @p\n  $nope\n", "unknown macro"},
        {"track t @p\n  [c4\n", "without ]"},
        {"track t @p\n  c4 x4\n", "unexpected"},
        {"track t @p\n  c0\n", "length"},
        {"peak 0\ntrack t @p\n  c4\n", "below full scale"},
        {"inst z wave=organ\ntrack t @z\n  c4\n", "unknown wave"},
        {"inst z frob=1\n", "unknown instrument setting"},
        {"bogus 1\n", "unknown directive"},
        {"  c4\n", "outside a track"},
        {"track d kit k=p\n  l16 kq\n", "not in the kit"},
        {"", "no track"},
    };
    for (const auto& [body, word] : cases) {
        try {
            synth::parseScore(kInst + body, "bad.score");
            ADD_FAILURE() << "accepted: " << body;
        } catch (const synth::ParseError& e) {
            EXPECT_NE(e.message.find(word), std::string::npos) << e.message;
            EXPECT_EQ(e.message.rfind("bad.score:", 0), 0u) << e.message;
        }
    }
}

}  // namespace

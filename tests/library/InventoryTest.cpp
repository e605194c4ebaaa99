// The built library against the inventory of the art issue: every name the
// screens look up exists, with the frames, children and frames that act by
// themselves that the Parts fix. Reads the library the build made.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/library/Library.h"

namespace {

// Loads the built assets once, on the first call, and hands the same read-only library to the
// tests that follow. If load() throws, the static stays uninitialised and the next call tries
// again.
const rt::Library& lib() {
    static rt::Library l = [] {
        rt::Library x;
        x.load(std::string(URNO_BINARY_DIR) + "/assets");
        return x;
    }();
    return l;
}

// Resolves "a.b.c" from a clip through the children's symbols: a child is
// found when it is placed on any frame of its parent. Returns the symbol of
// the last child, or "" naming the first missing step in `missing`.
std::string resolve(const std::string& root, const std::string& path, std::string& missing) {
    // `sym` is the clip searched at the moment, and each step replaces it with the symbol of the
    // child just found. An empty path never enters the loop and gives back the root itself.
    std::string sym = root;
    size_t b = 0;
    while (b < path.size()) {
        // Cuts one step out of the path. For "info_bar._in.p_btn" the pairs b,e are 0,8 then 9,12
        // then 13,18. The last step has no dot, so e becomes the length.
        size_t e = path.find('.', b);
        if (e == std::string::npos) e = path.size();
        std::string name = path.substr(b, e - b);
        // Checked before clip() is called, since clip() throws for an unknown name. A path that
        // goes on below a picture or a text ends here with a readable reason.
        if (!lib().hasClip(sym)) {
            missing = sym + " is not a clip (looking for " + name + ")";
            return "";
        }
        std::string next;
        bool found = false;
        // Frames are searched in order and `!found` keeps the first match. If later frames place
        // another symbol under the same name, that one is not followed.
        for (auto& f : lib().clip(sym).frames)
            for (auto& p : f.placements)
                if (p.name == name && !found) {
                    found = true;
                    next = p.kind == rt::Placement::Kind::Symbol ? p.symbol : "(text)";
                }
        if (!found) {
            // Names the path up to and including the step that failed. If `_in` were absent,
            // "info_bar._in.p_btn" under GameSceneMC would report "GameSceneMC.info_bar._in".
            missing = root + "." + path.substr(0, e);
            return "";
        }
        sym = next;
        // Skips the dot. After the last step b is one past the length, which ends the loop.
        b = e + 1;
    }
    return sym;
}

// The ASSERT leaves just this helper, so after an unknown root the calling test still runs its
// remaining checks.
void expectPaths(const std::string& root, const std::vector<std::string>& paths) {
    ASSERT_TRUE(lib().hasClip(root)) << root;
    for (auto& p : paths) {
        std::string missing;
        // resolve() fills `missing` before the message is put together, as gtest builds the
        // streamed text after the comparison has failed.
        EXPECT_NE(resolve(root, p, missing), "") << "missing " << missing;
    }
}

// Answers 0 for a name that is no clip instead of letting clip() throw. A path that sym() could
// not resolve therefore shows up as a wrong frame count.
int frames(const std::string& clip) {
    return lib().hasClip(clip) ? static_cast<int>(lib().clip(clip).frames.size()) : 0;
}

// Frames count from 1 here, as in the art sources, and `frame` must be at least 1. A clip too
// short to have the frame answers false. `value` is compared for SetX alone and ignored for the
// other kinds.
bool acts(const std::string& clip, int frame, rt::FrameAction::Kind k, double value = 0) {
    if (frames(clip) < frame) return false;
    for (auto& a : lib().clip(clip).frames[static_cast<size_t>(frame - 1)].actions)
        if (a.kind == k && (k != rt::FrameAction::Kind::SetX || a.value == value)) return true;
    return false;
}

// Drops the reason for a failure and returns "". Passed on, that makes frames() give 0 and acts()
// give false, so the expectation using it fails without a crash.
std::string sym(const std::string& root, const std::string& path) {
    std::string missing;
    return resolve(root, path, missing);
}

using A = rt::FrameAction::Kind;

}  // namespace

TEST(InventoryTest, GameScreenLayout) {
    expectPaths("GameSceneMC", {
                                   "chara_field",
                                   "info_bar",
                                   "menu_bar",
                                   "sound_btn",
                                   "help_btn",
                                   "floor_pop",
                                   "result_pop",
                                   "op_pop",
                                   "tuto_pop",
                                   "help_pop",
                                   "tuto_mc1",
                                   "tuto_mc2",
                                   "feverStart_logo",
                                   "feverEnd_logo",
                                   "title_eff",
                                   "culc_mc",
                                   "loading",
                                   "kakushi_left",
                                   "kakushi_right",
                                   "info_bar._in.money_text",
                                   "info_bar._in.mps_text",
                                   "info_bar._in.p_btn",
                                   "info_bar._in.jisha_icon",
                                   "menu_bar.game_btn.select_mark",
                                   "menu_bar.game_btn.info_mark",
                                   "menu_bar.shop_btn.select_mark",
                                   "menu_bar.shop_btn.info_mark",
                                   "menu_bar.data_btn.select_mark",
                                   "menu_bar.data_btn.info_mark",
                               });
    EXPECT_EQ(frames(sym("GameSceneMC", "sound_btn")), 2);
    std::string bar = sym("GameSceneMC", "info_bar");
    EXPECT_GE(frames(bar), 4);
    EXPECT_TRUE(acts(bar, 1, A::Stop));
    for (auto* logo : {"feverStart_logo", "feverEnd_logo"}) {
        std::string s = sym("GameSceneMC", logo);
        // The logo waits stopped and hidden on frame 1 until something sends it on, and frame 2
        // makes it visible. Both actions must sit on frame 1: without the stop it would run on by
        // itself.
        EXPECT_TRUE(acts(s, 1, A::Stop) && acts(s, 1, A::Hide)) << logo;
        EXPECT_TRUE(acts(s, 2, A::Show)) << logo;
        // The action alone is not enough here: acts() also compares the value, so a SetX to
        // another place than 5000 fails.
        EXPECT_TRUE(acts(s, 27, A::SetX, 5000)) << logo;
    }
    std::string title = sym("GameSceneMC", "title_eff");
    EXPECT_TRUE(acts(title, 1, A::Hide));
    EXPECT_TRUE(acts(title, 2, A::Show));
    // Unlike the logos, which move aside, this effect takes itself off on frame 18.
    EXPECT_TRUE(acts(title, 18, A::Remove));
}

TEST(InventoryTest, FloorRows) {
    // Floors are numbered 0 to 13, and each needs its background and both device pictures.
    for (int f = 0; f < 14; ++f) {
        std::string n = std::to_string(f);
        EXPECT_TRUE(lib().hasPicture("IMG_FloorHaikei" + n)) << f;
        EXPECT_TRUE(lib().hasPicture("IMG_Souchi" + n + "_0")) << f;
        EXPECT_TRUE(lib().hasPicture("IMG_Souchi" + n + "_1")) << f;
    }
    // Pins the end of the set. has() is asked rather than hasPicture(), so the name may not exist
    // as another kind of symbol either.
    EXPECT_FALSE(lib().has("IMG_FloorHaikei14"));
    EXPECT_TRUE(lib().hasPicture("IMG_Open0"));
    EXPECT_TRUE(lib().hasPicture("IMG_Open1"));
    EXPECT_TRUE(lib().hasPicture("IMG_Coin"));
    for (int k = 0; k < 23; ++k) EXPECT_EQ(frames("YushaMC_" + std::to_string(k)), 4) << k;
    // The numbers 0 to 22 exist and 23 must not, which fixes the count at 23.
    EXPECT_FALSE(lib().has("YushaMC_23"));
    expectPaths("Floor", {"num_text", "info_text1", "info_text2", "info_bar", "info_bar2"});
    EXPECT_TRUE(lib().hasClip("FloorBtn"));
}

TEST(InventoryTest, FloorPopup) {
    expectPaths("FloorPop", {"name_text", "lv_label", "lv_text", "seisan_label", "seisan_text", "price_text", "buy_btn",
                             "close_btn", "floor_icon", "floor_icon.fuka_mark", "up_eff"});
    // As many frames as there are numbered floor sets in FloorRows.
    EXPECT_EQ(frames(sym("FloorPop", "floor_icon")), 14);
    std::string up = sym("FloorPop", "up_eff");
    EXPECT_TRUE(acts(up, 1, A::Stop) && acts(up, 1, A::Hide));
    EXPECT_TRUE(acts(up, 2, A::Show));
}

TEST(InventoryTest, ResultPopup) {
    expectPaths("ResultPop", {"urnoNum_text", "urnoNum_text2", "urnoNum_text3", "urnoNum_text4", "urnoMoney_text",
                              "shiki_text", "totalMoney_text", "update_mark", "close_btn", "dummy_ad", "waku5"});
    std::string mark = sym("ResultPop", "update_mark");
    // Hidden on frame 1, shown on frame 2 and held on frame 5, so the short run between 2 and 5
    // plays once and then stays.
    EXPECT_TRUE(acts(mark, 1, A::Hide) && acts(mark, 2, A::Show) && acts(mark, 5, A::Stop));
    EXPECT_TRUE(acts(sym("ResultPop", "dummy_ad"), 1, A::Hide));
}

TEST(InventoryTest, OpeningTutorialHelp) {
    expectPaths("OpPop", {"op_mc", "skip_btn", "start_btn"});
    std::string op = sym("OpPop", "op_mc");
    EXPECT_EQ(frames(op), 479);
    // These frames hold the opening until something moves it on. 479 is the last frame, so the
    // clip comes to rest there instead of starting over.
    for (int f : {1, 102, 133, 134, 144, 154, 197, 198, 199, 200, 201, 202, 203, 204, 479})
        EXPECT_TRUE(acts(op, f, A::Stop)) << "op_mc frame " << f;
    // The counterexample to the list: right after the stop on 102 the clip has to run freely.
    EXPECT_FALSE(acts(op, 103, A::Stop));
    expectPaths("TutoPop", {"close_btn"});
    EXPECT_GE(frames("TutoPop"), 5);
    expectPaths("HelpPop", {"close_btn"});
}

TEST(InventoryTest, PotField) {
    expectPaths("CharaField", {
                                  "tap_mc",
                                  "tap_mc._in",
                                  "ch_mc",
                                  "critical_eff",
                                  "waza_gauge",
                                  "waza_gauge._in",
                                  "jisha_ad",
                                  "murabito",
                                  "desk_mc",
                                  "mat_mc",
                                  "haikei",
                                  "waku_line",
                                  "fever_btn",
                                  "feverYokoku_board",
                                  "feverYokoku_board._in.time_text",
                                  "limit_board",
                                  "limit_board._in",
                                  "limit_board._in.time_text",
                                  "feverMoney_eff",
                                  "feverMoney_eff._in.money_text",
                                  "fever_ch",
                              });
    // Compares the symbol itself, not just its presence. sym() gives the one from the first frame
    // that places `fever_ch`.
    EXPECT_EQ(sym("CharaField", "fever_ch"), "YushaMC_R_1");
    std::string ch = sym("CharaField", "ch_mc");
    // One resting frame plus eight strikes: frame 1 stops, and frames 2 to 9 belong to the types 0
    // to 7.
    EXPECT_EQ(frames(ch), 9);
    EXPECT_TRUE(acts(ch, 1, A::Stop));
    for (int t = 0; t < 8; ++t) {
        // the strike of type t holds `_in` with poses 1, 2 and 3
        std::string in;
        // Index t + 1 is frame t + 2, so type 0 is read from frame 2 and type 7 from frame 9. The
        // frames are read directly because resolve() would return the first `_in` for every type.
        for (auto& p : lib().clip(ch).frames[static_cast<size_t>(t + 1)].placements)
            if (p.name == "_in") in = p.symbol;
        // If the frame places no `_in`, the name is still "" and frames() gives 0, which fails and
        // names the strike.
        EXPECT_GE(frames(in), 3) << "strike " << t;
    }
    EXPECT_EQ(frames(sym("CharaField", "jisha_ad")), 5);
    std::string mura = sym("CharaField", "murabito");
    EXPECT_EQ(frames(mura), 2);
    // Looks at the `_in` of both frames, as each may place a different symbol and a path lookup
    // would see the first one only.
    for (auto& f : lib().clip(mura).frames) {
        for (auto& p : f.placements) {
            if (p.name == "_in") {
                EXPECT_EQ(frames(p.symbol), 4);
            }
        }
    }
    EXPECT_GE(frames(sym("CharaField", "desk_mc")), 2);
    EXPECT_GE(frames(sym("CharaField", "mat_mc")), 2);
    std::string limit = sym("CharaField", "limit_board");
    EXPECT_TRUE(acts(limit, 1, A::Hide) && acts(limit, 2, A::Show) && acts(limit, 12, A::Stop));
    // There must be frames past the stop on 12, so the board has something left to play when it is
    // sent on.
    EXPECT_GT(frames(limit), 12);
    EXPECT_GE(frames(sym("CharaField", "limit_board._in")), 2);
    for (auto* c : {"critical_eff", "feverMoney_eff"}) {
        std::string s = sym("CharaField", c);
        EXPECT_TRUE(acts(s, 1, A::Hide) && acts(s, 2, A::Show)) << c;
    }
    EXPECT_TRUE(acts(sym("CharaField", "waza_gauge"), 1, A::Hide));
    for (int k = 0; k < 5; ++k) {
        std::string n = std::to_string(k);
        EXPECT_EQ(frames("MainUrnoMC" + n), 13) << k;
        // The clip halts in the middle of its 13 frames. Frames 8 to 13 are reached when something
        // moves it past the stop.
        EXPECT_TRUE(acts("MainUrnoMC" + n, 7, A::Stop)) << k;
        EXPECT_GE(frames("HahenEffect" + n), 14) << k;
        EXPECT_TRUE(acts("HahenEffect" + n, 1, A::Stop)) << k;
    }
    EXPECT_FALSE(lib().has("MainUrnoMC5"));
    // This set runs from 0 to 23, one number further than the YushaMC_ set checked in FloorRows.
    for (int k = 0; k < 24; ++k) EXPECT_TRUE(lib().hasClip("YushaMC_R_" + std::to_string(k))) << k;
    EXPECT_FALSE(lib().has("YushaMC_R_24"));
    // Four picture pairs, 0 to 3, against five MainUrnoMC clips: number 4 has a clip but must have
    // no picture of this name.
    for (int k = 0; k < 4; ++k) {
        EXPECT_TRUE(lib().hasPicture("IMG_MainUrno" + std::to_string(k) + "_0")) << k;
        EXPECT_TRUE(lib().hasPicture("IMG_MainUrno" + std::to_string(k) + "_1")) << k;
    }
    EXPECT_FALSE(lib().has("IMG_MainUrno4_0"));
    EXPECT_TRUE(lib().hasPicture("IMG_Haikei"));
    EXPECT_TRUE(lib().hasPicture("IMG_Haikei2"));
    EXPECT_EQ(frames("WazaItem"), 8);
    expectPaths("NumEffect", {"num_text"});
    expectPaths("FeverNumEffect", {"num_text"});
}

TEST(InventoryTest, StoreDialog) {
    expectPaths("MFO_ALERT_DIALOG", {"dialog", "dialog.init_btn", "restart_dialog"});
    std::string d = sym("MFO_ALERT_DIALOG", "dialog");
    ASSERT_EQ(frames(d), 2);
    for (auto& f : lib().clip(d).frames) {
        // Both frames have to place the button. The path check above is content with one frame, so
        // a button lost on the other would go unnoticed there.
        bool btn = false;
        for (auto& p : f.placements) btn = btn || p.name == "init_btn";
        EXPECT_TRUE(btn);
    }
}

TEST(InventoryTest, EveryReferencedSymbolExists) {
    // Goes through all clips in the library, including those that no path in the other tests
    // reaches.
    for (auto& [name, c] : lib().clips()) {
        for (auto& f : c.frames) {
            for (auto& p : f.placements) {
                // Placements of other kinds, such as texts and rectangles, do not refer to a
                // library symbol. For the rest has() accepts a picture as well as a clip.
                if (p.kind == rt::Placement::Kind::Symbol) {
                    EXPECT_TRUE(lib().has(p.symbol)) << name << " uses " << p.symbol;
                }
            }
        }
    }
}

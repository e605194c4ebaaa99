/*
 * Table tests for the rules the store decides by: which copy a flush writes, which copy a load
 * uses and repairs, which old data or reserve is taken in, and how keys are copied between trees.
 * Inputs go in as plain values and no store or file is opened, so a failure here points at a rule
 * and not at file handling. MyFileObject supplies only the status constants of the copy table.
 */
#include "store/MfoRules.h"

#include <gtest/gtest.h>

#include "store/MyFileObject.h"

using rt::Value;

namespace {

// IGNORE_FLG, activationFlg, exitFlg -> target, chosen by activation state
TEST(MfoRulesTest, FlushTargetTable) {
    struct Row {
        int ignore, activation, exit, target;
        bool byActivation;
    };
    // With ignore at 0 the activation state chooses: 0 gives the primary, 1 the secondary, and 2
    // the secondary only while exiting, otherwise no target. An ignore of 1 or 2 pins the primary
    // or the secondary whatever the state, and byActivation is then false.
    const Row rows[] = {
        {0, 0, 0, MfoRules::TARGET_PRIMARY, true},    {0, 0, 1, MfoRules::TARGET_PRIMARY, true},
        {0, 1, 0, MfoRules::TARGET_SECONDARY, true},  {0, 1, 1, MfoRules::TARGET_SECONDARY, true},
        {0, 2, 1, MfoRules::TARGET_SECONDARY, true},  {0, 2, 0, MfoRules::TARGET_NONE, false},
        {1, 0, 0, MfoRules::TARGET_PRIMARY, false},   {1, 1, 0, MfoRules::TARGET_PRIMARY, false},
        {1, 2, 0, MfoRules::TARGET_PRIMARY, false},   {2, 0, 0, MfoRules::TARGET_SECONDARY, false},
        {2, 2, 0, MfoRules::TARGET_SECONDARY, false},
    };
    for (const auto& r : rows) {
        auto c = MfoRules::flushTarget(r.ignore, r.activation, r.exit);
        EXPECT_EQ(c.target, r.target) << r.ignore << r.activation << r.exit;
        EXPECT_EQ(c.byActivation, r.byActivation) << r.ignore << r.activation << r.exit;
    }
}

// primary read, its counter, secondary read, its counter, error fields -> use, rewrites, failure, FILE_STATUS
TEST(MfoRulesTest, CopyChoiceTable) {
    struct Row {
        bool pr;
        int pc;
        bool sr;
        int sc;
        int pe, se;
        int use;
        bool rewritePrim, rewriteSeco, failure;
        int status;
    };
    using M = MyFileObject;
    // The higher counter wins, and the losing copy is rewritten only when it lags by more than 5:
    // 13 against 7 is 6 apart, so the secondary is rewritten. A copy that could not be read is
    // rewritten from the other whatever the counters say. In the row with the extreme counters the
    // difference is 4294967295, which does not fit a 32-bit int, so the rule must not subtract in
    // that type.
    const Row rows[] = {
        {true, 12, true, 7, 0, 0, MfoRules::USE_PRIMARY, false, false, false, -1},   // exactly 5 apart
        {true, 13, true, 7, 0, 0, MfoRules::USE_PRIMARY, false, true, false, -1},    // more than 5
        {true, 7, true, 7, 0, 0, MfoRules::USE_SECONDARY, false, false, false, -1},  // equal: the secondary
        {true, 7, true, 12, 0, 0, MfoRules::USE_SECONDARY, false, false, false, -1},
        {true, 7, true, 13, 0, 0, MfoRules::USE_SECONDARY, true, false, false, -1},
        {true, 2147483647, true, -2147483647 - 1, 0, 0, MfoRules::USE_PRIMARY, false, true, false, -1},  // no overflow
        {true, 3, false, 0, 0, 5, MfoRules::USE_PRIMARY, false, true, false, M::READ_PRIM_ONLY},
        {false, 0, true, 3, 1, 0, MfoRules::USE_SECONDARY, true, false, false, M::READ_SECO_ONLY},
        {false, 0, false, 0, 5, 5, MfoRules::USE_NONE, false, false, true, M::READ_FAILURE},
        {false, 0, false, 0, 3, 0, MfoRules::USE_NONE, false, false, false, -1},  // secondary raised: no failure code
    };
    for (const auto& r : rows) {
        auto c = MfoRules::chooseCopy(r.pr, r.pc, r.sr, r.sc, r.pe, r.se);
        EXPECT_EQ(c.use, r.use) << r.pc << "/" << r.sc;
        EXPECT_EQ(c.rewritePrimary, r.rewritePrim) << r.pc << "/" << r.sc;
        EXPECT_EQ(c.rewriteSecondary, r.rewriteSeco) << r.pc << "/" << r.sc;
        EXPECT_EQ(c.failure, r.failure) << r.pc << "/" << r.sc;
        EXPECT_EQ(c.fileStatus, r.status) << r.pc << "/" << r.sc;
    }
}

// primary side, secondary side -> picked
TEST(MfoRulesTest, OldDataTable) {
    using S = MfoRules::OldSide;
    const S none{};
    // The second flag tells whether the time in the last field may be compared, and the third
    // whether the side counts as old data.
    const S oldAt10{true, true, true, 10}, oldAt20{true, true, true, 20}, newAt30{true, true, false, 30};
    const S oldNoTime{true, false, true, 0};
    struct Row {
        S prim, seco;
        int pick;
    };
    // Being old data is checked before the time: newAt30 loses to oldAt10 although its time is
    // later.
    const Row rows[] = {
        {oldAt20, oldAt10, MfoRules::USE_PRIMARY},  // the primary only when strictly newer
        {oldAt10, oldAt20, MfoRules::USE_SECONDARY},
        {oldAt10, oldAt10, MfoRules::USE_SECONDARY},  // equal times: the secondary
        {oldAt10, none, MfoRules::USE_PRIMARY},
        {none, oldAt10, MfoRules::USE_SECONDARY},
        {newAt30, oldAt10, MfoRules::USE_SECONDARY},  // a counter above 0 is never taken
        {newAt30, newAt30, MfoRules::USE_NONE},
        {oldNoTime, oldAt10, MfoRules::USE_PRIMARY},  // no time: not compared, the primary first
        {none, none, MfoRules::USE_NONE},
    };
    // The row index labels a failure.
    for (size_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ(MfoRules::pickOldData(rows[i].prim, rows[i].seco), rows[i].pick) << i;
}

// reserve 1 decoded, its time, reserve 2 decoded, its time -> picked
TEST(MfoRulesTest, ReserveTable) {
    EXPECT_EQ(MfoRules::pickReserve(true, 5, true, 5), 1);  // equal times: reserve 1
    EXPECT_EQ(MfoRules::pickReserve(true, 6, true, 5), 1);
    EXPECT_EQ(MfoRules::pickReserve(true, 4, true, 5), 2);
    // Times count only between two decoded reserves, so the later time 9 does not help reserve 1
    // here.
    EXPECT_EQ(MfoRules::pickReserve(false, 9, true, 5), 2);
    EXPECT_EQ(MfoRules::pickReserve(true, 1, false, 5), 1);
    // 0 means that neither can be used.
    EXPECT_EQ(MfoRules::pickReserve(false, 1, false, 5), 0);
}

TEST(MfoRulesTest, CopyRule) {
    Value inner = Value::object({{"x", 1}});
    Value holey = Value::array({1});
    // Setting index 3 on a one-element array leaves 1 and 2 as holes, and the nested array ends in
    // an undefined value. The copy has to handle both.
    holey.set(size_t(3), Value::array({2, Value()}));
    Value src = Value::object(
        {{"n", 1.5}, {"i", 3}, {"s", "t"}, {"b", true}, {"o", inner}, {"a", holey}, {"u", Value()}, {"z", nullptr}});
    Value dst = Value::object({{"keep", 1}});
    MfoRules::copyAllKeys(dst, src);
    // The copy merges into the target, so a key the source lacks stays.
    EXPECT_EQ(dst.get("keep"), Value(1));
    EXPECT_EQ(dst.get("n"), Value(1.5));
    EXPECT_EQ(dst.get("i"), Value(3));
    EXPECT_TRUE(dst.get("o").sameRef(inner));   // objects by reference
    EXPECT_FALSE(dst.get("a").sameRef(holey));  // arrays anew, to any depth
    EXPECT_FALSE(dst.get("a").at(3).sameRef(holey.at(3)));
    EXPECT_FALSE(dst.get("a").hasIndex(1));  // only present elements
    // The length still counts the holes, though only indices 0 and 3 are present.
    EXPECT_EQ(dst.get("a").length(), 4u);
    EXPECT_TRUE(dst.get("a").at(3).at(1).isNull());  // undefined becomes null
    EXPECT_TRUE(dst.get("u").isNull());
    EXPECT_TRUE(dst.get("z").isNull());
}

}  // namespace

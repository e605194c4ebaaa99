/*
 * Pins down how rt::Value converts, stores, shares, compares and prints script values. Small cases
 * sit in tables of a value and its expected results, while large objects are checked against a
 * plain vector or against the same sets made one at a time. Containers are handles on shared data,
 * so a change through one handle shows in the others unless clone() came between. Equality is
 * strict about kind, member order and holes, which makes EXPECT_EQ on two Values a check of all
 * three.
 */
#include "runtime/value/Value.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using rt::Value;

namespace {

// value, toNumber, toInt32, toString
struct ConvCase {
    Value v;
    double number;
    int32_t int32;
    const char* text;
};

TEST(ValueTest, ConversionsTable) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // toInt32 wraps modulo 2^32: -2147483649 + 4294967296 = 2147483647, while NaN and infinity
    // give 0. An array converts as its text does, so {5} is 5 but "1,2" is not a number.
    const ConvCase cases[] = {
        {Value(), nan, 0, "undefined"},
        {Value(nullptr), 0, 0, "null"},
        {Value(true), 1, 1, "true"},
        {Value(7), 7, 7, "7"},
        {Value(3.75), 3.75, 3, "3.75"},
        {Value(-2147483649.0), -2147483649.0, 2147483647, "-2147483649"},
        {Value("12"), 12, 12, "12"},
        {Value(" 0x1F "), 31, 31, "0x1F "},
        {Value(""), 0, 0, ""},
        {Value("1e3"), 1000, 1000, "1e3"},
        {Value(".5"), 0.5, 0, ".5"},
        {Value("-Infinity"), -std::numeric_limits<double>::infinity(), 0, "-Infinity"},
        {Value("12abc"), nan, 0, "12abc"},
        {Value::array({1, 2}), nan, 0, "1,2"},
        {Value::array({5}), 5, 5, "5"},
        {Value::object(), nan, 0, "[object Object]"},
    };
    for (const auto& c : cases) {
        double n = c.v.toNumber();
        // NaN compares unequal to itself, so it needs its own check.
        if (std::isnan(c.number)) {
            EXPECT_TRUE(std::isnan(n)) << c.text;
        } else {
            EXPECT_EQ(n, c.number) << c.text;
        }
        EXPECT_EQ(c.v.toInt32(), c.int32) << c.text;
        // In string rows the text only labels a failure, so toString is checked for the other
        // kinds alone.
        if (!c.v.isString()) {
            EXPECT_EQ(c.v.toString(), c.text);
        }
    }
}

TEST(ValueTest, StrictAccessorsUseDefaults) {
    // Unlike toInt32, asInt does not parse text: "5" yields the default. Between the number kinds
    // it does convert, cutting 5.9 to 5.
    EXPECT_EQ(Value("5").asInt(-1), -1);
    EXPECT_EQ(Value(5.9).asInt(-1), 5);
    EXPECT_EQ(Value(5).asNumber(), 5.0);
    EXPECT_EQ(Value().asNumber(2.5), 2.5);
    EXPECT_EQ(Value(1).asBool(true), true);
    EXPECT_EQ(Value(3).asString("x"), "x");
    // 2^40 does not fit 32 bits, so the integer is held as a Number.
    EXPECT_EQ(Value(int64_t(1) << 40).type(), Value::Type::Number);
    EXPECT_EQ(Value(uint16_t(9)).type(), Value::Type::Int);
}

TEST(ValueTest, ObjectsKeepInsertionOrderAndReplaceInPlace) {
    Value o = Value::object();
    for (int i = 0; i < 40; ++i) {  // past the index threshold
        std::string key = "k";
        key += std::to_string(39 - i);
        // Keys go in from k39 down to k0, so kN holds 39 - N and insertion order cannot be
        // mistaken for sorted order.
        o.set(key, i);
    }
    o.set("k20", "again");
    ASSERT_EQ(o.length(), 40u);
    EXPECT_EQ(o.keys().front(), "k39");
    EXPECT_EQ(o.get("k20"), Value("again"));
    // k20 went in at i = 19, and setting it again must not move it.
    EXPECT_EQ(o.keys()[19], "k20");
    EXPECT_TRUE(o.remove("k39"));
    EXPECT_FALSE(o.has("k39"));
    // Removing the first member shifts the rest down one place; lookup by key must still find
    // them.
    EXPECT_EQ(o.get("k0"), Value(39));
    EXPECT_TRUE(o.get("missing").isUndefined());
    o["fresh"] = 1.5;
    EXPECT_EQ(o.keys().back(), "fresh");
}

// A big object against a plain model of it: members in order of first
// appearance, each set replacing in place, removals closing the gap.
TEST(ValueTest, BigObjectsMatchAPlainModel) {
    Value o = Value::object();
    std::vector<std::pair<std::string, int>> model;
    auto set = [&](const std::string& k, int v) {
        o.set(k, v);
        auto it = std::find_if(model.begin(), model.end(), [&](const auto& m) { return m.first == k; });
        if (it == model.end())
            model.emplace_back(k, v);
        else
            it->second = v;
    };
    // 7 and 3001 share no factor, so the first 3001 steps make each key from key0 to key3000 once,
    // out of numeric order. The other 1999 steps replace values in place.
    for (int i = 0; i < 5000; ++i) set("key" + std::to_string(i * 7 % 3001), i);  // repeats from 3001 on
    for (int i = 0; i < 3001; i += 97) {
        std::string k = "key" + std::to_string(i);
        EXPECT_TRUE(o.remove(k));
        // The key is sure to be in the model, as all 3001 were set above; erase needs a valid
        // iterator.
        model.erase(std::find_if(model.begin(), model.end(), [&](const auto& m) { return m.first == k; }));
    }
    // Of these keys only 0, 97, 194 and 291 were removed, so four are appended and the others keep
    // their places.
    for (int i = 0; i < 300; ++i) set("key" + std::to_string(i), -i);  // some back, at the end
    ASSERT_EQ(o.length(), model.size());
    const auto& members = o.objectData()->members();
    for (size_t i = 0; i < model.size(); ++i) {
        ASSERT_EQ(members[i].first, model[i].first) << i;
        ASSERT_EQ(o.get(model[i].first), Value(model[i].second)) << model[i].first;
    }
    EXPECT_FALSE(o.has("key3001"));
    EXPECT_EQ(o.clone(), o);
}

// Setting many members at once is setting each in turn, for a new object and
// for one that has members already, with keys that come again.
TEST(ValueTest, SetAllIsSetInTurn) {
    for (int before : {0, 5, 30}) {
        for (int count : {3, 40, 500}) {
            Value one = Value::object(), all = Value::object();
            for (int i = 0; i < before; ++i) {
                one.set("old" + std::to_string(i), i);
                all.set("old" + std::to_string(i), i);
            }
            std::vector<std::pair<std::string, Value>> batch;
            for (int i = 0; i < count; ++i) {
                // Keys repeat within the batch: with count 40 the "new" numbers wrap at 21, so i =
                // 0 and i = 21 both give new0. The "old" ones run to old10, which with 5 members
                // before are partly present and partly new.
                std::string k =
                    i % 7 == 3 ? "old" + std::to_string(i % 11) : "new" + std::to_string(i % (count / 2 + 1));
                batch.emplace_back(k, i);
                one.set(k, i);
            }
            all.objectData()->setAll(std::move(batch));
            ASSERT_EQ(all, one) << before << " + " << count;
            // Equal members alone would not show that lookup by key still works after the batch,
            // so each key is looked up as well.
            for (const auto& k : one.keys()) ASSERT_EQ(all.get(k), one.get(k)) << k;
            EXPECT_FALSE(all.has("missing"));
        }
    }
}

TEST(ValueTest, ArraysHaveHolesAndKeys) {
    Value a;
    a.set(size_t(3), "d");  // undefined becomes an array
    ASSERT_TRUE(a.isArray());
    EXPECT_EQ(a.length(), 4u);
    EXPECT_FALSE(a.hasIndex(0));
    EXPECT_TRUE(a.at(0).isUndefined());
    a.set(size_t(0), Value());
    EXPECT_TRUE(a.hasIndex(0));  // present, and undefined
    a.set("name", "x");
    // A key that is a number in text addresses the element, so this fills index 1.
    a.set("1", 11);
    EXPECT_EQ(a.at(1), Value(11));
    EXPECT_EQ(a.get("name"), Value("x"));
    // Present indices come first in ascending order, then names; the hole at 2 is left out.
    EXPECT_EQ(a.keys(), (std::vector<std::string>{"0", "1", "3", "name"}));
    EXPECT_TRUE(a.remove("1"));
    EXPECT_FALSE(a.hasIndex(1));
    a.set(size_t(1) << 30, 5);  // far index: kept by key, no huge vector
    EXPECT_EQ(a.length(), 4u);
    EXPECT_EQ(a.at(size_t(1) << 30), Value(5));
}

TEST(ValueTest, ContainersAreReferencesAndCloneIsDeep) {
    Value inner = Value::array({1, 2});
    Value o = Value::object({{"a", inner}, {"b", inner}});
    Value alias = o;
    alias.set("c", 3);
    EXPECT_TRUE(o.has("c"));
    Value copy = o.clone();
    EXPECT_EQ(copy, o);
    // get() hands back a handle, so this writes into the copy's own inner array and must leave the
    // original's 1 alone.
    copy.get("a").set(size_t(0), 9);
    EXPECT_EQ(o.get("a").at(0), Value(1));
    EXPECT_TRUE(copy.get("a").sameRef(copy.get("b")));  // sharing kept
    EXPECT_FALSE(copy.get("a").sameRef(o.get("a")));
}

TEST(ValueTest, EqualityIsStrictAboutKinds) {
    EXPECT_NE(Value(1), Value(1.0));
    // NaN equals NaN and 0.0 differs from -0.0, both the reverse of == on doubles.
    EXPECT_EQ(Value(std::nan("")), Value(std::nan("")));
    EXPECT_NE(Value(0.0), Value(-0.0));
    EXPECT_NE(Value::array({1}), Value::array({1, 2}));
    EXPECT_NE(Value::object({{"a", 1}, {"b", 2}}), Value::object({{"b", 2}, {"a", 1}}));
    // Both arrays have length 2 and read undefined at 0, but a hole is not the same as an
    // undefined that was set.
    Value holey = Value::array();
    holey.set(size_t(1), 1);
    Value filled = Value::array({Value(), 1});
    EXPECT_NE(holey, filled);
}

// value, JSON
TEST(ValueTest, JsonOutputTable) {
    Value holey = Value::array();
    holey.set(size_t(2), 1);
    holey.set("key", 2);  // not written
    // Undefined is null on its own or in an array, but as an object member it is dropped. Numbers
    // are written in full below 1e21, and each byte that is not valid UTF-8 becomes U+FFFD (EF BF
    // BD).
    const std::pair<Value, const char*> cases[] = {
        {Value(), "null"},
        {Value(22.813124999999996), "22.813124999999996"},
        {Value(4e19), "40000000000000000000"},
        {Value(1e21), "1e+21"},
        {Value(5.0), "5"},
        {Value(-7), "-7"},
        {Value(std::numeric_limits<double>::infinity()), "null"},
        {Value("a\"b\\\n\x01"), "\"a\\\"b\\\\\\n\\u0001\""},
        {Value("\xE3\x81\x82\xFF"), "\"\xE3\x81\x82\xEF\xBF\xBD\""},
        // a lead byte above F4 starts no sequence, whatever follows it
        {Value("\xF8\x88\x80x"), "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDx\""},
        {holey, "[null,null,1]"},
        {Value::object({{"u", Value()}, {"n", nullptr}, {"z", 0}, {"a", Value::array()}}),
         R"({"n":null,"z":0,"a":[]})"},
    };
    for (const auto& [v, json] : cases) EXPECT_EQ(v.toJson(), json);
    EXPECT_EQ(Value::object({{"a", 1}}).toJson(2), "{\n  \"a\": 1\n}");
}

TEST(ValueTest, JsonInputKeepsOrderAndKinds) {
    Value v = Value::fromJson(R"({"z": 1, "a": [1.5, 3000000000, -4, null, true, "s"], "m": {}})");
    EXPECT_EQ(v.keys(), (std::vector<std::string>{"z", "a", "m"}));
    EXPECT_TRUE(v.get("z").isInt());
    Value a = v.get("a");
    EXPECT_TRUE(a.at(0).isDouble());
    EXPECT_TRUE(a.at(1).isDouble());  // does not fit an int
    EXPECT_EQ(a.at(2), Value(-4));
    EXPECT_TRUE(a.at(3).isNull());
    // Holds because these numbers read back as the kind they were; a double 5.0 is written "5" and
    // would return as an int.
    EXPECT_EQ(Value::fromJson(v.toJson()), v);
    EXPECT_THROW(Value::fromJson("{bad"), std::runtime_error);
    // Anything but space after the first value is an error, even when that value is complete.
    EXPECT_THROW(Value::fromJson("{} 1"), std::runtime_error);
    // A key met again keeps its first place and takes the last value, at any depth.
    Value dup = Value::fromJson(R"({"a": 1, "b": {"x": [1], "y": 2, "x": {"z": []}}, "a": [true]})");
    EXPECT_EQ(dup.toJson(), R"({"a":[true],"b":{"x":{"z":[]},"y":2}})");
}

}  // namespace

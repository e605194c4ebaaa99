#include "runtime/value/Amf3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/store/GameTree.h"

using rt::Value;
namespace amf3 = rt::amf3;

namespace {

// Reads the text from left to right: spaces are skipped, quoted text is copied as it stands, and
// the rest is taken as pairs of hex digits. For example, 06 03 'a' becomes the bytes 06 03 61. A
// quote must be closed and digits must come in pairs.
std::vector<uint8_t> hex(const std::string& text) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < text.size();) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        if (text[i] == '\'') {  // 'literal text'
            size_t end = text.find('\'', i + 1);
            out.insert(out.end(), text.begin() + static_cast<long>(i) + 1, text.begin() + static_cast<long>(end));
            i = end + 1;
            continue;
        }
        out.push_back(static_cast<uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return out;
}

// Walking past a value (the check before a copy is written) must judge every
// input as decoding it does: the same answer, error kind and end.
void expectSkipAgrees(const std::vector<uint8_t>& bytes, amf3::Limits lim = {}) {
    auto r = amf3::decode(bytes, lim);
    amf3::Decoder d(bytes, lim);
    bool ok = d.skip();
    EXPECT_EQ(ok, r.ok()) << r.error.message << " / " << d.error().message;
    EXPECT_EQ(d.error().kind, r.error.kind);
    if (ok) {
        EXPECT_EQ(d.position(), r.consumed);
    }
}

// value, its bytes (hex; 'text' for ASCII)
struct VectorCase {
    Value value;
    std::string bytes;
};

// Lengths are shifted left by one, with the low bit set to mark data that follows inline. The five
// letters of hello give 5 * 2 + 1 = 0B, and an array of two gives 05. The 01 after an array's
// count is the empty key that ends its named part.
std::vector<VectorCase> vectors() {
    // The second hello is expected as 06 00: a clear low bit makes it a reference, here to entry 0
    // of the string table.
    Value twice = Value::array({"hello", "hello"});
    // Integers take seven bits per byte, with the high bit meaning that more follows, and a fourth
    // byte carries eight. So 128 is 81 00. The 29 bits are signed, which makes 268435455 the
    // largest integer; one more is written as a double under marker 05.
    return {
        {Value(0), "04 00"},
        {Value(127), "04 7F"},
        {Value(128), "04 81 00"},
        {Value(16383), "04 FF 7F"},
        {Value(16384), "04 81 80 00"},
        {Value(2097151), "04 FF FF 7F"},
        {Value(2097152), "04 80 C0 80 00"},
        {Value(-1), "04 FF FF FF FF"},
        {Value(-268435456), "04 C0 80 80 00"},
        {Value(268435455), "04 BF FF FF FF"},
        {Value(268435456.0), "05 41 B0 00 00 00 00 00 00"},
        {Value(0.2), "05 3F C9 99 99 99 99 99 9A"},
        {Value(""), "06 01"},
        {Value("hello"), "06 0B 'hello'"},
        {twice, "09 05 01 06 0B 'hello' 06 00"},
        {Value::array(), "09 01 01"},
        {Value::array({0, 1, 2, 3}), "09 09 01 04 00 04 01 04 02 04 03"},
        {Value::object({{"spam", "eggs"}}), "0A 0B 01 09 'spam' 06 09 'eggs' 01"},
        {Value(), "00"},
        {Value(nullptr), "01"},
        {Value(false), "02"},
        {Value(true), "03"},
        // a second anonymous object refers to the traits; a key is a string reference
        {Value::array({Value::object({{"a", 1}}), Value::object({{"a", 2}})}),
         "09 05 01 0A 0B 01 03 'a' 04 01 01 0A 01 00 04 02 01"},
    };
}

TEST(Amf3Test, EncodesTheVectors) {
    for (const auto& c : vectors()) EXPECT_EQ(amf3::encode(c.value), hex(c.bytes)) << c.bytes;
}

TEST(Amf3Test, DecodesTheVectors) {
    for (const auto& c : vectors()) {
        auto r = amf3::decode(hex(c.bytes));
        ASSERT_TRUE(r.ok()) << c.bytes << ": " << r.error.message;
        EXPECT_EQ(r.value, c.value) << c.bytes;
        EXPECT_EQ(r.consumed, hex(c.bytes).size());
        SCOPED_TRACE(c.bytes);
        expectSkipAgrees(hex(c.bytes));
    }
}

TEST(Amf3Test, EveryStrictPrefixIsEndOfInput) {
    auto all = vectors();
    all.push_back({urno_test::gameTree(), ""});
    for (const auto& c : all) {
        std::vector<uint8_t> bytes = amf3::encode(c.value);
        for (size_t n = 0; n < bytes.size(); ++n) {
            auto r = amf3::decode(std::span(bytes.data(), n));
            ASSERT_EQ(r.error.kind, amf3::ErrorKind::EndOfInput) << c.bytes << " cut at " << n;
            amf3::Decoder d(std::span(bytes.data(), n));
            ASSERT_FALSE(d.skip());
            ASSERT_EQ(d.error().kind, amf3::ErrorKind::EndOfInput) << c.bytes << " cut at " << n;
        }
    }
}

TEST(Amf3Test, GameTreeRoundTrips) {
    Value tree = urno_test::gameTree(3);
    std::vector<uint8_t> bytes = amf3::encode(tree);
    auto r = amf3::decode(bytes);
    ASSERT_TRUE(r.ok()) << r.error.message;
    // An int past 2^28 travels as a double, as the runtime writes it.
    Value expected = tree.clone();
    // The change is made on a deep clone because containers are shared by reference, and tree
    // itself is used again below.
    expected.set("lastAppData", static_cast<double>(tree.get("lastAppData").asInt()));
    EXPECT_EQ(r.value, expected);
    // Encoding the decoded tree gives the same bytes: the large integer was already written as a
    // double the first time.
    EXPECT_EQ(amf3::encode(r.value), bytes);
    // Cloning by serialising makes the same integer-to-double change, unlike clone(), which keeps
    // the kinds.
    EXPECT_EQ(amf3::cloneBySerialising(tree), expected);
}

TEST(Amf3Test, EdgeValuesRoundTrip) {
    Value holey = Value::array({1});
    holey.set(size_t(3), "x");  // hole at 1 and 2
    holey.set("name", Value::object());
    // This array is stored under two keys below, so decoding must give back one shared array and
    // not two equal ones.
    Value shared = Value::array({7});
    Value typed = Value::object({{"x", 1}});
    typed.objectData()->className = "game.geom.Point";
    const Value cases[] = {
        Value(-0.0),
        Value(std::nan("")),
        Value(2147483647),  // an int past 2^28: a double, read back as a Number...
        Value(-268435457),
        holey,
        Value::object({{"a", shared}, {"b", shared}, {"", 5}}),
        typed,
        Value("\xE3\x81\x82\xE3\x81\x84"),
        Value::array({Value::array({Value::array({Value::array()})})}),
    };
    for (const auto& v : cases) {
        auto r = amf3::decode(amf3::encode(v));
        ASSERT_TRUE(r.ok()) << v.toJson();
        // Equality is strict about kinds, so an Int never equals the Number that comes back, and
        // the expected value has to be converted first. NaN needs no such branch, because Value
        // treats it as equal to itself.
        if (v.isInt()) {
            EXPECT_EQ(r.value, Value(static_cast<double>(v.asInt())));  // ...as the runtime does
        } else if (v.isObject() && v.has("")) {
            EXPECT_EQ(r.value.keys(), (std::vector<std::string>{"a", "b"}));  // empty keys cannot be written
            EXPECT_TRUE(r.value.get("a").sameRef(r.value.get("b")));
        } else {
            EXPECT_EQ(r.value, v) << v.toJson();
        }
    }
}

// bytes, expected value (JSON of it)
TEST(Amf3Test, DecodesTheOtherMarkers) {
    const std::pair<std::string, std::string> cases[] = {
        {"07 09 '<a/>'", R"("<a/>")"},                                 // XMLDocument
        {"0B 09 '<b/>'", R"("<b/>")"},                                 // XML
        {"08 01 42 79 B7 6D AA 80 00 00", "1767225600000"},            // Date
        {"0C 07 01 02 FF", "[1,2,255]"},                               // ByteArray
        {"0D 05 00 FF FF FF FF 00 00 00 02", "[-1,2]"},                // Vector.<int>
        {"0E 03 01 FF FF FF FF", "[4294967295]"},                      // Vector.<uint>
        {"0F 03 00 3F F8 00 00 00 00 00 00", "[1.5]"},                 // Vector.<Number>
        {"10 05 00 01 06 03 'a' 04 05", R"(["a",5])"},                 // Vector.<Object>
        {"11 05 00 06 03 'k' 04 01 04 02 03", R"({"k":1,"2":true})"},  // Dictionary
        {"09 03 03 'x' 04 01 01 04 02", "[2]"},                        // associative part kept by key
        {"0A 13 01 03 'a' 04 01", R"({"a":1})"},                       // sealed member, not dynamic
        {"09 05 01 0C 03 07 09 02", "[[7],[7]]"},                      // reference to a byte array
    };
    for (const auto& [bytes, json] : cases) {
        auto r = amf3::decode(hex(bytes));
        ASSERT_TRUE(r.ok()) << bytes << ": " << r.error.message;
        EXPECT_EQ(r.value.toJson(), json) << bytes;
        SCOPED_TRACE(bytes);
        expectSkipAgrees(hex(bytes));
        // every strict prefix is cut short for both
        for (size_t n = 0; n + 1 < hex(bytes).size(); ++n) {
            auto b = hex(bytes);
            b.resize(n);
            expectSkipAgrees(b);
        }
    }
    auto withKey = amf3::decode(hex("09 03 03 'x' 04 01 01 04 02"));
    EXPECT_EQ(withKey.value.get("x"), Value(1));
    // A key met again in the associative part keeps its first place and takes the last value.
    auto again = amf3::decode(hex("09 01 03 'x' 04 01 03 'y' 04 02 00 04 03 01"));
    ASSERT_TRUE(again.ok()) << again.error.message;
    EXPECT_EQ(again.value.keys(), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(again.value.get("x"), Value(3));
}

// Past a few entries the key index and the string table take over from plain
// walks: a big tree must read back equal and write the same bytes again.
TEST(Amf3Test, BigTreesRoundTrip) {
    Value tree = urno_test::gameTree(2);
    Value list = Value::array();
    for (int i = 0; i < 20000; ++i) {
        tree.set("k" + std::to_string(i * 7919 % 20011), "v" + std::to_string(i % 300));
        if (i % 10 == 0) list.set("p" + std::to_string(i), i);
    }
    tree.set("list", list);
    std::vector<uint8_t> bytes = amf3::encode(tree);
    auto r = amf3::decode(bytes);
    ASSERT_TRUE(r.ok()) << r.error.message;
    Value expected = tree.clone();
    expected.set("lastAppData", static_cast<double>(tree.get("lastAppData").asInt()));
    EXPECT_EQ(r.value, expected);
    EXPECT_EQ(amf3::encode(r.value), bytes);
}

// hostile bytes, the error kind
TEST(Amf3Test, RefusesHostileInput) {
    using K = amf3::ErrorKind;
    std::string deep;
    for (int i = 0; i < 100; ++i) deep += "09 03 01 ";
    const std::pair<std::string, K> cases[] = {
        {"12", K::Invalid},  // unknown marker
        {"FF", K::Invalid},
        {"06 02", K::Invalid},                     // string reference, empty table
        {"09 05 01 06 03 'a' 06 02", K::Invalid},  // string reference past the table
        {"09 02", K::Invalid},                     // object reference, empty table
        {"09 03 01 09 00", K::Invalid},            // reference to the array still being decoded
        {"0A 05", K::Invalid},                     // traits reference, empty table
        {"0A 07 03 'C'", K::Invalid},              // externalizable traits
        {"06 FF FF FF FF", K::EndOfInput},         // 2^28 bytes declared, none there: nothing allocated
        {"09 FF FF FF FF 01", K::EndOfInput},      // 2^28 elements declared
        {"0D FF FF FF FF 00", K::EndOfInput},
        {"0A FF FF FF F3 01", K::EndOfInput},  // 2^24 sealed names declared
        {"11 FF FF FF FF 00", K::EndOfInput},
        {"11 03 00 09 01 01 04 01", K::Invalid},  // dictionary key that is an array
        {deep, K::Invalid},                       // nesting past the bound
    };
    for (const auto& [bytes, kind] : cases) {
        auto r = amf3::decode(hex(bytes));
        EXPECT_EQ(r.error.kind, kind) << bytes;
        SCOPED_TRACE(bytes);
        expectSkipAgrees(hex(bytes));
    }
}

TEST(Amf3Test, ReferencesCountAsTheirWholeSubtree) {
    // One array of 1000 elements referenced 1000 times is 10^6 nodes for
    // whoever walks the result, though the input is 3 kB.
    std::vector<uint8_t> big = {0x09};
    auto u29 = [&](std::vector<uint8_t>& out, uint32_t v) {
        if (v < 0x80) {
            out.push_back(static_cast<uint8_t>(v));
        } else if (v < 0x4000) {
            out.push_back(static_cast<uint8_t>((v >> 7) | 0x80));
            out.push_back(static_cast<uint8_t>(v & 0x7F));
        } else {
            out.push_back(static_cast<uint8_t>((v >> 14) | 0x80));
            out.push_back(static_cast<uint8_t>(((v >> 7) & 0x7F) | 0x80));
            out.push_back(static_cast<uint8_t>(v & 0x7F));
        }
    };
    u29(big, 1001 << 1 | 1);
    big.push_back(0x01);
    big.push_back(0x09);
    u29(big, 1000 << 1 | 1);
    big.push_back(0x01);
    for (int i = 0; i < 1000; ++i) big.push_back(0x01);
    for (int i = 0; i < 1000; ++i) {
        big.push_back(0x09);
        big.push_back(0x02);  // object 1: the inner array
    }
    amf3::Limits lim;
    lim.maxNodes = 100000;
    EXPECT_EQ(amf3::decode(big, lim).error.kind, amf3::ErrorKind::Invalid);
    expectSkipAgrees(big, lim);
    lim.maxNodes = 2000000;
    expectSkipAgrees(big, lim);
    auto r = amf3::decode(big, lim);
    ASSERT_TRUE(r.ok()) << r.error.message;
    EXPECT_TRUE(r.value.at(1).sameRef(r.value.at(1000)));
}

TEST(Amf3Test, DecoderReadsValuesOneAfterAnother) {
    std::vector<uint8_t> bytes = hex("06 03 'a' 06 03 'a' 04 05");
    amf3::Decoder d(bytes);
    Value v;
    ASSERT_TRUE(d.decode(v));
    EXPECT_EQ(v, Value("a"));
    ASSERT_TRUE(d.decode(v));  // the tables start afresh for each value
    EXPECT_EQ(v, Value("a"));
    ASSERT_TRUE(d.decode(v));
    EXPECT_TRUE(d.atEnd());
    // Reading past the last value returns false and sets the error, so a caller can loop on the
    // result or test atEnd first.
    EXPECT_FALSE(d.decode(v));
    EXPECT_EQ(d.error().kind, amf3::ErrorKind::EndOfInput);
}

}  // namespace

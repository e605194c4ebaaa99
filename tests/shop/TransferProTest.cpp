// The data transfer's logic: what a save shows, which went farther, the
// player's message for every answer of the service, the typed code and
// password, and which transferred bytes are taken as a save.
#include <gtest/gtest.h>

#include <set>

#include "runtime/value/Amf3.h"
#include "shop/TransferPro.h"

using namespace urno;
using rt::Value;

namespace {

Value save(double total, std::initializer_list<int> devices, int taps = 0) {
    Value souchi = Value::array();
    for (int d : devices) souchi.push(d);
    return Value::object(
        {{"totalMakeMoney", total}, {"souchiNumArray", souchi}, {"tapCount", taps}, {"feverTimeNum", 9}});
}

}  // namespace

TEST(TransferProTest, SummaryAndTheFartherSave) {
    TransferPro::SaveSummary s = TransferPro::summarize(save(123461293, {40, 10}, 77));
    EXPECT_EQ(s.totalMakeMoney, 123461293);
    EXPECT_EQ(s.devices, 50);
    EXPECT_EQ(s.tapCount, 77);
    EXPECT_EQ(s.feverTimeNum, 9);
    TransferPro::SaveSummary empty = TransferPro::summarize(Value::object());
    EXPECT_EQ(empty.totalMakeMoney, 0);
    EXPECT_EQ(empty.devices, 0);

    // first save, second save, which went farther (-1 first, 1 second, 0 neither)
    struct Case {
        Value a, b;
        int farther;
    } cases[] = {
        {save(123461293, {50}), save(0, {}), -1},  // the import that once lost 50 devices
        {save(0, {}), save(123461293, {50}), 1},
        {save(1e20, {1}), save(5e19, {900}), -1},  // gold decides over devices
        {save(100, {2}), save(100, {3}), 1},       // devices only on the same gold
        {save(100, {2}), save(100, {2}), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TransferPro::fartherOf(TransferPro::summarize(c.a), TransferPro::summarize(c.b)), c.farther);
}

TEST(TransferProTest, EveryAnswerOfTheServiceHasItsMessage) {
    // error word, a piece of its message
    struct Case {
        const char* error;
        const char* says;
    } cases[] = {
        {"unreachable", "サーバーにつながりませんでした"},
        {"bad_request", "形が"},
        {"wrong_password", "パスワードがちがいます"},
        {"unknown_code", "見つかりません"},
        {"expired", "有効期限"},
        {"locked", "ロックされました"},
        {"claimed", "引き継ぎ中"},
        {"too_large", "大きすぎて"},
        {"bad_save", "読みこめません"},
        {"rate_limited", "アクセスが多すぎます"},
        {"unavailable", "いまは引き継ぎができません"},
    };
    std::set<std::string> seen;
    for (const auto& c : cases) {
        std::string t = TransferPro::failureText({400, c.error, "server's words", -1}, true);
        EXPECT_NE(t.find(c.says), std::string::npos) << c.error << ": " << t;
        EXPECT_TRUE(seen.insert(t).second) << c.error << " shares its message";
    }
    EXPECT_NE(TransferPro::failureText({401, "wrong_password", "", 3}, true).find("あと3回"), std::string::npos);
    // A word this build does not know: the service's own message.
    EXPECT_EQ(TransferPro::failureText({418, "teapot", "ちゃをいれています", -1}, true), "ちゃをいれています");
}

TEST(TransferProTest, TypingTheCodeAndThePassword) {
    std::string pw;
    for (char c : std::string("12a345")) TransferPro::addDigit(pw, c);
    EXPECT_EQ(pw, "1234");  // digits only, four at most
    std::string code;
    for (char c : std::string("ab0O1IL-cd 23456789xyzQQ")) TransferPro::addCodeChar(code, c);
    EXPECT_EQ(code, "ABCD23456789");  // the alphabet only, upper case, twelve at most
    EXPECT_EQ(TransferPro::codeAlphabet().size(), 31u);
}

TEST(TransferProTest, OnlyASaveTheGameCouldHaveWrittenIsTaken) {
    Value good = save(1200, {3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    auto bytes = rt::amf3::encode(good);
    std::string why;
    auto back = TransferPro::readSave(bytes, &why);
    ASSERT_TRUE(back) << why;
    EXPECT_EQ(*back, good);

    Value lots = good.clone();
    lots.set("money", "lots");  // a balance of "lots" would load as 0 G
    auto badBytes = rt::amf3::encode(lots);
    EXPECT_FALSE(TransferPro::readSave(badBytes, &why));
    EXPECT_NE(why.find("money"), std::string::npos) << why;

    auto notTree = rt::amf3::encode(Value(7));
    EXPECT_FALSE(TransferPro::readSave(notTree));
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() / 2));
    EXPECT_FALSE(TransferPro::readSave(cut));
    std::vector<uint8_t> trailing = bytes;
    trailing.push_back(0x01);
    EXPECT_FALSE(TransferPro::readSave(trailing));
}

/*
 * Drives the save-transfer client against scripted HTTP answers, and checks the code and Base64
 * helpers on their own. Each client test scripts what a path will answer, starts a request whose
 * callback stores the result in a variant, and calls settle() to pump the runtime's HTTP. Only
 * then does it read the variant, and in places the URLs and bodies the script recorded. A result
 * is either what was asked for or a Failure.
 */
#include <gtest/gtest.h>

#include "runtime/app/Runtime.h"
#include "runtime/net/ScriptedHttp.h"
#include "runtime/value/Value.h"
#include "transfer/Base64.h"
#include "transfer/TransferClient.h"

using namespace urno::transfer;

TEST(TransferCode, NormalisesWhatPlayersType) {
    // typed | code taken ("" refused)
    const std::pair<const char*, const char*> cases[] = {
        {"ABCDEFGHJKMN", "ABCDEFGHJKMN"},
        {"abcd-efgh-jkmn", "ABCDEFGHJKMN"},
        {" 2345 6789-abcd ", "23456789ABCD"},
        {"ABCD-EFGH-JKM", ""},  // 11
        {"ABCDEFGHJKMNP", ""},  // 13
        {"ABCDEFGHJKM0", ""},   // look-alikes are not in the alphabet
        {"ABCDEFGHJKMO", ""},
        {"ABCDEFGHJKM1", ""},
        {"ABCDEFGHJKMI", ""},
        {"ABCDEFGHJKML", ""},
        {"ABCD_EFGH_JKMN", ""},
        {"ＡBCDEFGHJKMN", ""},  // full-width
        {"", ""},
    };
    for (auto [typed, want] : cases) EXPECT_EQ(normaliseCode(typed), want) << typed;
    EXPECT_EQ(displayCode("ABCDEFGHJKMN"), "ABCD-EFGH-JKMN");
}

TEST(TransferBase64, RoundTripsAndRefusesOtherTexts) {
    for (size_t n = 0; n < 8; ++n) {
        std::vector<uint8_t> bytes;
        // Lengths 0 to 7 meet each remainder modulo 3, so texts with no, one and two '=' all
        // occur. The bytes run F7, EE, E5 and so on, the product cut to 8 bits.
        for (size_t i = 0; i < n; ++i) bytes.push_back(static_cast<uint8_t>(0xF7 * (i + 1)));
        auto back = base64Decode(base64Encode(bytes));
        ASSERT_TRUE(back) << n;
        EXPECT_EQ(*back, bytes) << n;
    }
    EXPECT_EQ(base64Encode(std::vector<uint8_t>{'h', 'i', '!'}), "aGkh");
    // Besides wrong lengths, stray characters and misplaced padding, unused low bits must be zero:
    // 'l' is 37 (100101), so "aGl=" leaves 01 over, where "aGk=" leaves 00.
    for (const char* bad : {"aGk", "aG=h", "aGk=aGkh", "aGk*", "aGl=", "aR==", "===="})
        EXPECT_FALSE(base64Decode(bad)) << bad;
}

class TransferClientTest : public ::testing::Test {
protected:
    void SetUp() override { wire = &rt::ScriptedHttp::install(runtime.http()); }
    void settle() {
        // Ten pumps at most, so a request that never ends fails a later check instead of hanging
        // the test.
        for (int i = 0; i < 10 && runtime.http().inFlight(); ++i) runtime.http().pump();
    }
    // Must stay declared before the client, which is built from its http() and destroyed first.
    rt::Runtime runtime;
    rt::ScriptedHttp* wire = nullptr;
    TransferClient client{runtime.http(), "127.0.0.1:8123"};
};

TEST_F(TransferClientTest, IssueSendsTheSaveAndReadsTheCode) {
    wire->on("/v1/transfer", 201, R"({"code":"ABCDEFGHJKMN","expires_at":1800604800})");
    // A fresh variant already holds a default Issued, so it is the code and expiry checks that
    // show the callback ran.
    std::variant<Issued, Failure> got;
    client.issue({0x0a, 0x0b, 0x01, 0x01}, "0420", [&](auto r) { got = r; });
    settle();
    ASSERT_TRUE(std::holds_alternative<Issued>(got));
    EXPECT_EQ(std::get<Issued>(got).code, "ABCDEFGHJKMN");
    EXPECT_EQ(std::get<Issued>(got).expiresAt, 1800604800);
    ASSERT_EQ(wire->sent.size(), 1u);
    EXPECT_EQ(wire->sent[0], "http://127.0.0.1:8123/v1/transfer");
    rt::Value body = rt::Value::fromJson(wire->sentBodies[0]);
    // The password travels as text; as a number, "0420" would lose its leading zero.
    EXPECT_EQ(body.get("password").asString(), "0420");
    EXPECT_EQ(body.get("save").asString(), "CgsBAQ==");
}

TEST_F(TransferClientTest, ClaimGivesTheBytesOrTheServicesWord) {
    // answer status | body | error word ("" the save) | tries left
    struct Case {
        int status;
        const char* body;
        const char* error;
        int triesLeft;
    } cases[] = {
        {200, R"({"save":"CgsBAQ=="})", "", -1},
        {401, R"({"error":"wrong_password","message":"パスワードがちがいます。","tries_left":3})", "wrong_password", 3},
        {423, R"({"error":"locked","message":"…"})", "locked", -1},
        {502, "<html>proxy error</html>", "unavailable", -1},
        {200, R"({"save":"not base64"})", "unavailable", -1},
    };
    for (const Case& c : cases) {
        wire->on("/v1/transfer/claim", c.status, c.body);
        std::variant<std::vector<uint8_t>, Failure> got;
        client.claim("abcd-efgh-jkmn", "0420", [&](auto r) { got = r; });
        settle();
        if (!*c.error) {
            ASSERT_TRUE(std::holds_alternative<std::vector<uint8_t>>(got)) << c.body;
            EXPECT_EQ(std::get<std::vector<uint8_t>>(got), (std::vector<uint8_t>{0x0a, 0x0b, 0x01, 0x01}));
        } else {
            ASSERT_TRUE(std::holds_alternative<Failure>(got)) << c.body;
            const Failure& f = std::get<Failure>(got);
            // The status is kept even when the body is at fault: the 200 whose save does not
            // decode is a Failure with status 200.
            EXPECT_EQ(f.status, c.status) << c.body;
            EXPECT_EQ(f.error, c.error) << c.body;
            // The HTML answer carries no message of its own, yet the Failure must still have one.
            EXPECT_FALSE(f.message.empty()) << c.body;
            EXPECT_EQ(f.triesLeft, c.triesLeft) << c.body;
        }
    }
    // The code goes as the service takes it, whatever the player typed.
    EXPECT_EQ(rt::Value::fromJson(wire->sentBodies.back()).get("code").asString(), "ABCDEFGHJKMN");
}

TEST_F(TransferClientTest, NoAnswerIsUnreachable) {
    wire->fail("/v1/transfer");
    std::variant<Issued, Failure> got;
    client.issue({1}, "0420", [&](auto r) { got = r; });
    settle();
    ASSERT_TRUE(std::holds_alternative<Failure>(got));
    // Status 0 marks that no HTTP answer came at all.
    EXPECT_EQ(std::get<Failure>(got).status, 0);
    EXPECT_EQ(std::get<Failure>(got).error, "unreachable");
}

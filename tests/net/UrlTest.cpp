/*
 * Checks the address helpers with tables of input and expected output: encoding and decoding of
 * form variables, the test for web addresses, and the resolving of references against a page.
 * Encoding and decoding are also checked against each other in a round trip.
 */
#include <gtest/gtest.h>

#include "runtime/net/Url.h"

using namespace rt;

TEST(Url, FormEncodingKeepsEveryValueInsideItsPair) {
    // columns: value → encoded
    struct Row {
        const char* value;
        const char* encoded;
    } rows[] = {
        {"abc-_.~09", "abc-_.~09"},
        {"a b", "a%20b"},
        {"x&app_id=1", "x%26app_id%3D1"},
        {"+#?/", "%2B%23%3F%2F"},
        {"ページ", "%E3%83%9A%E3%83%BC%E3%82%B8"},
        {"", ""},
    };
    // Encoding works on UTF-8 bytes, so each of the three Japanese characters becomes three
    // escapes, and a space becomes %20 rather than a plus sign.
    for (auto& r : rows) EXPECT_EQ(percentEncode(r.value), r.encoded) << r.value;
    EXPECT_EQ(formEncode({{"registration_id", "ab cd&x=1"}, {"apn_div", "development"}}),
              "registration_id=ab%20cd%26x%3D1&apn_div=development");
    EXPECT_EQ(urlWithQuery("http://h/p.php", {{"a", "1"}}), "http://h/p.php?a=1");
    // An address that already has a query is continued with &, and with no variables it stays as
    // it was, without a trailing separator.
    EXPECT_EQ(urlWithQuery("http://h/p.php?x=2", {{"a", "1"}}), "http://h/p.php?x=2&a=1");
    EXPECT_EQ(urlWithQuery("http://h/p.php?x=2", {}), "http://h/p.php?x=2");
}

TEST(Url, FormDecodingRoundTripsAndRefusesWhatIsNotAForm) {
    // Contains an escaped slash, an empty pair between two & signs that is skipped, and a plus
    // sign that decodes to a space.
    auto v = formDecode("admob_zone_ios_inter=ca-app%2F1&per=60&&sp=a+b");
    ASSERT_TRUE(v);
    EXPECT_EQ(formValue(*v, "admob_zone_ios_inter"), "ca-app/1");
    EXPECT_EQ(formValue(*v, "per"), "60");
    EXPECT_EQ(formValue(*v, "sp"), "a b");
    EXPECT_FALSE(formValue(*v, "missing"));
    // An empty body is a form with no pairs, which differs from the empty result for a body that
    // is not a form.
    EXPECT_TRUE(formDecode("")->empty());
    // columns: body that is not a form
    for (const char* bad : {"no pairs here", "a=1&b", "a=%zz", "a=%4", "<html>"}) EXPECT_FALSE(formDecode(bad)) << bad;
    // The key and the first value hold the characters that separate or escape pairs, and the
    // second value is empty; all of it has to survive the round trip.
    FormVariables round{{"k&=", "v %+"}, {"e", ""}};
    EXPECT_EQ(*formDecode(formEncode(round)), round);
}

TEST(Url, OnlyWebAddressesAreWebUrls) {
    // columns: address → loaded or opened
    struct Row {
        const char* url;
        bool web;
    } rows[] = {
        {"http://127.0.0.1:8080/ad/urno/urno_fotter.php?x=1", true},
        {"HTTPS://example.com", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"data:text/html,<b>x</b>", false},
        {"ftp://example.com/x", false},
        {"http://", false},
        {"http:///path", false},
        {"/relative/path", false},
        {"http://host/a b", false},
        {"http://host/\r\nX: y", false},
        {"", false},
    };
    for (auto& r : rows) EXPECT_EQ(isWebUrl(r.url), r.web) << r.url;
}

TEST(Url, ReferencesResolveAgainstThePage) {
    // Has a port, two directories and a query, so the rows show what each kind of reference
    // replaces: coin.png replaces the last path segment and the query, ../ also drops urno, and
    // #top keeps everything.
    const char* base = "http://h:1/ad/urno/urno_fotter.php?app_id=63&xram=5";
    // columns: reference → resolved
    struct Row {
        const char* ref;
        const char* out;
    } rows[] = {
        {"http://other/x", "http://other/x"},
        {"//cdn.example/i.png", "http://cdn.example/i.png"},
        {"/img/coin.png", "http://h:1/img/coin.png"},
        {"coin.png", "http://h:1/ad/urno/coin.png"},
        {"../img/c.png", "http://h:1/ad/img/c.png"},
        {"?page=2", "http://h:1/ad/urno/urno_fotter.php?page=2"},
        {"#top", "http://h:1/ad/urno/urno_fotter.php?app_id=63&xram=5#top"},
        {"  /x  ", "http://h:1/x"},
        {"javascript:void(0)", "javascript:void(0)"},
    };
    // Resolving does not filter: a javascript: reference comes back unchanged, so whether it may
    // be loaded is a separate question for isWebUrl().
    for (auto& r : rows) EXPECT_EQ(resolveUrl(base, r.ref), r.out) << r.ref;
}

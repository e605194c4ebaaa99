#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "runtime/app/EventLog.h"
#include "runtime/app/Runtime.h"
#include "runtime/net/Http.h"
#include "runtime/net/ScriptedHttp.h"
#include "tools/standin/StandinServer.h"

using namespace rt;

namespace {

struct Outcome {
    // Stays -1 until a status is reported, which tells a dead connection from an error page.
    int status = -1;
    int completes = 0, errors = 0;
    std::string body, error;
};

HttpHandlers record(Outcome& o) {
    // The three handlers, in the order status, complete, error, keep a reference to the Outcome,
    // so it must outlive the request or at least the last pump that can report to it.
    return {[&o](int s) { o.status = s; },
            [&o](const HttpResponse& r) {
                ++o.completes;
                o.body = r.body;
            },
            [&o](const std::string& e) {
                ++o.errors;
                o.error = e;
            }};
}

// Pumps until nothing is in flight, for at most `limitMs` of real time.
void drain(Http& http, int limitMs = 5000) {
    // Reaching the limit is not reported here; the callers notice it because their expected counts
    // are then missing.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (http.inFlight() && std::chrono::steady_clock::now() < until) {
        http.pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

class HttpScripted : public ::testing::Test {
protected:
    // The fixture borrows the installed transport through this pointer and does not own it, so
    // wire is of use only while that transport is in place.
    void SetUp() override { wire = &ScriptedHttp::install(runtime.http()); }
    void TearDown() override { runtime.http().setTransport(nullptr); }
    rt::Runtime runtime;
    ScriptedHttp* wire = nullptr;
};

class HttpCurl : public ::testing::Test {
protected:
    void SetUp() override {
        // Without a scripted transport the requests go over the network, which is what this
        // fixture is about.
        runtime.http().setTransport(nullptr);
        ASSERT_TRUE(server.start(0));
    }
    void TearDown() override {
        runtime.http().reset();
        server.stop();
    }
    rt::Runtime runtime;
    // Asks the server for its host when called, because start(0) leaves the choice of port to the
    // system and the address is not known beforehand.
    std::string url(const std::string& path) { return "http://" + server.host() + path; }
    standin::Server server;
};

}  // namespace

TEST_F(HttpScripted, ReportsArriveOnlyFromPumpAndEndOnce) {
    wire->on("/ok", 200, "body");
    wire->on("/missing", 404, "<title>404 Not Found</title>");
    wire->fail("/down");
    Outcome ok, missing, page, down;
    Http& http = runtime.http();
    http.get({"http://h/ok"}, record(ok));
    http.get({"http://h/missing"}, record(missing));
    // The same address as the request before, so the flag alone decides whether a 404 ends as an
    // error or as a completion.
    HttpRequest any{"http://h/missing"};
    any.anyStatus = true;
    http.get(any, record(page));
    http.get({"http://h/down"}, record(down));
    EXPECT_EQ(ok.completes + ok.errors, 0) << "nothing is reported while sending";
    // All four wait here, the one that will fail included: a failure too is held back until the
    // pump.
    EXPECT_EQ(http.inFlightCount(), 4u);
    http.pump();
    EXPECT_FALSE(http.inFlight());
    // columns: outcome → status, completes, errors
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(ok.completes, 1);
    EXPECT_EQ(ok.body, "body");
    EXPECT_EQ(missing.status, 404);
    // The status handler has already seen the 404 by now; the request then ends in the error
    // handler instead of the complete one.
    EXPECT_EQ(missing.completes, 0) << "an error status is not a completion";
    EXPECT_EQ(missing.errors, 1);
    EXPECT_EQ(page.completes, 1) << "a web view takes error pages as pages";
    EXPECT_EQ(down.status, -1) << "no status without an answer";
    EXPECT_EQ(down.errors, 1);
}

TEST_F(HttpScripted, VariablesAreEncodedIntoTheQueryAndLogged) {
    std::vector<std::string> logged;
    runtime.events().setSink([&](nlohmann::json e) {
        if (e["kind"] == "http") logged.push_back(e["url"]);
    });
    wire->on("/APN", 200, "OK");
    Outcome o;
    // The first value contains text that looks like a second pair. Encoded, its & becomes %26 and
    // its = becomes %3D, so the query still holds exactly one app_id, the real one.
    runtime.http().get({"http://push/APN/regist.php", {{"registration_id", "t&app_id=x"}, {"app_id", "qx-urno"}}},
                       record(o));
    // The sink writes to the local vector, so it is taken out before that vector goes out of
    // scope.
    runtime.events().setSink(nullptr);
    ASSERT_EQ(wire->sent.size(), 1u);
    EXPECT_EQ(wire->sent[0], "http://push/APN/regist.php?registration_id=t%26app_id%3Dx&app_id=qx-urno");
    EXPECT_EQ(logged, wire->sent);
}

TEST_F(HttpScripted, RefusedAddressesSendNothing) {
    Outcome o;
    for (const char* bad : {"file:///etc/passwd", "javascript:x", "data:,x", ""}) {
        // A refused address throws at the call itself and does not go through the error handler,
        // so nothing is left in flight for a later pump.
        EXPECT_THROW(runtime.http().get({bad}, record(o)), std::invalid_argument) << bad;
    }
    EXPECT_TRUE(wire->sent.empty());
    EXPECT_FALSE(runtime.http().inFlight());
}

TEST_F(HttpScripted, CancelledAndReentrantRequests) {
    wire->on("/a", 200, "a");
    wire->on("/b", 200, "b");
    Http& http = runtime.http();
    Outcome a, b, chained;
    uint64_t idA = http.get({"http://h/a"}, record(a));
    // The status and error handlers may be null; a caller passes just the ones it needs.
    http.get({"http://h/b"}, {nullptr,
                              [&](const HttpResponse&) {
                                  ++b.completes;
                                  // a handler may send the next request at once
                                  http.get({"http://h/a?next"}, record(chained));
                              },
                              nullptr});
    // Cancelled after sending but before the pump, when its answer is already scripted and would
    // otherwise be delivered.
    http.cancel(idA);
    http.pump();
    EXPECT_EQ(a.completes + a.errors, 0) << "a cancelled request reports nothing";
    EXPECT_EQ(b.completes, 1);
    EXPECT_TRUE(http.inFlight()) << "the chained request waits for the next pump";
    // The request made inside a handler was left out of the pump that ran the handler, so two
    // requests that trigger each other cannot keep one pump going forever.
    http.pump();
    EXPECT_EQ(chained.completes, 1);
}

TEST_F(HttpCurl, AnswersErrorsAndBadServers) {
    standin::Rules rules;
    // Each rule names a piece of the address it applies to, so the five requests below meet four
    // different faults and one ordinary answer.
    rules.status = {{"ad_ng_list", 500}};
    rules.cut = {"get_reword"};
    rules.huge = {"prof"};
    rules.empty = {"install"};
    server.setRules(rules);
    Outcome ok, status, cut, huge, empty;
    Http& http = runtime.http();
    http.get({url("/ad/urno/urno_fotter.php"), {{"app_id", "63"}}}, record(ok));
    http.get({url("/api_v1/ad_ng_list.php")}, record(status));
    http.get({url("/api_v1/get_reword_ver2.php")}, record(cut));
    http.get({url("/prof/index_ver3.php")}, record(huge));
    http.get({url("/install/urno_install.php")}, record(empty));
    drain(runtime.http());
    EXPECT_EQ(ok.completes, 1);
    EXPECT_NE(ok.body.find("<title>urno footer ad</title>"), std::string::npos);
    EXPECT_EQ(status.status, 500);
    EXPECT_EQ(status.errors, 1);
    EXPECT_EQ(cut.errors, 1);
    EXPECT_EQ(huge.errors, 1) << "a body past the limit is cut off";
    EXPECT_EQ(huge.error, "the answer is too large");
    // An empty body with a good status is a completion, not an error.
    EXPECT_EQ(empty.completes, 1);
    EXPECT_EQ(empty.body, "");
    // The variable reached the server as part of the address, and the request was sent once,
    // without a repeat.
    EXPECT_EQ(server.count("app_id=63"), 1);
}

TEST_F(HttpCurl, SlowAnswersNeverHoldThePumpAndTimeOut) {
    standin::Rules rules;
    // The first delay is well within drain()'s 5000 ms. The second, 3000 ms, is twenty times the
    // 150 ms limit set below, so that request has to end by its own time limit.
    rules.delayMs = {{"fotter", 400}, {"ad_ng_list", 3000}};
    server.setRules(rules);
    Outcome slow, late;
    Http& http = runtime.http();
    http.get({url("/ad/urno/urno_fotter.php")}, record(slow));
    HttpRequest limited{url("/api_v1/ad_ng_list.php")};
    limited.timeoutMs = 150;
    http.get(limited, record(late));
    http.pump();
    EXPECT_TRUE(http.inFlight()) << "the pump returns while the answers are still on their way";
    // Neither request can have finished: the shorter delay is 400 ms and only a single pump has
    // run.
    EXPECT_EQ(slow.completes + slow.errors, 0);
    drain(runtime.http());
    EXPECT_EQ(slow.completes, 1);
    EXPECT_EQ(late.errors, 1) << "past its time limit the request fails";
}

TEST_F(HttpCurl, NothingListensThere) {
    std::string where;
    {
        // Starting and dropping a server yields a port that was free a moment ago, which is more
        // dependable than a fixed number that something else might be using.
        standin::Server gone;
        ASSERT_TRUE(gone.start(0));
        where = "http://" + gone.host() + "/x";
    }  // closed again: the port refuses connections
    Outcome o;
    runtime.http().get({where}, record(o));
    drain(runtime.http());
    EXPECT_EQ(o.errors, 1);
}

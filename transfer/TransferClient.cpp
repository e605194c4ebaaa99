/*
 * Sends a save, or a code and a password, to the transfer service as JSON and turns the answer
 * into one result for the caller's done. issue and claim build the body and hand post two
 * callbacks: one reads the HTTP answer, the other reports that there was none. An answer with an
 * unexpected status or unusable contents goes through failureFrom and reaches the caller as a
 * Failure.
 */
#include "transfer/TransferClient.h"

#include <stdexcept>

#include "runtime/net/Http.h"
#include "runtime/value/Value.h"
#include "transfer/Base64.h"

namespace urno::transfer {

namespace {

constexpr std::string_view kAlphabet = "23456789ABCDEFGHJKMNPQRSTUVWXYZ";
constexpr size_t kCodeLength = 12;
// A save of the game's own takes some kilobytes; the cap only keeps a broken
// server from filling the memory.
constexpr size_t kMaxAnswerBytes = size_t(48) << 20;

Failure unreachable() {
    return {0, "unreachable", "サーバーにつながりませんでした。", -1};
}

// The service's error answer, or a plain one when the body is not one.
Failure failureFrom(const rt::HttpResponse& r) {
    Failure f;
    f.status = r.status;
    try {
        rt::Value v = rt::Value::fromJson(r.body);
        f.error = v.get("error").asString();
        f.message = v.get("message").asString();
        rt::Value tries = v.get("tries_left");
        // Stays -1 when the answer has no number here, so 0 can mean that no try is left.
        if (tries.isNumber()) f.triesLeft = tries.toInt32();
    } catch (const std::exception&) {
    }
    if (f.error.empty()) {
        f.error = "unavailable";
        f.message = "いまは引き継ぎができません。しばらくしてからためしてください。";
    }
    return f;
}

rt::Value parsed(const std::string& body) {
    try {
        return rt::Value::fromJson(body);
    } catch (const std::exception&) {
        return {};
    }
}

// Sends the JSON body; any status completes, so the error answers reach us.
void post(rt::Http& http, const std::string& url, const rt::Value& body,
          std::function<void(const rt::HttpResponse&)> answered, std::function<void()> failed) {
    rt::HttpRequest req(url);
    req.anyStatus = true;
    req.timeoutMs = 20000;
    req.maxBodyBytes = kMaxAnswerBytes;
    // An invalid_argument from http.post ends in failed as well, which then runs before this
    // function returns: done may be called while issue or claim is still on the stack.
    try {
        http.post(req, body.toJson(), "application/json",
                  {nullptr, std::move(answered), [failed](const std::string&) { failed(); }});
    } catch (const std::invalid_argument&) {
        failed();
    }
}

}  // namespace

// abcd-efgh-jkmn becomes ABCDEFGHJKMN. The alphabet has no 0, 1, I, L or O, so one of these makes
// the whole code invalid instead of being swapped for a lookalike.
std::string normaliseCode(std::string_view typed) {
    std::string code;
    for (char c : typed) {
        if (c == ' ' || c == '-') continue;
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (kAlphabet.find(c) == std::string_view::npos) return {};
        code += c;
        if (code.size() > kCodeLength) return {};
    }
    return code.size() == kCodeLength ? code : std::string();
}

std::string displayCode(std::string_view code) {
    std::string out;
    for (size_t i = 0; i < code.size(); ++i) {
        if (i && i % 4 == 0) out += '-';
        out += code[i];
    }
    return out;
}

TransferClient::TransferClient(rt::Http& http, std::string baseUrl) : http_(http), base_(std::move(baseUrl)) {
    if (base_.rfind("http://", 0) != 0 && base_.rfind("https://", 0) != 0) base_ = "http://" + base_;
    while (!base_.empty() && base_.back() == '/') base_.pop_back();
}

void TransferClient::issue(std::vector<uint8_t> amf3Save, std::string password,
                           std::function<void(std::variant<Issued, Failure>)> done) {
    rt::Value body = rt::Value::object({{"password", password}, {"save", base64Encode(amf3Save)}});
    post(
        http_, base_ + "/v1/transfer", body,
        [done](const rt::HttpResponse& r) {
            if (r.status != 201) return done(failureFrom(r));
            rt::Value v = parsed(r.body);
            Issued got{v.get("code").asString(), static_cast<int64_t>(v.get("expires_at").asNumber())};
            // The code must already be in normalised form: one with hyphens or lower case is
            // refused, as is an expiry that is not positive. The Failure keeps status 201, so its
            // status alone does not tell that something went wrong.
            if (normaliseCode(got.code) != got.code || got.expiresAt <= 0)
                return done(failureFrom({r.status, "", r.url}));
            done(std::move(got));
        },
        [done] { done(unreachable()); });
}

void TransferClient::claim(std::string code, std::string password,
                           std::function<void(std::variant<std::vector<uint8_t>, Failure>)> done) {
    std::string clean = normaliseCode(code);
    // A code that does not normalise is sent as it was typed, which leaves the verdict on it to
    // the service.
    rt::Value body = rt::Value::object({{"code", clean.empty() ? code : clean}, {"password", password}});
    post(
        http_, base_ + "/v1/transfer/claim", body,
        [done](const rt::HttpResponse& r) {
            if (r.status != 200) return done(failureFrom(r));
            auto save = base64Decode(parsed(r.body).get("save").asString());
            // Empty text decodes to an empty vector, not to nullopt, so emptiness needs its own
            // test.
            if (!save || save->empty()) return done(failureFrom({r.status, "", r.url}));
            done(std::move(*save));
        },
        [done] { done(unreachable()); });
}

}  // namespace urno::transfer

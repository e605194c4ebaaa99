/*
 * Issues a transfer code for an uploaded save and hands the save back once to whoever gives that
 * code and its password. Both requests are checked from the cheap tests to the costly password
 * hash, and storage failures become 503 answers. The service keeps only its configuration; the
 * transfers live in the store passed to each call. A claim reads the row, verifies the password,
 * then lets a single conditional statement decide, because another worker may have changed the row
 * meanwhile.
 */
#include "tools/transfer/TransferService.h"

#include <sodium.h>

#include <nlohmann/json.hpp>

#include "runtime/value/Amf3.h"
#include "store/SaveKeyTable.h"
#include "transfer/Base64.h"
#include "transfer/TransferClient.h"

namespace transfer {

namespace {

using json = nlohmann::ordered_json;

// 31 characters, without 0, 1, I, L and O.
constexpr std::string_view kAlphabet = "23456789ABCDEFGHJKMNPQRSTUVWXYZ";

// The text for "locked" names 10 tries, the default of maxFailures; it does not follow a changed
// setting. A word not listed gets the general refusal at the end.
std::string_view messageFor(std::string_view word) {
    if (word == "bad_request") return "入力に誤りがあります。";
    if (word == "wrong_password") return "パスワードがちがいます。";
    if (word == "unknown_code") return "このコードは見つかりません。";
    if (word == "expired") return "このコードは有効期限が切れています。";
    if (word == "locked") return "パスワードを10回まちがえたため、このコードは使えません。";
    if (word == "too_large") return "データが大きすぎます。";
    if (word == "bad_save") return "このデータは引き継ぎできません。";
    if (word == "rate_limited") return "しばらく待ってからためしてください。";
    if (word == "unavailable") return "いまは引き継ぎができません。しばらくしてからためしてください。";
    return "このリクエストは受け付けられません。";
}

// The object's string member, or nothing.
const std::string* member(const json& j, const char* name) {
    auto it = j.find(name);
    // The pointer leads into j, so it is good only while that document lives unchanged.
    return it != j.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
}

// Counts bytes and takes ASCII digits only: four full-width digits are 12 bytes in UTF-8 and are
// refused.
bool validPassword(const std::string& p) {
    return p.size() == 4 && std::all_of(p.begin(), p.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string newCode() {
    std::string code(12, ' ');
    // randombytes_uniform draws 0 to 30 without the bias a plain remainder would bring, so all
    // characters are equally likely.
    for (char& c : code) c = kAlphabet[randombytes_uniform(static_cast<uint32_t>(kAlphabet.size()))];
    return code;
}

}  // namespace

TransferService::TransferService(ServiceConfig config) : config_(std::move(config)) {
    // Defaults are settled once here, so the calls below can use the costs and the clock without
    // testing them.
    if (!config_.hashOps) config_.hashOps = crypto_pwhash_OPSLIMIT_INTERACTIVE;
    if (!config_.hashMemory) config_.hashMemory = crypto_pwhash_MEMLIMIT_INTERACTIVE;
    if (!config_.now) config_.now = [] { return static_cast<int64_t>(time(nullptr)); };
}

Response TransferService::error(int status, std::string_view word, std::string_view why) {
    json j = {{"error", word}, {"message", messageFor(word)}};
    // The detail is added only when there is a reason to give: error(404, "unknown_code") carries
    // just error and message.
    if (!why.empty()) j["detail"] = why;
    return {status, j.dump(), 0};
}

std::string TransferService::checkSave(const std::vector<uint8_t>& amf3) {
    if (amf3.empty()) return "the save is empty";
    rt::amf3::DecodeResult d = rt::amf3::decode(amf3, rt::amf3::Limits{});
    if (!d.ok()) return "the save does not decode: " + d.error.message;
    // The decoder can succeed before the end of the input, so bytes left over are refused here.
    if (d.consumed != amf3.size()) return "bytes after the saved tree";
    if (!d.value.isObject()) return "the save is not an object";
    if (auto why = SaveKeyTable::check(SaveKeyTable::GAME_STORE, d.value)) return *why;
    return {};
}

Response TransferService::issue(std::string_view body, TransferStore& store) const {
    try {
        return issueChecked(body, store);
    } catch (const StoreError&) {
        return error(503, "unavailable");
    }
}

Response TransferService::claim(std::string_view body, TransferStore& store) const {
    try {
        return claimChecked(body, store);
    } catch (const StoreError&) {
        return error(503, "unavailable");
    }
}

Response TransferService::issueChecked(std::string_view body, TransferStore& store) const {
    // With exceptions off, bad JSON comes back as a discarded value, which the next line turns
    // into a 400.
    json j = json::parse(body, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return error(400, "bad_request", "the body is not a JSON object");
    const std::string* password = member(j, "password");
    const std::string* save64 = member(j, "save");
    if (!password || !save64) return error(400, "bad_request", "password and save are needed, as strings");
    if (!validPassword(*password)) return error(400, "bad_request", "the password is 4 digits");
    auto save = urno::transfer::base64Decode(*save64);
    if (!save) return error(400, "bad_request", "save is not base64");
    if (std::string why = checkSave(*save); !why.empty()) return error(422, "bad_save", why);

    char hash[crypto_pwhash_STRBYTES];
    // The string written holds the salt and the cost along with the hash, so a claim can verify it
    // even after the configured cost has changed.
    if (crypto_pwhash_str(hash, password->data(), password->size(), config_.hashOps, config_.hashMemory) != 0)
        return error(503, "unavailable", "out of memory");
    int64_t now = config_.now();
    // With the default lifetime of 604800 seconds, a transfer made at 1000 expires at 605800.
    int64_t expires = now + config_.lifetimeSeconds;
    // 31^12 codes: a draw that is taken already is all but impossible, but
    // costs only another draw.
    for (int tries = 0; tries < 8; ++tries) {
        std::string code = newCode();
        // The insert itself tests whether the code is free. Looking it up first would leave a gap
        // for another worker to take it.
        if (store.insert(code, hash, *save, now, expires)) {
            // Expired transfers are kept a day, so that a late player learns
            // the code ran out rather than that it never was.
            store.purge(now - 24 * 3600);
            return {201, json{{"code", code}, {"expires_at", expires}}.dump(), 0};
        }
    }
    return error(503, "unavailable", "no free code");
}

Response TransferService::claimChecked(std::string_view body, TransferStore& store) const {
    json j = json::parse(body, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return error(400, "bad_request", "the body is not a JSON object");
    const std::string* typed = member(j, "code");
    const std::string* password = member(j, "password");
    if (!typed || !password) return error(400, "bad_request", "code and password are needed, as strings");
    std::string code = urno::transfer::normaliseCode(*typed);
    if (code.empty()) return error(400, "bad_request", "the code is 12 characters of its alphabet");
    if (!validPassword(*password)) return error(400, "bad_request", "the password is 4 digits");

    int64_t now = config_.now();
    // This first look answers missing, expired and locked codes without paying for a hash; it
    // reserves nothing.
    std::optional<StoredTransfer> t = store.find(code);
    if (!t) return error(404, "unknown_code");
    // Agrees with take, which needs expires_at > now: at the very second of expiry both refuse.
    if (t->expiresAt <= now) return error(410, "expired");
    if (t->failures >= config_.maxFailures) return error(423, "locked");

    // The slow part runs outside any transaction; what it decided is applied
    // by one statement that checks the row again.
    bool right = crypto_pwhash_str_verify(t->passwordHash.c_str(), password->data(), password->size()) == 0;
    if (right) {
        // An empty result means the row went or filled its failures during the hashing, so control
        // falls through to the second look.
        if (auto save = store.take(code, config_.maxFailures, now))
            return {200, json{{"save", urno::transfer::base64Encode(*save)}}.dump(), 0};
    } else if (auto failures = store.countFailure(code, config_.maxFailures)) {
        Response r = error(401, "wrong_password");
        json e = json::parse(r.body);
        // The count already includes this try: with 10 allowed, the third wrong password leaves 7
        // and the tenth leaves 0, after which the code answers as locked.
        e["tries_left"] = config_.maxFailures - *failures;
        r.body = e.dump();
        return r;
    }
    // Someone else's claim or wrong password got there first.
    t = store.find(code);
    if (!t) return error(404, "unknown_code");
    if (t->expiresAt <= now) return error(410, "expired");
    // The row is still there and in date, so what stopped the statement above was a full failure
    // count.
    return error(423, "locked");
}

}  // namespace transfer

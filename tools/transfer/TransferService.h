#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "tools/transfer/TransferStore.h"

namespace transfer {

struct ServiceConfig {
    int64_t lifetimeSeconds = 7 * 24 * 3600;
    int maxFailures = 10;
    // crypto_pwhash's cost (Argon2id); 0 takes libsodium's interactive
    // level. Lower only for the fuzzer, whose inputs would spend their time
    // hashing.
    unsigned long long hashOps = 0;
    size_t hashMemory = 0;
    // Unix seconds now; the tests move a clock of their own.
    std::function<int64_t()> now;
};

struct Response {
    int status = 200;
    std::string body;    // JSON
    int retryAfter = 0;  // seconds, for 429
};

// The two endpoints, on the JSON bodies; the HTTP layer around them routes,
// caps and rate-limits.
class TransferService {
public:
    explicit TransferService(ServiceConfig config);
    // POST /v1/transfer {"password","save"}
    Response issue(std::string_view body, TransferStore& store) const;
    // POST /v1/transfer/claim {"code","password"}
    Response claim(std::string_view body, TransferStore& store) const;

    // An error answer: {"error": word, "message": the player's text}.
    static Response error(int status, std::string_view word, std::string_view why = {});
    // Why a save's bytes are refused ("" when it is accepted): they must be
    // one AMF 3 object within the store's limits whose keys hold what the
    // game writes there.
    static std::string checkSave(const std::vector<uint8_t>& amf3);

private:
    Response issueChecked(std::string_view body, TransferStore& store) const;
    Response claimChecked(std::string_view body, TransferStore& store) const;
    ServiceConfig config_;
};

}  // namespace transfer

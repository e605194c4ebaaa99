// Fuzz target for the transfer service's requests: the bytes are one HTTP
// request as a client sends it, read by the server's parser and, when whole,
// answered by the claim (or issue) endpoint over an SQLite store in memory
// that holds a live transfer (ABCDEFGHJKMN, password 1234) and an expired one
// (EXPDEXPDEXPD). Every answer must be one JSON object with a word.
#include <sodium.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include <nlohmann/json.hpp>

#include "tools/transfer/HttpRequest.h"
#include "tools/transfer/TransferService.h"

namespace {

constexpr int64_t kNow = 1800000000;

struct World {
    std::unique_ptr<transfer::TransferStore> store = transfer::openSqlite(":memory:");
    transfer::TransferService service{
        {7 * 24 * 3600, 10, crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN, [] { return kNow; }}};
    char hash[crypto_pwhash_STRBYTES] = {};
    World() {
        if (sodium_init() < 0 ||
            crypto_pwhash_str(hash, "1234", 4, crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN) != 0)
            std::abort();
    }
    // The same two rows before every input, so each one meets the same store.
    void reset() {
        store->purge(INT64_MAX);
        std::vector<uint8_t> save = {0x0a, 0x0b, 0x01, 0x01};
        store->insert("ABCDEFGHJKMN", hash, save, kNow - 10, kNow + 100);
        store->insert("EXPDEXPDEXPD", hash, save, kNow - 1000, kNow - 1);
    }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World world;
    world.reset();
    std::string_view in(reinterpret_cast<const char*>(data), size);
    transfer::Parse p = transfer::parseRequest(in, 65536);
    // The endpoint also gets what follows the headers when the parser would
    // wait for more (a mutation rarely keeps Content-Length right).
    std::string_view body = p.state == transfer::Parse::State::Done         ? std::string_view(p.request.body)
                            : in.find("\r\n\r\n") != std::string_view::npos ? in.substr(in.find("\r\n\r\n") + 4)
                                                                            : std::string_view();
    std::string_view path = p.request.path.empty() ? in.substr(0, std::min<size_t>(in.size(), 40)) : p.request.path;
    transfer::Response r;
    if (path.find("/v1/transfer/claim") != std::string_view::npos)
        r = world.service.claim(body, *world.store);
    else if (path.find("/v1/transfer") != std::string_view::npos)
        r = world.service.issue(body, *world.store);
    else
        return 0;
    auto j = nlohmann::json::parse(r.body, nullptr, false);
    bool ok = j.is_object() && (r.status == 200 || r.status == 201 || (j.contains("error") && j.contains("message")));
    if (!ok) std::abort();
    return 0;
}

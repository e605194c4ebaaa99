/*
 * Runs HTTP and HTTPS requests through libcurl's multi interface. start() sets up an easy handle
 * and adds it to the shared multi handle; the transfers then advance when poll() is called, with
 * onData() gathering each body as it arrives. poll() also hands out what has ended, matching a
 * finished handle to its Transfer by the caller's id, which travels inside the handle. A request
 * that could not be started waits in a list of its own, so its failure reaches the caller through
 * poll() as well.
 */
#include <curl/curl.h>

#include <algorithm>
#include <map>

#include "runtime/net/Http.h"

namespace rt {

namespace {

// One transfer: its easy handle, the body so far and its limit.
struct Transfer {
    CURL* easy = nullptr;
    std::string body;
    size_t maxBody = 0;
    // Set by onData() when it stops a transfer, so poll() can tell the size limit from other write
    // errors.
    bool tooLarge = false;
    // curl writes here while the handle lives, so the Transfer must stay at one address; the map
    // holds it by pointer for that reason.
    char errorBuf[CURL_ERROR_SIZE] = {};
    std::string sent;  // a POST's body, alive while curl reads it
    curl_slist* headers = nullptr;
};

// curl takes a return value other than the size it offered as a failure. With maxBody 100 and 90
// bytes held, a chunk of 10 is kept; one of 11 ends the transfer and none of it is appended.
size_t onData(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    if (t->body.size() + n > t->maxBody) {
        t->tooLarge = true;
        return 0;  // curl aborts the transfer with a write error
    }
    t->body.append(data, n);
    return n;
}

class CurlTransport : public HttpTransport {
public:
    CurlTransport() {
        // libcurl asks for its global set-up once per process.
        static bool once = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
        (void)once;
        // May be null; start() tests for it and reports the request as failed.
        multi_ = curl_multi_init();
    }
    ~CurlTransport() override {
        // Each easy handle has to leave the multi handle before that is cleaned up.
        for (auto& [id, t] : transfers_) drop(*t);
        if (multi_) curl_multi_cleanup(multi_);
    }

    // The id must not belong to a running transfer: the map holds one entry per id.
    void start(uint64_t id, const std::string& fullUrl, const HttpRequest& req) override {
        auto t = std::make_unique<Transfer>();
        t->maxBody = req.maxBodyBytes;
        t->easy = curl_easy_init();
        if (!t->easy || !multi_) {
            early_.push_back({id, false, 0, {}, fullUrl, "cannot start the request"});
            if (t->easy) curl_easy_cleanup(t->easy);
            return;
        }
        CURL* e = t->easy;
        // curl reads a timeout of 0 as no limit, so the floor is 1 ms: 0 becomes 1, and anything
        // above ten minutes becomes 600000.
        long limit = static_cast<long>(std::clamp(req.timeoutMs, 1.0, 600000.0));
        curl_easy_setopt(e, CURLOPT_URL, fullUrl.c_str());
        if (req.post) {
            t->sent = req.body;
            curl_easy_setopt(e, CURLOPT_POST, 1L);
            // POSTFIELDS keeps the pointer and copies nothing, which is why the body was first
            // copied into the Transfer.
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->sent.data());
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->sent.size()));
            std::string type = "Content-Type: " +
                               (req.contentType.empty() ? std::string("application/octet-stream") : req.contentType);
            t->headers = curl_slist_append(t->headers, type.c_str());
            // No "Expect: 100-continue" pause before the body.
            t->headers = curl_slist_append(t->headers, "Expect:");
            curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
        } else {
            curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
        }
        // Only the web: a redirect to file:, ftp: or the like is refused.
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, limit);
        // Connecting gets at most ten seconds of the whole limit: 30000 gives 10000, while 3000
        // stays 3000.
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, std::min(limit, 10000L));
        // Keeps curl from using signals for its timeouts, which would disturb a program with
        // several threads.
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(e, CURLOPT_USERAGENT, "urno/2.1.0");
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &onData);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuf);
        // The id itself is stored in the pointer-sized slot; nothing is pointed to.
        curl_easy_setopt(e, CURLOPT_PRIVATE, reinterpret_cast<char*>(static_cast<uintptr_t>(id)));
        if (curl_multi_add_handle(multi_, e) != CURLM_OK) {
            // Released by hand, since drop() would first remove the handle from a multi handle it
            // never joined.
            curl_easy_cleanup(e);
            curl_slist_free_all(t->headers);
            early_.push_back({id, false, 0, {}, fullUrl, "cannot start the request"});
            return;
        }
        // Moving the unique_ptr leaves the Transfer in place, so the pointers given to curl stay
        // good.
        transfers_.emplace(id, std::move(t));
    }

    // Looks in both places an id can wait. A cancelled request gives no result at all.
    void cancel(uint64_t id) override {
        auto it = transfers_.find(id);
        if (it != transfers_.end()) {
            drop(*it->second);
            transfers_.erase(it);
        }
        early_.erase(std::remove_if(early_.begin(), early_.end(), [&](const Result& r) { return r.id == id; }),
                     early_.end());
    }

    void poll(std::vector<Result>& finished) override {
        for (auto& r : early_) finished.push_back(std::move(r));
        early_.clear();
        // Also covers a null multi_, because start() adds no transfer without one.
        if (transfers_.empty()) return;
        int running = 0;
        // Does what can be done now and returns without waiting for the network.
        curl_multi_perform(multi_, &running);
        int left = 0;
        while (CURLMsg* m = curl_multi_info_read(multi_, &left)) {
            if (m->msg != CURLMSG_DONE) continue;
            char* priv = nullptr;
            curl_easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, &priv);
            uint64_t id = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(priv));
            auto it = transfers_.find(id);
            if (it == transfers_.end()) continue;
            Transfer& t = *it->second;
            Result r;
            r.id = id;
            long status = 0;
            curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
            char* eff = nullptr;
            curl_easy_getinfo(t.easy, CURLINFO_EFFECTIVE_URL, &eff);
            // The string belongs to the easy handle, so it is copied before drop() frees it.
            if (eff) r.url = eff;
            // Read before drop(): removing the handle makes the message m invalid.
            CURLcode code = m->data.result;
            if (code == CURLE_OK) {
                // The exchange completed, whatever the server said: a 404 arrives here too, with
                // its status and body.
                r.transferred = true;
                r.status = static_cast<int>(status);
                r.body = std::move(t.body);
            } else if (t.tooLarge) {
                r.error = "the answer is too large";
            } else {
                r.error = t.errorBuf[0] ? t.errorBuf : curl_easy_strerror(code);
            }
            drop(t);
            transfers_.erase(it);
            finished.push_back(std::move(r));
        }
    }

    // Counts failed starts too, so a caller that polls while this is above zero still receives
    // them.
    size_t active() const override { return transfers_.size() + early_.size(); }

private:
    // Takes the handle out of the multi handle, then frees it, and frees the header list last
    // because the handle refers to it. The null pointer left behind makes a second call do
    // nothing.
    void drop(Transfer& t) {
        if (!t.easy) return;
        curl_multi_remove_handle(multi_, t.easy);
        curl_easy_cleanup(t.easy);
        t.easy = nullptr;
        curl_slist_free_all(t.headers);
        t.headers = nullptr;
    }

    CURLM* multi_ = nullptr;
    std::map<uint64_t, std::unique_ptr<Transfer>> transfers_;
    std::vector<Result> early_;
};

}  // namespace

std::unique_ptr<HttpTransport> makePlatformTransport() {
    return std::make_unique<CurlTransport>();
}

}  // namespace rt

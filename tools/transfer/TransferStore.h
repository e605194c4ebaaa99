#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace transfer {

// Thrown when the storage cannot answer (a lost connection, a full disk):
// the request gets 503 and the data stays as it was.
struct StoreError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct StoredTransfer {
    std::string passwordHash;
    int64_t expiresAt = 0;
    int failures = 0;
    // Until when a claim holds it for its claimer (unix seconds; 0 none).
    int64_t claimedUntil = 0;
};

// Where transfers live: one table, the same in SQLite and PostgreSQL (see
// kSchema). Every call is one statement, so each is atomic by itself: a
// claim is the UPDATE that reserves the row for its token, and of any number
// of claims at once only the one whose UPDATE found the row free gets the
// save; the confirm of that token then DELETEs it. One connection per worker
// thread; an object is used by one thread at a time.
class TransferStore {
public:
    virtual ~TransferStore() = default;
    // False when the code is taken already (the caller draws another).
    virtual bool insert(const std::string& code, const std::string& passwordHash, const std::vector<uint8_t>& save,
                        int64_t createdAt, int64_t expiresAt) = 0;
    virtual std::optional<StoredTransfer> find(const std::string& code) = 0;
    // Counts a wrong password while fewer than `limit` are counted; the new
    // count, or nothing when the row is gone or the count was full already.
    virtual std::optional<int> countFailure(const std::string& code, int limit) = 0;
    // Reserves the row for `token` until `until` and hands back its save, if
    // it is still there, unlocked (fewer than `limit` failures), not expired
    // and not reserved by another claim at `now`.
    virtual std::optional<std::vector<uint8_t>> reserve(const std::string& code, const std::string& token, int limit,
                                                        int64_t now, int64_t until) = 0;
    // Deletes the row reserved for `token` (the transfer is spent); false
    // when it is gone or another claim holds it now.
    virtual bool confirm(const std::string& code, const std::string& token) = 0;
    // Frees the row reserved for `token`, so it can be claimed again; false
    // when it is gone or another claim holds it now.
    virtual bool release(const std::string& code, const std::string& token) = 0;
    // Forgets transfers that expired before `before`.
    virtual void purge(int64_t before) = 0;
    // Rows held (tests and the bench).
    virtual int64_t count() = 0;
};

// One schema for both engines. BYTEA is PostgreSQL's byte string; in SQLite
// the name gives the column no conversion, so the bytes are kept as they came.
extern const char* const kSchema;

// A connection to the SQLite file at `path` (made with the table if missing).
std::unique_ptr<TransferStore> openSqlite(const std::string& path);
// A connection to PostgreSQL (libpq's connection string); the table is made
// if missing.
std::unique_ptr<TransferStore> openPostgres(const std::string& conninfo);

}  // namespace transfer

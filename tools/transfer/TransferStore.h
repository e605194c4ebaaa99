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
};

// Where transfers live: one table, the same in SQLite and PostgreSQL (see
// kSchema). Every call is one statement, so each is atomic by itself: a
// claim is the DELETE of its row, and of any number of claims at once only
// the one whose DELETE found the row gets the save. One connection per
// worker thread; an object is used by one thread at a time.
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
    // Deletes the row and hands back its save, if it is still there, unlocked
    // (fewer than `limit` failures) and not expired at `now`.
    virtual std::optional<std::vector<uint8_t>> take(const std::string& code, int limit, int64_t now) = 0;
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

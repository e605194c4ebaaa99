// Transfers in one SQLite file. WAL lets claims read while another writes;
// writers take turns, waiting up to the busy timeout.
#include <sqlite3.h>

#include "tools/transfer/TransferStore.h"

namespace transfer {

namespace {

// One prepared statement, finalized at the end of the scope. Values are bound first, in order,
// then step runs it, and columns are read only while step has just returned true. SQLite errors in
// binding or stepping come out as StoreError.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &st_, nullptr) != SQLITE_OK) fail();
    }
    ~Statement() { sqlite3_finalize(st_); }
    Statement& text(const std::string& s) {
        // SQLite numbers parameters such as $1 by their first appearance in the SQL, and n_ counts
        // along from 1, so the calls must follow that order. SQLITE_TRANSIENT makes SQLite copy
        // the bytes, so the argument need not outlive the call.
        check(sqlite3_bind_text(st_, ++n_, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Statement& blob(const std::vector<uint8_t>& b) {
        check(sqlite3_bind_blob(st_, ++n_, b.data(), static_cast<int>(b.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Statement& integer(int64_t v) {
        check(sqlite3_bind_int64(st_, ++n_, v));
        return *this;
    }
    // True while a row is there.
    bool step() {
        int rc = sqlite3_step(st_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        fail();
        return false;
    }
    int64_t column(int i) { return sqlite3_column_int64(st_, i); }
    std::string columnText(int i) {
        auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st_, i));
        // sqlite3_column_bytes is asked after sqlite3_column_text, so it counts the bytes of the
        // UTF-8 text just fetched. A NULL column gives an empty string.
        return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(st_, i))) : std::string();
    }
    std::vector<uint8_t> columnBlob(int i) {
        auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(st_, i));
        // SQLite returns a null pointer for a blob of zero length as well as for NULL; both become
        // an empty vector.
        return p ? std::vector<uint8_t>(p, p + sqlite3_column_bytes(st_, i)) : std::vector<uint8_t>();
    }
    int changes() const { return sqlite3_changes(db_); }

private:
    void check(int rc) {
        if (rc != SQLITE_OK) fail();
    }
    [[noreturn]] void fail() { throw StoreError(std::string("sqlite: ") + sqlite3_errmsg(db_)); }
    sqlite3* db_;
    sqlite3_stmt* st_ = nullptr;
    int n_ = 0;
};

class SqliteTransferStore : public TransferStore {
public:
    explicit SqliteTransferStore(const std::string& path) {
        // NOMUTEX drops SQLite's lock on the connection, which relies on one thread using this
        // object at a time.
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            // A failed open usually still gives a handle, which holds the message and has to be
            // closed; it is null only when there was no memory for it.
            std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw StoreError("sqlite: " + path + ": " + why);
        }
        sqlite3_busy_timeout(db_, 10000);
        exec("PRAGMA journal_mode=WAL");
        // A transfer that was answered with its code must outlive a crash
        // of the machine, not only of the server.
        exec("PRAGMA synchronous=FULL");
        exec(kSchema);
    }
    ~SqliteTransferStore() override { sqlite3_close(db_); }

    bool insert(const std::string& code, const std::string& hash, const std::vector<uint8_t>& save, int64_t createdAt,
                int64_t expiresAt) override {
        Statement s(db_,
                    "INSERT INTO transfers (code, password_hash, save, created_at, expires_at, failures) "
                    "VALUES ($1, $2, $3, $4, $5, 0) ON CONFLICT (code) DO NOTHING");
        s.text(code).text(hash).blob(save).integer(createdAt).integer(expiresAt).step();
        // An insert skipped by ON CONFLICT finishes without error and changes 0 rows. The count is
        // the connection's latest, so it is read before any other write.
        return s.changes() == 1;
    }

    std::optional<StoredTransfer> find(const std::string& code) override {
        Statement s(db_, "SELECT password_hash, expires_at, failures FROM transfers WHERE code = $1");
        s.text(code);
        if (!s.step()) return std::nullopt;
        return StoredTransfer{s.columnText(0), s.column(1), static_cast<int>(s.column(2))};
    }

    std::optional<int> countFailure(const std::string& code, int limit) override {
        Statement s(db_,
                    "UPDATE transfers SET failures = failures + 1 WHERE code = $1 AND failures < $2 "
                    "RETURNING failures");
        s.text(code).integer(limit);
        if (!s.step()) return std::nullopt;
        int n = static_cast<int>(s.column(0));
        // Runs the statement to its end, where its autocommit takes place. A commit that fails
        // then throws here; left to the destructor, the error would be dropped and the count
        // reported as stored.
        while (s.step()) {
        }
        return n;
    }

    std::optional<std::vector<uint8_t>> take(const std::string& code, int limit, int64_t now) override {
        Statement s(db_, "DELETE FROM transfers WHERE code = $1 AND failures < $2 AND expires_at > $3 RETURNING save");
        s.text(code).integer(limit).integer(now);
        if (!s.step()) return std::nullopt;
        // Copied out before the next step, which makes the column's pointer invalid. The save is
        // returned only after the loop below has seen the DELETE through, so a failed commit hands
        // out nothing.
        std::vector<uint8_t> save = s.columnBlob(0);
        while (s.step()) {
        }
        return save;
    }

    void purge(int64_t before) override {
        Statement s(db_, "DELETE FROM transfers WHERE expires_at < $1");
        s.integer(before).step();
    }

    int64_t count() override {
        Statement s(db_, "SELECT count(*) FROM transfers");
        return s.step() ? s.column(0) : 0;
    }

private:
    void exec(const char* sql) {
        char* err = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
            // The message is SQLite's allocation: copied first, then freed, as the throw leaves no
            // later chance.
            std::string why = err ? err : "error";
            sqlite3_free(err);
            throw StoreError("sqlite: " + why);
        }
    }
    sqlite3* db_ = nullptr;
};

}  // namespace

std::unique_ptr<TransferStore> openSqlite(const std::string& path) {
    return std::make_unique<SqliteTransferStore>(path);
}

}  // namespace transfer

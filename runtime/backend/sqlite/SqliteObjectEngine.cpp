// The desktop's engine under the shared-object cache: every object a row of
// one SQLite database (see SharedObjectStore for its durability and how
// damage is repaired).
#include <sqlite3.h>

#include "runtime/storage/PrivateFiles.h"
#include "runtime/storage/SharedObjectEngine.h"
#include "runtime/storage/SharedObjectStore.h"

namespace rt {

namespace {

// Damage, as opposed to a database that is busy or cannot be reached: the
// bytes are not a database, or what they hold is not ours (a statement of
// ours that fails with a generic error meets another schema).
bool isDamage(int rc) {
    rc &= 0xFF;
    return rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB || rc == SQLITE_ERROR || rc == SQLITE_MISMATCH ||
           rc == SQLITE_SCHEMA || rc == SQLITE_FORMAT;
}

constexpr const char* kTableSql =
    "CREATE TABLE shared_object("
    " name TEXT PRIMARY KEY NOT NULL, data BLOB NOT NULL, mtime REAL NOT NULL) WITHOUT ROWID";

// The database and the files SQLite keeps beside it.
constexpr const char* kSideSuffixes[] = {"", "-wal", "-shm", "-journal"};

// Whether each of them is a regular file or absent: SQLite would follow a
// link, wait forever on a FIFO and fail on a folder at every start.
bool filesAreRegular(const std::filesystem::path& db) {
    for (const char* suffix : kSideSuffixes) {
        std::filesystem::path p = db;
        p += suffix;
        std::error_code ec;
        auto t = std::filesystem::symlink_status(p, ec).type();
        if (t != std::filesystem::file_type::not_found && t != std::filesystem::file_type::regular) return false;
    }
    return true;
}

}  // namespace

class SqliteObjectEngine : public SharedObjectEngine {
public:
    SqliteObjectEngine(PrivateFiles& files, std::filesystem::path path, bool readOnly)
        : files_(files), path_(std::move(path)), readOnly_(readOnly) {}
    ~SqliteObjectEngine() override { closeDatabase(); }

    std::optional<Stored> read(const std::string& name) override;
    bool damaged(const std::string&) override { return true; }  // the row stays
    SharedObject::FlushStatus write(const std::string& name, std::span<const uint8_t> bytes, double mtime) override;
    void erase(const std::string& name) override;
    void compact() override;
    void setQuotaBytes(int64_t bytes) override;
    void setBusyTimeoutMs(int ms) override;
    void setSynchronousFull(bool full) override;

private:
    enum class Open { Ok, Damaged, Failed };
    Open openDatabase(std::string& why);  // why says what failed
    void closeDatabase();
    bool ensureOpen();
    void quarantine();

    PrivateFiles& files_;
    std::filesystem::path path_;
    bool readOnly_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    int64_t quotaBytes_ = 64ll << 20;
    int busyTimeoutMs_ = 50;
    bool synchronousFull_ = true;
    bool lastOutOfMemory_ = false;  // the last failure to open was a shortage of memory
};

std::unique_ptr<SharedObjectEngine> SharedObjectEngine::open(PrivateFiles& files, const std::filesystem::path& path,
                                                             bool readOnly) {
    return std::make_unique<SqliteObjectEngine>(files, path, readOnly);
}

void SqliteObjectEngine::closeDatabase() {
    sqlite3_finalize(select_);
    sqlite3_finalize(upsert_);
    sqlite3_finalize(delete_);
    select_ = upsert_ = delete_ = nullptr;
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

void SqliteObjectEngine::quarantine() {
    closeDatabase();
    // The side files go aside with the database: a journal is part of it,
    // and a link or a folder there would spoil the fresh one too.
    for (const char* suffix : kSideSuffixes) {
        std::filesystem::path p = path_, aside = path_;
        p += suffix;
        aside += std::string(suffix) + ".corrupt";
        std::error_code ec;
        if (std::filesystem::symlink_status(p, ec).type() == std::filesystem::file_type::not_found) continue;
        std::filesystem::remove_all(aside, ec);
        std::filesystem::rename(p, aside, ec);
        if (ec) std::filesystem::remove_all(p, ec);
    }
    if (lostEverything) lostEverything();
}

SqliteObjectEngine::Open SqliteObjectEngine::openDatabase(std::string& why) {
    if (!readOnly_) files_.ensureFolder();
    if (!filesAreRegular(path_)) {
        why = "something other than a file stands at the database's name or beside it";
        return Open::Damaged;
    }
    int flags = readOnly_ ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    int rc = sqlite3_open_v2(path_.c_str(), &db_, flags | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW, nullptr);
    auto failed = [&](int code) {
        int err = db_ ? sqlite3_extended_errcode(db_) : code;
        lastOutOfMemory_ = (err & 0xFF) == SQLITE_NOMEM;
        why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
        return isDamage(err) ? Open::Damaged : Open::Failed;
    };
    if (rc != SQLITE_OK) {
        // Opening itself fails with a generic error only for want of access.
        Open o = failed(rc);
        return (rc & 0xFF) == SQLITE_ERROR ? Open::Failed : o;
    }
    sqlite3_busy_timeout(db_, busyTimeoutMs_);
    if (!readOnly_) {
        // The log is checkpointed every 32 pages and cut back to 64 KB when
        // it is reset, instead of keeping the largest size it ever reached
        // (4 MB at the default interval, for a save of under 1 KB).
        const std::string setup =
            std::string("PRAGMA journal_mode=WAL;PRAGMA journal_size_limit=65536;PRAGMA wal_autocheckpoint=32;") +
            "CREATE TABLE IF NOT EXISTS" + (kTableSql + std::string_view("CREATE TABLE").size()) + ";";
        rc = sqlite3_exec(db_, setup.c_str(), nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return failed(rc);
    }
    // The table must be the one we create, to the letter: a flipped bit in
    // the schema renames a column or a type, and the store would then fail
    // at every start instead of starting afresh.
    sqlite3_stmt* st = nullptr;
    rc = sqlite3_prepare_v2(db_, "SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = 'shared_object'", -1,
                            &st, nullptr);
    if (rc != SQLITE_OK) return failed(rc);
    rc = sqlite3_step(st);
    bool ours = rc == SQLITE_ROW && sqlite3_column_text(st, 0) &&
                std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) == kTableSql;
    bool missing = rc == SQLITE_DONE;
    int err = sqlite3_extended_errcode(db_);
    sqlite3_finalize(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return failed(err);
    if (!ours && !(missing && readOnly_)) {
        why = "the database does not hold our table";
        return Open::Damaged;
    }
    if (!readOnly_) {
        setQuotaBytes(quotaBytes_);
        setSynchronousFull(synchronousFull_);
    }
    if (missing) return Open::Ok;  // read-only on a database without the table: nothing stored
    rc = sqlite3_prepare_v3(db_, "SELECT data, mtime FROM shared_object WHERE name = ?1", -1, SQLITE_PREPARE_PERSISTENT,
                            &select_, nullptr);
    if (rc == SQLITE_OK && !readOnly_)
        rc = sqlite3_prepare_v3(db_,
                                "INSERT INTO shared_object(name, data, mtime) VALUES(?1, ?2, ?3)"
                                " ON CONFLICT(name) DO UPDATE SET data = excluded.data, mtime = excluded.mtime",
                                -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr);
    if (rc == SQLITE_OK && !readOnly_)
        rc = sqlite3_prepare_v3(db_, "DELETE FROM shared_object WHERE name = ?1", -1, SQLITE_PREPARE_PERSISTENT,
                                &delete_, nullptr);
    if (rc != SQLITE_OK) return failed(rc);
    return Open::Ok;
}

bool SqliteObjectEngine::ensureOpen() {
    if (db_) return true;
    std::string why;
    Open o = openDatabase(why);
    if (o == Open::Ok) return true;
    if (o == Open::Damaged && !readOnly_) {
        quarantine();
        if (openDatabase(why) == Open::Ok) return true;
    }
    closeDatabase();
    return false;
}

std::optional<SharedObjectEngine::Stored> SqliteObjectEngine::read(const std::string& name) {
    std::error_code ec;
    if (readOnly_ && !std::filesystem::exists(path_, ec)) return std::nullopt;  // nothing was ever stored here
    for (int attempt = 0;; ++attempt) {
        if (!ensureOpen()) throw SharedObjectError("cannot open " + path_.string(), lastOutOfMemory_);
        if (!select_) return std::nullopt;  // read-only, and the database has no table
        sqlite3_bind_text(select_, 1, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
        int rc = sqlite3_step(select_);
        if (rc == SQLITE_ROW) {
            const auto* blob = static_cast<const uint8_t*>(sqlite3_column_blob(select_, 0));
            size_t len = static_cast<size_t>(sqlite3_column_bytes(select_, 0));
            Stored out{std::vector<uint8_t>(blob, blob + len), sqlite3_column_double(select_, 1)};
            sqlite3_reset(select_);
            return out;
        }
        int err = sqlite3_extended_errcode(db_);
        std::string msg = sqlite3_errmsg(db_);
        sqlite3_reset(select_);
        if (rc == SQLITE_DONE) return std::nullopt;
        if (isDamage(err) && attempt == 0 && !readOnly_) {
            quarantine();
            continue;
        }
        throw SharedObjectError("cannot read shared object " + name + ": " + msg, (err & 0xFF) == SQLITE_NOMEM);
    }
}

void SqliteObjectEngine::setQuotaBytes(int64_t bytes) {
    quotaBytes_ = bytes;
    if (!db_) return;
    int64_t pageSize = 4096;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "PRAGMA page_size", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        pageSize = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    // max_page_count cannot go below the pages in use; SQLite keeps the larger.
    int64_t pages = bytes > 0 ? std::max<int64_t>(1, bytes / pageSize) : 1073741823;
    std::string sql = "PRAGMA max_page_count=" + std::to_string(pages);
    sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
}

void SqliteObjectEngine::setSynchronousFull(bool full) {
    synchronousFull_ = full;
    if (db_)
        sqlite3_exec(db_, full ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
}

void SqliteObjectEngine::setBusyTimeoutMs(int ms) {
    busyTimeoutMs_ = ms;
    if (db_) sqlite3_busy_timeout(db_, ms);
}

SharedObject::FlushStatus SqliteObjectEngine::write(const std::string& name, std::span<const uint8_t> bytes,
                                                    double mtime) {
    if (readOnly_) return SharedObject::FlushStatus::Error;
    for (int attempt = 0;; ++attempt) {
        if (!ensureOpen()) return SharedObject::FlushStatus::Error;
        sqlite3_bind_text(upsert_, 1, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
        sqlite3_bind_blob(upsert_, 2, bytes.data(), static_cast<int>(bytes.size()), SQLITE_STATIC);
        sqlite3_bind_double(upsert_, 3, mtime);
        int rc = sqlite3_step(upsert_);
        int err = sqlite3_extended_errcode(db_);
        sqlite3_reset(upsert_);
        if (rc == SQLITE_DONE) return SharedObject::FlushStatus::Flushed;
        switch (err & 0xFF) {
            case SQLITE_BUSY:
            case SQLITE_LOCKED:
            case SQLITE_FULL:
                return SharedObject::FlushStatus::Pending;
            default:
                break;
        }
        if (isDamage(err) && attempt == 0) {
            quarantine();
            continue;
        }
        return SharedObject::FlushStatus::Error;
    }
}

void SqliteObjectEngine::compact() {
    // A reader that holds the log (the save tool) makes the checkpoint give
    // up after the busy timeout; the next one catches up.
    if (db_ && !readOnly_) sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
}

void SqliteObjectEngine::erase(const std::string& name) {
    if (readOnly_ || !ensureOpen()) return;
    sqlite3_bind_text(delete_, 1, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
    int rc = sqlite3_step(delete_);
    int err = sqlite3_extended_errcode(db_);
    sqlite3_reset(delete_);
    if (rc != SQLITE_DONE && isDamage(err)) quarantine();
}

}  // namespace rt

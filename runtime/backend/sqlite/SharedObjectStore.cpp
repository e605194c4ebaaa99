/*
 * Keeps shared objects as AMF3 blobs, one row per name, in a single SQLite database that is opened
 * on first need. getLocal() reads a row once and then hands out the same object from a cache,
 * while write() and erase() carry changes back to the row. All three go through ensureOpen(),
 * which prepares the statements they share. When SQLite reports damage, the file is set aside and
 * an empty database takes its place; objects already in memory keep their data.
 */
#include "runtime/storage/SharedObjectStore.h"

#include <sqlite3.h>
#include <chrono>

#include "runtime/storage/PrivateFiles.h"
#include "runtime/value/Amf3.h"

namespace rt {

namespace {

std::unique_ptr<SharedObjectStore>& current() {
    static std::unique_ptr<SharedObjectStore> store;
    return store;
}

bool damaged(int rc) {
    // Extended codes carry the primary code in the low byte: 267 (SQLITE_CORRUPT_VTAB) & 0xFF is
    // 11, SQLITE_CORRUPT.
    rc &= 0xFF;
    return rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB;
}

double nowMs() {
    using namespace std::chrono;
    return static_cast<double>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

}  // namespace

SharedObjectStore& SharedObjectStore::instance() {
    auto& s = current();
    std::filesystem::path want = PrivateFiles::folder() / kFileName;
    // A changed folder replaces the store, so a reference from an earlier call must not be kept
    // across such a change or a reset().
    if (!s || s->path_ != want) s.reset(new SharedObjectStore(want));
    return *s;
}

void SharedObjectStore::reset() {
    current().reset();
}

SharedObjectStore::SharedObjectStore(std::filesystem::path path) : path_(std::move(path)) {}

SharedObjectStore::~SharedObjectStore() {
    closeDatabase();
}

void SharedObjectStore::closeDatabase() {
    sqlite3_finalize(select_);
    sqlite3_finalize(upsert_);
    sqlite3_finalize(delete_);
    select_ = upsert_ = delete_ = nullptr;
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

void SharedObjectStore::quarantine() {
    // The connection and its statements must go first, or they would stay tied to the file being
    // moved.
    closeDatabase();
    std::error_code ec;
    std::filesystem::path aside = path_;
    aside += ".corrupt";
    // Either way the name has to become free, because openDatabase() creates the fresh database
    // there; keeping the damaged copy is only the preferred outcome.
    std::filesystem::rename(path_, aside, ec);
    if (ec) std::filesystem::remove(path_, ec);
    // A log left behind belongs to the old database and must not be met by the new one.
    for (const char* suffix : {"-wal", "-shm"}) {
        std::filesystem::path p = path_;
        p += suffix;
        std::filesystem::remove(p, ec);
    }
    // The new database holds none of the rows, so no cached object counts as stored any more; a
    // later write() can put its data back.
    for (auto& [name, so] : objects_) so->storedAt_.reset();
}

bool SharedObjectStore::openDatabase(std::string& why) {
    PrivateFiles::ensureFolder();
    // NOMUTEX leaves the connection without a lock of its own, so two threads must not use it at
    // once.
    int rc =
        sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // SQLite usually supplies a handle even when opening fails. It is left in db_ so that
    // ensureOpen() can read the error code from it before closing it.
    auto failed = [&](int code) {
        why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
        return false;
    };
    if (rc != SQLITE_OK) return failed(rc);
    sqlite3_busy_timeout(db_, busyTimeoutMs_);
    const std::string setup =
        "PRAGMA journal_mode=WAL;"
        "CREATE TABLE IF NOT EXISTS shared_object("
        " name TEXT PRIMARY KEY NOT NULL, data BLOB NOT NULL, mtime REAL NOT NULL) WITHOUT ROWID;";
    rc = sqlite3_exec(db_, setup.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return failed(rc);
    // Both settings belong to the connection and not to the file, so each opening applies the
    // remembered values again.
    setQuotaBytes(quotaBytes_);
    setSynchronousFull(synchronousFull_);
    rc = sqlite3_prepare_v3(db_, "SELECT data, mtime FROM shared_object WHERE name = ?1", -1, SQLITE_PREPARE_PERSISTENT,
                            &select_, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v3(db_,
                                "INSERT INTO shared_object(name, data, mtime) VALUES(?1, ?2, ?3)"
                                " ON CONFLICT(name) DO UPDATE SET data = excluded.data, mtime = excluded.mtime",
                                -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v3(db_, "DELETE FROM shared_object WHERE name = ?1", -1, SQLITE_PREPARE_PERSISTENT,
                                &delete_, nullptr);
    if (rc != SQLITE_OK) return failed(rc);
    return true;
}

bool SharedObjectStore::ensureOpen() {
    if (db_) return true;
    std::string why;
    if (openDatabase(why)) return true;
    // Only damage earns a second try, on a fresh file. Other failures, such as a missing
    // permission, leave the database where it is and are tried again at the next call.
    int rc = db_ ? sqlite3_extended_errcode(db_) : SQLITE_CANTOPEN;
    if (damaged(rc)) {
        quarantine();
        if (openDatabase(why)) return true;
    }
    closeDatabase();
    return false;
}

std::shared_ptr<SharedObject> SharedObjectStore::getLocal(const std::string& name) {
    if (auto it = objects_.find(name); it != objects_.end()) return it->second;
    std::shared_ptr<SharedObject> so(new SharedObject(this, name));
    // At most two rounds: damage in the first swaps the database and reads again, damage in the
    // second throws. The object enters the cache only after the loop, so a failed read is not
    // remembered.
    for (int attempt = 0;; ++attempt) {
        if (!ensureOpen()) throw SharedObjectError("cannot open " + path_.string());
        sqlite3_bind_text(select_, 1, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
        int rc = sqlite3_step(select_);
        if (rc == SQLITE_ROW) {
            const auto* blob = static_cast<const uint8_t*>(sqlite3_column_blob(select_, 0));
            size_t len = static_cast<size_t>(sqlite3_column_bytes(select_, 0));
            so->storedAt_ = sqlite3_column_double(select_, 1);
            // The blob belongs to the statement and is valid only until the reset, so it is
            // decoded first.
            auto r = amf3::decode(std::span(blob, len));
            // A row that is not one whole object is damage: the object reads as empty.
            if (r.ok() && r.consumed == len && r.value.isObject()) so->data_ = std::move(r.value);
            sqlite3_reset(select_);
            break;
        }
        // Code and message are taken now, before further calls on the connection can replace them.
        int err = sqlite3_extended_errcode(db_);
        std::string msg = sqlite3_errmsg(db_);
        sqlite3_reset(select_);
        // No row is not an error: the object starts empty, with storedAt_ unset.
        if (rc == SQLITE_DONE) break;
        if (damaged(err) && attempt == 0) {
            quarantine();
            continue;
        }
        throw SharedObjectError("cannot read shared object " + name + ": " + msg);
    }
    objects_.emplace(name, so);
    return so;
}

void SharedObjectStore::setQuotaBytes(int64_t bytes) {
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

void SharedObjectStore::setSynchronousFull(bool full) {
    synchronousFull_ = full;
    if (db_)
        sqlite3_exec(db_, full ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
}

void SharedObjectStore::setBusyTimeoutMs(int ms) {
    busyTimeoutMs_ = ms;
    if (db_) sqlite3_busy_timeout(db_, ms);
}

SharedObject::FlushStatus SharedObjectStore::write(SharedObject& so) {
    // Encoding happens once, before the database is touched; the bytes stay in buf_ for a second
    // round.
    buf_.clear();
    try {
        amf3::encodeTo(so.data_, buf_);
    } catch (const amf3::EncodeError&) {
        return SharedObject::FlushStatus::Error;
    }
    for (int attempt = 0;; ++attempt) {
        if (!ensureOpen()) return SharedObject::FlushStatus::Error;
        double now = nowMs();
        // SQLITE_STATIC makes no copy, so the name and buf_ must stay unchanged until the step is
        // done. Binding is repeated in each round because a quarantine replaces the statement.
        sqlite3_bind_text(upsert_, 1, so.name_.data(), static_cast<int>(so.name_.size()), SQLITE_STATIC);
        sqlite3_bind_blob(upsert_, 2, buf_.data(), static_cast<int>(buf_.size()), SQLITE_STATIC);
        sqlite3_bind_double(upsert_, 3, now);
        int rc = sqlite3_step(upsert_);
        int err = sqlite3_extended_errcode(db_);
        sqlite3_reset(upsert_);
        if (rc == SQLITE_DONE) {
            so.storedAt_ = now;
            return SharedObject::FlushStatus::Flushed;
        }
        // A lock held elsewhere or a full database may pass, so these report Pending and leave
        // storedAt_ as it was.
        switch (err & 0xFF) {
            case SQLITE_BUSY:
            case SQLITE_LOCKED:
            case SQLITE_FULL:
                return SharedObject::FlushStatus::Pending;
            default:
                break;
        }
        if (damaged(err) && attempt == 0) {
            quarantine();
            continue;
        }
        return SharedObject::FlushStatus::Error;
    }
}

void SharedObjectStore::erase(SharedObject& so) {
    // Cleared before anything can fail: the object counts as not stored even if the database
    // cannot be opened.
    so.storedAt_.reset();
    if (!ensureOpen()) return;
    sqlite3_bind_text(delete_, 1, so.name_.data(), static_cast<int>(so.name_.size()), SQLITE_STATIC);
    int rc = sqlite3_step(delete_);
    int err = sqlite3_extended_errcode(db_);
    sqlite3_reset(delete_);
    // No second try is needed, as setting the file aside removes the row with it.
    if (rc != SQLITE_DONE && damaged(err)) quarantine();
}

}  // namespace rt

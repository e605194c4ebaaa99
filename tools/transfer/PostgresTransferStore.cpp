// Transfers in PostgreSQL, for a deployment that outgrows one machine: the
// same table and statements as in SQLite. Each statement runs on its own
// (autocommit); under READ COMMITTED two DELETEs of one row take turns and
// the second finds nothing, so one claim wins.
#include <libpq-fe.h>

#include "tools/transfer/TransferStore.h"

namespace transfer {

namespace {

// Owns one PGresult and clears it at the end of the scope, also when a throw unwinds it. libpq
// gives null when it is out of memory or cannot send; PQresultStatus reads that as a fatal error
// and PQclear accepts it, so the callers check the status before they read a row.
class Result {
public:
    explicit Result(PGresult* r) : r_(r) {}
    ~Result() { PQclear(r_); }
    // Two owners would clear the same PGresult twice.
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    PGresult* get() const { return r_; }
    int rows() const { return PQntuples(r_); }
    std::string text(int row, int col) const { return PQgetvalue(r_, row, col); }
    // Parses text, so it suits results asked for in format 0, not the binary one that take asks
    // for. A NULL would read as "" and make stoll throw; the columns read this way are NOT NULL or
    // a count.
    int64_t integer(int row, int col) const { return std::stoll(PQgetvalue(r_, row, col)); }
    std::string affected() const { return PQcmdTuples(r_); }

private:
    PGresult* r_;
};

class PostgresTransferStore : public TransferStore {
public:
    explicit PostgresTransferStore(const std::string& conninfo) {
        conn_ = PQconnectdb(conninfo.c_str());
        if (PQstatus(conn_) != CONNECTION_OK) {
            // PQfinish frees the message, so it is copied first. A connection that failed still
            // has to be finished.
            std::string why = PQerrorMessage(conn_);
            PQfinish(conn_);
            throw StoreError("postgres: " + why);
        }
        // "already exists, skipping" and the like are not for the log.
        PQsetNoticeProcessor(
            conn_, [](void*, const char*) {}, nullptr);
        // Two workers making the table at once: one of them may lose the race
        // on the catalogue; the table is there either way.
        Result r(PQexec(conn_, kSchema));
        // PQexec runs both statements of kSchema as one transaction, so a failure here leaves
        // neither of them done by this connection.
        if (PQresultStatus(r.get()) != PGRES_COMMAND_OK && !tableExists()) fail(r);
    }
    ~PostgresTransferStore() override { PQfinish(conn_); }

    bool insert(const std::string& code, const std::string& hash, const std::vector<uint8_t>& save, int64_t createdAt,
                int64_t expiresAt) override {
        // The values array holds bare pointers into these strings, so they must live until
        // PQexecParams returns.
        std::string c = std::to_string(createdAt), e = std::to_string(expiresAt);
        const char* values[] = {code.c_str(), hash.c_str(), reinterpret_cast<const char*>(save.data()), c.c_str(),
                                e.c_str()};
        // Lengths count only for binary parameters. The text ones end at their NUL; the save, sent
        // in format 1, may hold zero bytes and needs its size.
        int lengths[] = {0, 0, static_cast<int>(save.size()), 0, 0};
        int formats[] = {0, 0, 1, 0, 0};
        Result r(PQexecParams(conn_,
                              "INSERT INTO transfers (code, password_hash, save, created_at, expires_at, failures) "
                              "VALUES ($1, $2, $3, $4, $5, 0) ON CONFLICT (code) DO NOTHING",
                              5, nullptr, values, lengths, formats, 0));
        if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) fail(r);
        // A code that is taken is no error to PostgreSQL: the command succeeds and reports "0"
        // rows instead of "1".
        return r.affected() == "1";
    }

    std::optional<StoredTransfer> find(const std::string& code) override {
        const char* values[] = {code.c_str()};
        Result r(PQexecParams(conn_, "SELECT password_hash, expires_at, failures FROM transfers WHERE code = $1", 1,
                              nullptr, values, nullptr, nullptr, 0));
        if (PQresultStatus(r.get()) != PGRES_TUPLES_OK) fail(r);
        if (r.rows() == 0) return std::nullopt;
        return StoredTransfer{r.text(0, 0), r.integer(0, 1), static_cast<int>(r.integer(0, 2))};
    }

    std::optional<int> countFailure(const std::string& code, int limit) override {
        std::string l = std::to_string(limit);
        const char* values[] = {code.c_str(), l.c_str()};
        // The check and the increment are one statement, so parallel wrong passwords cannot pass
        // the limit. With a limit of 10 and 9 counted, the first gets 10 back; the second waits
        // for the row, finds 10 < 10 false and gets no row.
        Result r(PQexecParams(conn_,
                              "UPDATE transfers SET failures = failures + 1 WHERE code = $1 AND failures < $2 "
                              "RETURNING failures",
                              2, nullptr, values, nullptr, nullptr, 0));
        // RETURNING makes this a query result, so even an update that matched nothing is
        // PGRES_TUPLES_OK, with no rows.
        if (PQresultStatus(r.get()) != PGRES_TUPLES_OK) fail(r);
        if (r.rows() == 0) return std::nullopt;
        return static_cast<int>(r.integer(0, 0));
    }

    std::optional<std::vector<uint8_t>> take(const std::string& code, int limit, int64_t now) override {
        std::string l = std::to_string(limit), n = std::to_string(now);
        const char* values[] = {code.c_str(), l.c_str(), n.c_str()};
        // The save comes back as its bytes (binary result format).
        Result r(PQexecParams(conn_,
                              "DELETE FROM transfers WHERE code = $1 AND failures < $2 AND expires_at > $3 "
                              "RETURNING save",
                              3, nullptr, values, nullptr, nullptr, 1));
        if (PQresultStatus(r.get()) != PGRES_TUPLES_OK) fail(r);
        if (r.rows() == 0) return std::nullopt;
        // The bytes belong to the result and go when r does, hence the copy. The length comes from
        // PQgetlength because a zero byte may be part of the save.
        auto* p = reinterpret_cast<const uint8_t*>(PQgetvalue(r.get(), 0, 0));
        return std::vector<uint8_t>(p, p + PQgetlength(r.get(), 0, 0));
    }

    void purge(int64_t before) override {
        std::string b = std::to_string(before);
        const char* values[] = {b.c_str()};
        Result r(PQexecParams(conn_, "DELETE FROM transfers WHERE expires_at < $1", 1, nullptr, values, nullptr,
                              nullptr, 0));
        if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) fail(r);
    }

    int64_t count() override {
        Result r(PQexec(conn_, "SELECT count(*) FROM transfers"));
        if (PQresultStatus(r.get()) != PGRES_TUPLES_OK) fail(r);
        return r.integer(0, 0);
    }

private:
    bool tableExists() {
        // LIMIT 0 reads no rows: the query succeeds with an empty result if the table is there and
        // fails if it is not.
        Result r(PQexec(conn_, "SELECT 1 FROM transfers LIMIT 0"));
        return PQresultStatus(r.get()) == PGRES_TUPLES_OK;
    }
    // Throws in every case, so code after a call can rely on a good result. The message is taken
    // before PQreset touches the connection. The failed statement is not run again; its caller
    // gets the StoreError.
    [[noreturn]] void fail(const Result& r) {
        std::string why = PQresultErrorMessage(r.get());
        // A connection that broke is made again for the next request.
        if (PQstatus(conn_) != CONNECTION_OK) PQreset(conn_);
        throw StoreError("postgres: " + why);
    }
    PGconn* conn_ = nullptr;
};

}  // namespace

std::unique_ptr<TransferStore> openPostgres(const std::string& conninfo) {
    return std::make_unique<PostgresTransferStore>(conninfo);
}

}  // namespace transfer

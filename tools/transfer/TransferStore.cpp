/*
 * Holds the SQL both stores run as they open; IF NOT EXISTS lets each new connection run it again.
 */
#include "tools/transfer/TransferStore.h"

namespace transfer {

const char* const kSchema =
    "CREATE TABLE IF NOT EXISTS transfers ("
    " code TEXT PRIMARY KEY,"
    " password_hash TEXT NOT NULL,"
    " save BYTEA NOT NULL,"
    " created_at BIGINT NOT NULL,"
    " expires_at BIGINT NOT NULL,"
    " failures INTEGER NOT NULL DEFAULT 0);"
    "CREATE INDEX IF NOT EXISTS transfers_expires ON transfers (expires_at)";

}  // namespace transfer

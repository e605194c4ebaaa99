// Fault tests: cut, zeroed and flipped primaries; a missing, corrupt, full or
// busy database; a full disk; a failing close.
#include <sqlite3.h>

#include "runtime/app/Runtime.h"
#include "store/MfoRules.h"
#include "store/MyFileObject.h"
#include "tests/store/GameTree.h"
#include "tests/store/StoreFixture.h"

using rt::Value;
using urno_test::StoreFixture;

namespace {

class StoreFaultTest : public StoreFixture {
protected:
    // The secondary holds the game at gen 1, the primary, newer, at gen 2.
    void layOutTwoCopies() {
        auto so = MyFileObject::getLocal(runtime, "urno");
        MfoRules::copyAllKeys(so->data, urno_test::gameTree(1));
        so->data.set("gen", 1);
        so->_onDeactivateFirst();
        ASSERT_TRUE(so->flush());
        so->_onActivate();
        so->data.set("gen", 2);
        ASSERT_TRUE(so->flush());
        primary = bytes("urno_prim");
        restart();
    }
    std::shared_ptr<MyFileObject> openWithPrimary(const std::vector<uint8_t>& b) {
        restart();
        writeBytes("urno_prim", b);
        return MyFileObject::getLocal(runtime, "urno");
    }
    std::vector<uint8_t> primary;
};

TEST_F(StoreFaultTest, PrimaryCutAtEveryOffset) {
    layOutTwoCopies();
    for (size_t n = 0; n < primary.size(); ++n) {
        auto so = openWithPrimary(std::vector<uint8_t>(primary.begin(), primary.begin() + static_cast<long>(n)));
        ASSERT_EQ(so->FILE_STATUS, MyFileObject::READ_SECO_ONLY) << n;
        ASSERT_EQ(so->primErrorFlg, MyFileObject::ERROR_TYPE_READ_EOF) << n;
        ASSERT_EQ(so->data.get("gen"), Value(1)) << n;
        ASSERT_EQ(MyFileObject::ALERT_FLG, 0);
    }
    // The last start rewrote the primary from the secondary.
    EXPECT_EQ(readValue("urno_prim").get("gen"), Value(1));
}

TEST_F(StoreFaultTest, ZeroFilledPrimaryIsUnreadable) {
    layOutTwoCopies();
    auto so = openWithPrimary(std::vector<uint8_t>(primary.size(), 0));
    EXPECT_EQ(so->FILE_STATUS, MyFileObject::READ_SECO_ONLY);
    EXPECT_EQ(so->primErrorFlg, MyFileObject::ERROR_TYPE_READ_DEF);  // undefined then bytes left: the mend
    EXPECT_EQ(so->data.get("gen"), Value(1));
}

TEST_F(StoreFaultTest, TrailingBytesMakeThePrimaryUnreadable) {
    layOutTwoCopies();
    auto b = primary;
    b.push_back(0x01);
    auto so = openWithPrimary(b);
    EXPECT_EQ(so->primErrorFlg, MyFileObject::ERROR_TYPE_READ_DEF);
    EXPECT_EQ(so->data.get("gen"), Value(1));
}

TEST_F(StoreFaultTest, FlippedByteAtEveryOffset) {
    layOutTwoCopies();
    int fellBack = 0, tookPrimary = 0;
    for (size_t i = 0; i < primary.size(); ++i) {
        auto b = primary;
        b[i] ^= 0xFF;
        auto so = openWithPrimary(b);
        ASSERT_TRUE(so->data.isObject());
        ASSERT_EQ(so->DENY_FLG, 0) << i;
        if (so->FILE_STATUS == MyFileObject::READ_SECO_ONLY) {
            ++fellBack;
            ASSERT_EQ(so->data.get("gen"), Value(1));
        } else {
            // AMF 3 has no checksum: a flip inside a number or a text still
            // decodes; the store takes the copy with the higher counter (and
            // a spoiled flag's name takes the old shared object in again).
            ASSERT_TRUE(so->FILE_STATUS == MyFileObject::READ_SUCCESS ||
                        so->FILE_STATUS == MyFileObject::READ_OLD_RESERVE)
                << i;
            ++tookPrimary;
        }
    }
    EXPECT_GT(fellBack, 0);
    std::printf("flipped bytes: %d of %zu starts fell back to the secondary\n", fellBack, primary.size());
}

TEST_F(StoreFaultTest, DatabaseMissing) {
    layOutTwoCopies();
    for (const char* f : {"sharedobjects.sqlite", "sharedobjects.sqlite-wal", "sharedobjects.sqlite-shm"})
        std::filesystem::remove(file(f));
    auto so = MyFileObject::getLocal(runtime, "urno");
    EXPECT_EQ(so->FILE_STATUS, MyFileObject::READ_PRIM_ONLY);
    EXPECT_EQ(so->data.get("gen"), Value(2));
    EXPECT_EQ(shared("urno_seco").get("gen"), Value(2));  // rewritten
}

TEST_F(StoreFaultTest, DatabaseCorrupt) {
    // Garbage where the database was, and a database whose pages are spoiled
    // past its header: both are moved aside and the store goes on.
    for (int variant = 0; variant < 2; ++variant) {
        restart();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        layOutTwoCopies();
        std::filesystem::remove(file("sharedobjects.sqlite-shm"));
        auto db = bytes("sharedobjects.sqlite");
        // Fold the WAL in first so the damage is in the main file.
        {
            sqlite3* h = nullptr;
            ASSERT_EQ(sqlite3_open(file("sharedobjects.sqlite").c_str(), &h), SQLITE_OK);
            sqlite3_exec(h, "PRAGMA wal_checkpoint(TRUNCATE); PRAGMA journal_mode=DELETE;", nullptr, nullptr, nullptr);
            sqlite3_close(h);
        }
        db = bytes("sharedobjects.sqlite");
        ASSERT_GT(db.size(), 4096u);
        if (variant == 0)
            db.assign(db.size(), 0x5A);
        else
            for (size_t i = 4096; i < db.size(); ++i) db[i] = static_cast<uint8_t>(i * 7);
        writeBytes("sharedobjects.sqlite", db);
        auto so = MyFileObject::getLocal(runtime, "urno");
        EXPECT_EQ(MyFileObject::LESS_MEMORY_FLG, false) << variant;
        EXPECT_EQ(so->FILE_STATUS, MyFileObject::READ_PRIM_ONLY) << variant;
        EXPECT_EQ(so->data.get("gen"), Value(2)) << variant;
        EXPECT_TRUE(exists("sharedobjects.sqlite.corrupt")) << variant;
        so->_onDeactivateFirst();
        EXPECT_TRUE(so->flush()) << variant;
        EXPECT_EQ(shared("urno_seco").get("gen"), Value(2)) << variant;
    }
}

TEST_F(StoreFaultTest, DatabaseFullAnswersPending) {
    auto so = MyFileObject::getLocal(runtime, "urno");
    auto& db = runtime.sharedObjects();
    db.setQuotaBytes(1);  // no page beyond those in use
    so->data.set("big", std::string(200000, 'x'));
    so->_onDeactivateFirst();
    EXPECT_FALSE(so->flush());
    EXPECT_EQ(so->IGNORE_FLG, 2);  // pinned to the secondary, the last target chosen by state
    db.setQuotaBytes(0);
    EXPECT_TRUE(so->flush());
    auto direct = runtime.sharedObjects().getLocal("urno_seco");
    db.setQuotaBytes(1);
    direct->data().set("bigger", std::string(400000, 'y'));
    EXPECT_EQ(direct->flush(), rt::SharedObject::FlushStatus::Pending);
}

TEST_F(StoreFaultTest, DatabaseBusyAnswersPending) {
    auto so = MyFileObject::getLocal(runtime, "urno");
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file("sharedobjects.sqlite").c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    runtime.sharedObjects().setBusyTimeoutMs(10);
    so->_onDeactivateFirst();
    EXPECT_FALSE(so->flush());
    auto direct = runtime.sharedObjects().getLocal("urno_seco");
    EXPECT_EQ(direct->flush(), rt::SharedObject::FlushStatus::Pending);
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_TRUE(so->flush());
}

// A full disk under the primary: the write fails without touching the copy
// that was there, and play goes on being saved, to the secondary.
TEST_F(StoreFaultTest, FullDiskSendsFlushesToTheSecondary) {
    auto so = MyFileObject::getLocal(runtime, "urno");
    so->data.set("money", 1.0);
    ASSERT_TRUE(so->flush());
    auto before = bytes("urno_prim");
    urno_test::FaultyIo io;
    io.failWrite = -ENOSPC;
    runtime.files().setIo(&io);
    so->data.set("money", 2.0);
    EXPECT_TRUE(so->flush());
    EXPECT_EQ(so->IGNORE_FLG, MfoRules::TARGET_SECONDARY);
    EXPECT_FALSE(MyFileObject::LESS_MEMORY_FLG);
    EXPECT_EQ(bytes("urno_prim"), before);
    EXPECT_FALSE(exists("urno_prim.tmp"));
    runtime.files().setIo(nullptr);
    so->data.set("money", 3.0);
    EXPECT_TRUE(so->flush());  // active, yet pinned to the secondary for the run
    EXPECT_EQ(bytes("urno_prim"), before);
    EXPECT_EQ(shared("urno_seco").get("money"), Value(3.0));
    restart();
    so = MyFileObject::getLocal(runtime, "urno");
    EXPECT_EQ(so->FILE_STATUS, MyFileObject::READ_SUCCESS);
    EXPECT_EQ(so->data.get("money"), Value(3.0));
}

TEST_F(StoreFaultTest, FailedCloseIsMemoryShortage) {
    auto so = MyFileObject::getLocal(runtime, "urno");
    urno_test::FaultyIo io;
    io.failClose = -EIO;
    runtime.files().setIo(&io);
    EXPECT_FALSE(so->flush());
    EXPECT_TRUE(MyFileObject::LESS_MEMORY_FLG);
    runtime.files().setIo(nullptr);
    EXPECT_FALSE(so->flush());
    EXPECT_FALSE(so->initialize());
    auto later = MyFileObject::getLocal(runtime, "later");
    EXPECT_EQ(later->data, Value::object());  // stores opened later stay empty
    EXPECT_FALSE(exists("later_master"));
}

TEST_F(StoreFaultTest, ReadErrorIsIo) {
    layOutTwoCopies();
    urno_test::FaultyIo io;
    io.failOpenRead = -EIO;
    runtime.files().setIo(&io);
    auto so = MyFileObject::getLocal(runtime, "urno");
    runtime.files().setIo(nullptr);
    EXPECT_EQ(so->primErrorFlg, MyFileObject::ERROR_TYPE_READ_IO);
    EXPECT_EQ(so->data.get("gen"), Value(1));
}

TEST_F(StoreFaultTest, CloseErrorOnReadStillUsesTheValueAndShowsTheDialog) {
    layOutTwoCopies();
    urno_test::FaultyIo io;
    io.failClose = -EIO;
    runtime.files().setIo(&io);
    auto so = MyFileObject::getLocal(runtime, "urno");
    runtime.files().setIo(nullptr);
    EXPECT_TRUE(MyFileObject::LESS_MEMORY_FLG);
    EXPECT_EQ(so->data.get("gen"), Value(2));
    EXPECT_EQ(MyFileObject::ALERT_FLG, 1);
    EXPECT_FALSE(so->flush());
}

}  // namespace

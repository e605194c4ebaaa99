// Ways a save used to be lost: a second copy that held nothing, a database
// spoiled in its schema, trees written that no start could read back, a
// primary that could not be written, links, huge files, the counter's end,
// sparse keys, a second process on the folder.
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <csignal>
#include <functional>
#include <random>

#include "runtime/app/Runtime.h"
#include "runtime/storage/FileStream.h"
#include "store/MfoRules.h"
#include "store/MyFileObject.h"
#include "tests/store/GameTree.h"
#include "tests/store/StoreFixture.h"

using rt::Value;
using urno_test::StoreFixture;

namespace {

class StoreSafetyTest : public StoreFixture {
protected:
    // A game at `gen` in both copies, counters equal.
    void layOutGame(int gen, const std::string& name = "urno") {
        auto so = MyFileObject::getLocal(runtime, name);
        MfoRules::copyAllKeys(so->data, urno_test::gameTree(gen));
        so->data.set("gen", gen);
        ASSERT_TRUE(so->flush());
        so->_onDeactivateFirst();
        ASSERT_TRUE(so->flush());
        restart();
    }
    std::shared_ptr<MyFileObject> startWithSpoiledPrimary() {
        restart();
        writeBytes("urno_prim", {});
        return MyFileObject::getLocal(runtime, "urno");
    }
};

// A new install writes its first game to both copies: a primary spoiled
// before the first trip to the background falls back to it, not to nothing.
TEST_F(StoreSafetyTest, FirstFlushOfANewInstallWritesBothCopies) {
    auto so = MyFileObject::getLocal(runtime, "urno");
    so->data.set("money", 7.0);
    ASSERT_TRUE(so->flush());
    Value seco = shared("urno_seco");
    EXPECT_EQ(seco.get("oldSharedObjectDataConvertedFlg"), Value(1));
    EXPECT_EQ(seco.get("savelastIterator"), readValue("urno_prim").get("savelastIterator").toInt32() - 1);
    so = startWithSpoiledPrimary();
    EXPECT_EQ(so->FILE_STATUS, MyFileObject::READ_SECO_ONLY);
    EXPECT_EQ(so->data.get("oldSharedObjectDataConvertedFlg"), Value(1));
    EXPECT_EQ(MyFileObject::ALERT_FLG, 0);
}

// A reserve merged at start reaches the secondary as well.
TEST_F(StoreSafetyTest, ReserveMergeWritesBothCopies) {
    layOutGame(1);
    writeValue("urno_reserve1", Value::object({{"money", 99.5}, {"gen", 5}}));
    auto so = MyFileObject::getLocal(runtime, "urno");
    ASSERT_EQ(so->FILE_STATUS, MyFileObject::READ_OLD_RESERVE);
    EXPECT_EQ(shared("urno_seco").get("gen"), Value(5));
    so = startWithSpoiledPrimary();
    EXPECT_EQ(so->data.get("money"), Value(99.5));
    EXPECT_EQ(so->data.get("gen"), Value(5));
}

// A reserve stays until a flush that carries its merge has answered true:
// here the start's own flush fails (a full disk, a busy database), the
// reserve stays, and the first later flush that lands deletes it.
TEST_F(StoreSafetyTest, ReserveStaysUntilAFlushAnswersTrue) {
    layOutGame(2);
    writeValue("urno_reserve1", Value::object({{"gen", 7}}));
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file("sharedobjects.sqlite").c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    runtime.sharedObjects().setBusyTimeoutMs(10);
    urno_test::FaultyIo io;
    io.failWrite = -ENOSPC;
    runtime.files().setIo(&io);
    auto so = MyFileObject::getLocal(runtime, "urno");
    EXPECT_EQ(so->data.get("gen"), Value(7));
    EXPECT_TRUE(exists("urno_reserve1"));
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    io.failWrite = 0;
    EXPECT_TRUE(so->flush());
    runtime.files().setIo(nullptr);
    EXPECT_FALSE(exists("urno_reserve1"));
    restart();
    EXPECT_EQ(MyFileObject::getLocal(runtime, "urno")->data.get("gen"), Value(7));
}

// One flipped bit in the schema renames a column or the table: the
// database is moved aside and started afresh, as a corrupt one is.
TEST_F(StoreSafetyTest, DatabaseThatIsNotOursIsDamage) {
    const char* spoil[] = {
        "ALTER TABLE shared_object RENAME COLUMN data TO dbta",
        "ALTER TABLE shared_object RENAME TO shared_objecu",
        "DROP TABLE shared_object; CREATE TABLE shared_object(name TEXT, data TEXT)",
    };
    for (const char* sql : spoil) {
        restart();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        layOutGame(2);
        sqlite3* h = nullptr;
        ASSERT_EQ(sqlite3_open(file("sharedobjects.sqlite").c_str(), &h), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(h, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
        sqlite3_close(h);
        auto so = MyFileObject::getLocal(runtime, "urno");
        EXPECT_FALSE(MyFileObject::LESS_MEMORY_FLG) << sql;
        EXPECT_EQ(MyFileObject::ALERT_FLG, 0) << sql;
        EXPECT_EQ(so->FILE_STATUS, MyFileObject::READ_PRIM_ONLY) << sql;
        EXPECT_EQ(so->data.get("gen"), Value(2)) << sql;
        so->_onDeactivateFirst();
        EXPECT_TRUE(so->flush()) << sql;
        EXPECT_EQ(shared("urno_seco").get("gen"), Value(2)) << sql;
    }
}

// Random single-bit flips anywhere in the database: whatever a flip does,
// the store never stops saving (no memory shortage, no dialog while the
// primary is whole), and the secondary can be written again afterwards.
TEST_F(StoreSafetyTest, RandomBitFlipsInTheDatabaseNeverStopSaving) {
    layOutGame(8);
    {
        sqlite3* h = nullptr;  // the WAL folded in, so the flips land in the one file
        ASSERT_EQ(sqlite3_open(file("sharedobjects.sqlite").c_str(), &h), SQLITE_OK);
        sqlite3_exec(h, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
        sqlite3_close(h);
    }
    auto db = bytes("sharedobjects.sqlite");
    auto prim = bytes("urno_prim");
    std::mt19937 rng(3002);
    int stoppedSaving = 0, quarantined = 0;
    int flips = 600;  // URNO_DB_FLIPS for a longer run
    if (const char* env = std::getenv("URNO_DB_FLIPS")) flips = std::atoi(env);
    for (int i = 0; i < flips; ++i) {
        restart();
        for (const char* f : {"sharedobjects.sqlite-wal", "sharedobjects.sqlite-shm", "sharedobjects.sqlite.corrupt"})
            std::filesystem::remove(file(f));
        auto b = db;
        size_t bit = rng() % (b.size() * 8);
        b[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
        writeBytes("sharedobjects.sqlite", b);
        writeBytes("urno_prim", prim);
        auto so = MyFileObject::getLocal(runtime, "urno");
        so->_onDeactivateFirst();
        bool saved = so->flush();
        if (MyFileObject::LESS_MEMORY_FLG || MyFileObject::ALERT_FLG || !saved || so->data.get("gen") != Value(8)) {
            ++stoppedSaving;
            ADD_FAILURE() << "flip of bit " << bit << ": memory shortage " << MyFileObject::LESS_MEMORY_FLG
                          << ", dialog " << MyFileObject::ALERT_FLG << ", saved " << saved;
        }
        if (exists("sharedobjects.sqlite.corrupt")) ++quarantined;
    }
    std::printf("database bit flips: %d of %d stopped saving; %d moved the database aside\n", stoppedSaving, flips,
                quarantined);
}

// A tree the decoder would refuse is refused by flush, and both copies
// stay as they were; a tree back within the limits saves again.
TEST_F(StoreSafetyTest, TreesPastTheDecoderLimitsAreNeverWritten) {
    layOutGame(3);
    auto prim = bytes("urno_prim");
    Value seco = shared("urno_seco");
    Value deep = Value::object();
    Value at = deep;
    for (int i = 0; i < 70; ++i) at = at.set("d", Value::object());
    Value wide = Value::array();
    for (int i = 0; i < (1 << 18); ++i) wide.push(i);
    for (const Value& big : {deep, wide}) {
        restart();
        auto so = MyFileObject::getLocal(runtime, "urno");
        so->data.set("big", big);
        EXPECT_FALSE(so->flush());
        so->_onDeactivateFirst();
        EXPECT_FALSE(so->flush());
        EXPECT_EQ(bytes("urno_prim"), prim);
        EXPECT_EQ(shared("urno_seco"), seco);
        so->_onActivate();
        so->data.remove("big");
        EXPECT_TRUE(so->flush());
        prim = bytes("urno_prim");
        seco = shared("urno_seco");
    }
}

// Something standing at the primary's name that cannot be replaced: play
// is saved to the secondary, and the next start takes it.
TEST_F(StoreSafetyTest, UnwritablePrimarySavesToTheSecondary) {
    layOutGame(4);
    std::filesystem::remove(file("urno_prim"));
    std::filesystem::create_directories(file("urno_prim") / "inside");
    auto so = MyFileObject::getLocal(runtime, "urno");
    ASSERT_EQ(so->FILE_STATUS, MyFileObject::READ_SECO_ONLY);
    so->data.set("gen", 40);
    EXPECT_TRUE(so->flush());
    so->data.set("gen", 41);
    EXPECT_TRUE(so->flush());
    EXPECT_EQ(so->IGNORE_FLG, MfoRules::TARGET_SECONDARY);
    restart();
    EXPECT_EQ(MyFileObject::getLocal(runtime, "urno")->data.get("gen"), Value(41));
}

// A link at the primary's name is never followed: not read, and a write
// replaces the link, never the file it points to.
TEST_F(StoreSafetyTest, LinksAreNotFollowed) {
    layOutGame(5);
    auto outside = urno_test::freshDir("outside");
    std::filesystem::path victim = outside / "victim";
    std::vector<uint8_t> victimBytes = rt::amf3::encode(tree(1000, "outside"));
    std::ofstream(victim, std::ios::binary)
        .write(reinterpret_cast<const char*>(victimBytes.data()), static_cast<std::streamsize>(victimBytes.size()));
    std::filesystem::remove(file("urno_prim"));
    std::filesystem::create_symlink(victim, file("urno_prim"));
    auto so = MyFileObject::getLocal(runtime, "urno");
    EXPECT_EQ(so->primErrorFlg, MyFileObject::ERROR_TYPE_READ_IO);
    EXPECT_EQ(so->data.get("gen"), Value(5));  // the secondary, not the link's counter 1000
    so->data.set("gen", 6);
    EXPECT_TRUE(so->flush());
    EXPECT_FALSE(std::filesystem::is_symlink(file("urno_prim")));
    EXPECT_EQ(readValue("urno_prim").get("gen"), Value(6));
    std::ifstream in(victim, std::ios::binary);
    EXPECT_EQ(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}), victimBytes);
    std::filesystem::remove_all(outside);
}

// Runs fn in a child process and answers its exit status, or -1 when it
// has not ended within the time (it is then killed).
int inChild(const std::function<int()>& fn, int seconds = 30) {
    pid_t pid = ::fork();
    if (pid == 0) ::_exit(fn());
    for (int waited = 0; waited < seconds * 100; ++waited) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
        ::usleep(10000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return -1;
}

// A FIFO at a store file's name is an unreadable copy: the start neither
// waits for a writer that never comes nor stops saving.
TEST_F(StoreSafetyTest, FifoAtAStoreFileIsAnUnreadableCopy) {
    struct Case {
        const char* store;
        const char* file;
    };
    for (Case c : {Case{"urno", "urno_prim"}, Case{"urno", "urno_reserve1"}, Case{"urno", "urno_reserve2"},
                   Case{"ng_ad_string", "ng_ad_string_prim"}}) {
        SCOPED_TRACE(c.file);
        restart();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        layOutGame(4, c.store);
        std::filesystem::remove(file(c.file));
        ASSERT_EQ(::mkfifo(file(c.file).c_str(), 0644), 0);
        int status = inChild([&] {
            auto so = MyFileObject::getLocal(runtime, c.store);
            if (so->data.get("gen") != Value(4)) return 1;
            so->data.set("gen", 5);
            if (!so->flush()) return 2;
            return MyFileObject::ALERT_FLG == 0 ? 0 : 3;
        });
        EXPECT_EQ(status, 0) << "-1: the start froze; 1: wrong tree; 2: flush refused; 3: dialog";
        // The primary is rewritten from the secondary; a reserve is deleted.
        std::error_code ec;
        auto kind = std::filesystem::symlink_status(file(c.file), ec).type();
        if (std::string(c.file).find("_prim") != std::string::npos)
            EXPECT_EQ(kind, std::filesystem::file_type::regular);
        else
            EXPECT_EQ(kind, std::filesystem::file_type::not_found);
    }
}

// A copy larger than any value the decoder accepts is refused unread.
TEST_F(StoreSafetyTest, HugePrimaryIsRefusedWithoutReadingIt) {
    layOutGame(6);
    std::filesystem::resize_file(file("urno_prim"), rt::FileStream::kMaxReadBytes + 1);  // sparse: no disk used
    struct CountingIo : rt::FileIo {
        long bytesRead = 0;
        long read(int fd, void* buf, size_t n) override {
            long r = FileIo::read(fd, buf, n);
            if (r > 0) bytesRead += r;
            return r;
        }
    } io;
    runtime.files().setIo(&io);
    auto so = MyFileObject::getLocal(runtime, "urno");
    runtime.files().setIo(nullptr);
    EXPECT_EQ(so->primErrorFlg, MyFileObject::ERROR_TYPE_READ_DEF);
    EXPECT_EQ(so->FILE_STATUS, MyFileObject::READ_SECO_ONLY);
    EXPECT_EQ(so->data.get("gen"), Value(6));
    EXPECT_LT(io.bytesRead, 1 << 20);
}

// The counter wraps at 32 bits (the sanitizer build stops on a signed
// overflow), and the copies compare as ints.
TEST_F(StoreSafetyTest, CounterWrapsAt32Bits) {
    writeMaster();
    writeValue(
        "urno_prim",
        Value::object({{"savelastIterator", INT32_MAX}, {"oldSharedObjectDataConvertedFlg", 1}, {"money", 1.0}}));
    putShared(
        "urno_seco",
        Value::object({{"savelastIterator", INT32_MAX - 1}, {"oldSharedObjectDataConvertedFlg", 1}, {"money", 0.5}}));
    auto so = MyFileObject::getLocal(runtime, "urno");
    ASSERT_EQ(so->loaded_iterator, INT32_MAX);
    EXPECT_TRUE(so->flush());
    EXPECT_EQ(readValue("urno_prim").get("savelastIterator").toInt32(), INT32_MIN);
}

// A sparse key ("16777215") stays a key through every copy: this 31-byte
// reserve used to grow a 16-million-slot array in each copy of the tree.
TEST_F(StoreSafetyTest, SparseKeyStaysSparse) {
    std::vector<uint8_t> reserve = {0x0A, 0x0B, 0x01, 0x07, 'w', 'h',  'o',  0x06, 0x07, 'r', 'e',
                                    's',  0x07, 'a',  'r',  'r', 0x09, 0x01, 0x11, '1',  '6', '7',
                                    '7',  '7',  '2',  '1',  '5', 0x04, 0x01, 0x01, 0x01};
    ASSERT_EQ(reserve.size(), 31u);
    layOutGame(7);
    writeBytes("urno_reserve1", reserve);
    auto so = MyFileObject::getLocal(runtime, "urno");
    ASSERT_EQ(so->FILE_STATUS, MyFileObject::READ_OLD_RESERVE);
    auto check = [](const Value& t, const char* where) {
        Value arr = t.get("arr");
        ASSERT_TRUE(arr.isArray()) << where;
        EXPECT_LT(arr.arrayData()->items.size(), 16u) << where;
        EXPECT_EQ(arr.get("16777215"), Value(1)) << where;
    };
    check(so->data, "live tree");
    check(readValue("urno_prim"), "primary");
    check(shared("urno_seco"), "secondary");
    restart();
    check(MyFileObject::getLocal(runtime, "urno")->data, "next start");
}

// The folder lock: a second process is told, and a killed holder leaves no
// stale lock.
TEST_F(StoreSafetyTest, FolderLockIsHeldForTheLifeOfTheProcess) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        runtime.files().unlockFolder();
        char ok = runtime.files().lockFolder() == rt::PrivateFiles::Lock::Held ? 'y' : 'n';
        if (::write(ready[1], &ok, 1) != 1) ::_exit(3);
        ::pause();
        ::_exit(0);
    }
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    EXPECT_EQ(ok, 'y');
    EXPECT_EQ(runtime.files().lockFolder(), rt::PrivateFiles::Lock::Busy);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    EXPECT_EQ(runtime.files().lockFolder(), rt::PrivateFiles::Lock::Held);
    EXPECT_EQ(runtime.files().lockFolder(), rt::PrivateFiles::Lock::Held);  // again: still ours
    runtime.files().unlockFolder();
    ::close(ready[0]);
    ::close(ready[1]);
}

// Anything but a regular file at the lock's name is damage: put aside, and
// the lock taken on a fresh file, which a second process then finds held.
TEST_F(StoreSafetyTest, LockNameThatIsNotAFileIsDamage) {
    namespace fs = std::filesystem;
    const fs::path lock = file(rt::PrivateFiles::kLockName);
    struct Case {
        const char* what;
        std::function<void()> make;
    };
    Case cases[] = {
        {"folder", [&] { fs::create_directories(lock / "inside"); }},
        {"dangling link", [&] { fs::create_symlink(dir / "nowhere", lock); }},
        {"link to a file",
         [&] {
             std::ofstream(dir / "elsewhere") << "x";
             fs::create_symlink(dir / "elsewhere", lock);
         }},
        {"FIFO", [&] { EXPECT_EQ(::mkfifo(lock.c_str(), 0644), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        runtime.files().unlockFolder();
        fs::remove_all(dir);
        fs::create_directories(dir);
        c.make();
        std::string why;
        ASSERT_EQ(runtime.files().lockFolder(&why), rt::PrivateFiles::Lock::Held) << why;
        EXPECT_EQ(fs::symlink_status(lock).type(), fs::file_type::regular);
        fs::path aside = lock;
        aside += ".corrupt";
        EXPECT_TRUE(fs::symlink_status(aside).type() != fs::file_type::not_found);
        int status = inChild([&] {
            runtime.files().unlockFolder();  // the child's copy of the descriptor is not its own lock
            return runtime.files().lockFolder() == rt::PrivateFiles::Lock::Busy ? 0 : 1;
        });
        EXPECT_EQ(status, 0) << "a second process got the lock";
    }
    runtime.files().unlockFolder();
}

// Each runtime keeps a private folder of its own: the folder, the file calls
// and the lock. A second runtime on the same folder is a second game (refused,
// as a second process is), and a runtime that ends gives its lock up.
TEST_F(StoreSafetyTest, EachRuntimeKeepsItsOwnFolder) {
    using St = rt::FileStream::Status;
    auto write = [](rt::Runtime& r, const std::string& text) {
        rt::FileStream fs(r.files());
        bool ok = fs.open("note", rt::FileStream::Mode::Write) == St::Ok &&
                  fs.writeBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size()) == St::Ok &&
                  fs.commit() == St::Ok;
        return fs.close() && ok;
    };
    const auto other = urno_test::freshDir("other");
    ASSERT_EQ(runtime.files().lockFolder(), rt::PrivateFiles::Lock::Held);
    urno_test::FaultyIo full;
    full.failWrite = -ENOSPC;
    runtime.files().setIo(&full);
    {
        rt::Runtime second;
        second.files().setFolder(other);
        EXPECT_TRUE(write(second, "second")) << "the first runtime's file calls reached the second";
        EXPECT_FALSE(write(runtime, "first"));
        EXPECT_TRUE(std::filesystem::exists(other / "note"));
        EXPECT_FALSE(exists("note"));
        EXPECT_EQ(second.files().lockFolder(), rt::PrivateFiles::Lock::Held);

        rt::Runtime same;
        same.files().setFolder(dir);
        EXPECT_EQ(same.files().lockFolder(), rt::PrivateFiles::Lock::Busy);
    }
    rt::Runtime after;
    after.files().setFolder(other);
    EXPECT_EQ(after.files().lockFolder(), rt::PrivateFiles::Lock::Held) << "an ended runtime kept its lock";
    runtime.files().setIo(nullptr);
    runtime.files().unlockFolder();
    std::filesystem::remove_all(other);
}

// Anything but a regular file at the database's name or beside it (a link,
// a folder, a FIFO, a dangling link) is damage: the database goes aside with
// its side files and a fresh one is started. The primary loads without the
// load-error dialog, and both copies are saved to again.
TEST_F(StoreSafetyTest, DatabaseSideFileThatIsNotAFileIsDamage) {
    namespace fs = std::filesystem;
    ::alarm(120);  // a FIFO read by the database would wait for ever
    auto outside = urno_test::freshDir("outside");
    const fs::path victim = outside / "victim";
    const std::string db = rt::SharedObjectStore::kFileName;
    int cases = 0;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        for (const char* kind : {"link", "folder", "FIFO", "dangling link"}) {
            const std::string name = db + suffix;
            SCOPED_TRACE(name + " is a " + kind);
            restart();
            fs::remove_all(dir);
            fs::create_directories(dir);
            layOutGame(8);
            { std::ofstream(victim, std::ios::trunc) << "not the game's"; }
            fs::remove(file(name));
            std::string k = kind;
            if (k == "link") fs::create_symlink(victim, file(name));
            if (k == "folder") fs::create_directories(file(name) / "inside");
            if (k == "FIFO") {
                ASSERT_EQ(::mkfifo(file(name).c_str(), 0644), 0);
            }
            if (k == "dangling link") fs::create_symlink(outside / "nowhere", file(name));

            auto so = MyFileObject::getLocal(runtime, "urno");
            EXPECT_EQ(so->data.get("gen"), Value(8));
            EXPECT_EQ(MyFileObject::ALERT_FLG, 0);
            EXPECT_FALSE(MyFileObject::LESS_MEMORY_FLG);
            EXPECT_EQ(so->FILE_STATUS, MyFileObject::READ_PRIM_ONLY);
            EXPECT_EQ(fs::symlink_status(file(name + ".corrupt")).type() != fs::file_type::not_found, true);
            so->data.set("gen", 9);
            EXPECT_TRUE(so->flush());
            so->_onDeactivateFirst();
            so->data.set("gen", 10);
            EXPECT_TRUE(so->flush());
            EXPECT_EQ(shared("urno_seco").get("gen"), Value(10));
            std::ifstream in(victim);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not the game's");
            restart();
            so = MyFileObject::getLocal(runtime, "urno");
            EXPECT_EQ(so->FILE_STATUS, MyFileObject::READ_SUCCESS);
            EXPECT_EQ(so->data.get("gen"), Value(10));
            ++cases;
        }
    }
    EXPECT_EQ(cases, 16);
    ::alarm(0);
    fs::remove_all(outside);
}

// The database's log stays small: bounded while every autosave goes to the
// secondary, and emptied by the flush on the way to the background.
TEST_F(StoreSafetyTest, DatabaseLogStaysSmall) {
    layOutGame(1);
    auto so = MyFileObject::getLocal(runtime, "urno");
    so->IGNORE_FLG = MfoRules::TARGET_SECONDARY;  // as when the primary cannot be written
    const auto wal = file(std::string(rt::SharedObjectStore::kFileName) + "-wal");
    uintmax_t largest = 0;
    for (int i = 0; i < 1500; ++i) {
        so->data.set("gen", i);
        ASSERT_TRUE(so->flush());
        largest = std::max(largest, std::filesystem::file_size(wal));
    }
    EXPECT_LE(largest, 256u << 10);
    so->IGNORE_FLG = 0;
    so->_onDeactivateFirst();
    ASSERT_TRUE(so->flush());
    EXPECT_EQ(std::filesystem::file_size(wal), 0u);
    restart();
    EXPECT_EQ(MyFileObject::getLocal(runtime, "urno")->data.get("gen"), Value(1499));
}

}  // namespace

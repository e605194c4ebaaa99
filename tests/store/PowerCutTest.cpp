// Power cuts. A file layer under the store records every write, fsync,
// rename and deletion, and keeps a model of what the disk would still hold
// after a cut: a file's bytes only as of its last fsync (a file emptied in
// place may be found empty), the folder's names only as of its last fsync;
// everything else is lost. The database beside
// the files commits with a full sync, so it is taken as it stood at the cut.
//
// A play session runs once, recorded (a new install, foreground flushes, a
// trip to the background, a reserve merged at a second start). Then the cut
// is put before every recorded step in turn, and after the last: the disk as
// it would be is laid out in a fresh folder and the store is started on it.
// Every start must load a whole copy that was flushed, never older than the
// newest flush that had answered true before the cut.
#include <fcntl.h>

#include <map>

#include "runtime/app/Runtime.h"
#include "store/MfoRules.h"
#include "store/MyFileObject.h"
#include "tests/store/GameTree.h"
#include "tests/store/StoreFixture.h"

using rt::Value;
using urno_test::StoreFixture;

namespace {

std::vector<uint8_t> readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class RecordingIo : public rt::FileIo {
public:
    struct Disk {
        struct Inode {
            std::vector<uint8_t> now, durable;
        };
        std::vector<Inode> inodes;
        std::map<std::string, size_t> names, durableNames;  // name in the folder -> inode
    };
    // What the disk would hold after a cut before step k.
    struct Cut {
        Disk disk;
        std::map<std::string, std::vector<uint8_t>> database;  // the database's files as they stood
        std::string step;
    };

    explicit RecordingIo(std::filesystem::path folder) : folder_(std::move(folder)) {}

    int open(const char* path, Open how) override {
        int fd = FileIo::open(path, how);
        if (fd < 0 || how == Open::Read) return fd;
        step("open " + name(path));
        auto it = disk_.names.find(name(path));
        if (it != disk_.names.end()) {
            // Emptying a file in place reaches the disk at once, at worst,
            // and its new bytes only with an fsync: the zero-length file of
            // a cut after a rewrite without one.
            if (how == Open::Replace) disk_.inodes[it->second] = {};
            fdInode_[fd] = it->second;
            return fd;
        }
        disk_.inodes.emplace_back();
        disk_.names[name(path)] = disk_.inodes.size() - 1;
        fdInode_[fd] = disk_.inodes.size() - 1;
        return fd;
    }
    long write(int fd, const void* buf, size_t n) override {
        long r = FileIo::write(fd, buf, n);
        if (auto it = fdInode_.find(fd); it != fdInode_.end() && r > 0) {
            step("write");
            auto& now = disk_.inodes[it->second].now;
            const auto* b = static_cast<const uint8_t*>(buf);
            now.insert(now.end(), b, b + r);
        }
        return r;
    }
    int fsync(int fd) override {
        int r = FileIo::fsync(fd);
        if (auto it = fdInode_.find(fd); it != fdInode_.end() && r == 0) {
            step("fsync");
            disk_.inodes[it->second].durable = disk_.inodes[it->second].now;
        }
        return r;
    }
    int close(int fd) override {
        fdInode_.erase(fd);
        return FileIo::close(fd);
    }
    int rename(const char* from, const char* to) override {
        int r = FileIo::rename(from, to);
        if (r == 0 && disk_.names.count(name(from))) {
            step("rename " + name(from) + " " + name(to));
            disk_.names[name(to)] = disk_.names[name(from)];
            disk_.names.erase(name(from));
        }
        return r;
    }
    int unlink(const char* path) override {
        int r = FileIo::unlink(path);
        if (r == 0 && disk_.names.count(name(path))) {
            step("unlink " + name(path));
            disk_.names.erase(name(path));
        }
        return r;
    }
    int fsyncDir(const char* path) override {
        int r = FileIo::fsyncDir(path);
        if (r == 0) {
            step("fsync folder");
            disk_.durableNames = disk_.names;
        }
        return r;
    }

    // Everything in the folder now counts as durable (the start of the session).
    void adoptFolder() {
        disk_ = Disk{};
        for (const auto& e : std::filesystem::directory_iterator(folder_)) {
            std::string n = e.path().filename().string();
            if (!e.is_regular_file() || n.rfind(rt::SharedObjectStore::kFileName, 0) == 0) continue;
            auto bytes = readAll(e.path());
            disk_.inodes.push_back({bytes, bytes});
            disk_.names[n] = disk_.inodes.size() - 1;
        }
        disk_.durableNames = disk_.names;
    }
    size_t steps() const { return cuts_.size(); }
    // Ends the recording: the last cut comes after every step.
    void finish() { step("after the last step"); }
    const Cut& cut(size_t k) const { return cuts_[k]; }

private:
    std::string name(const char* path) const { return std::filesystem::path(path).filename().string(); }
    // A cut before this step keeps what was durable until now.
    void step(std::string what) {
        Cut c;
        c.disk = disk_;
        c.step = std::move(what);
        for (const char* suffix : {"", "-wal"}) {
            std::string n = std::string(rt::SharedObjectStore::kFileName) + suffix;
            if (std::filesystem::exists(folder_ / n)) c.database[n] = readAll(folder_ / n);
        }
        cuts_.push_back(std::move(c));
    }
    std::filesystem::path folder_;
    Disk disk_;
    std::map<int, size_t> fdInode_;
    std::vector<Cut> cuts_;
};

const char* kStoreKeys[] = {"savelastIterator", "used_mfo_version_no_logx", "oldSharedObjectDataConvertedFlg"};

Value treeOf(int gen) {
    Value t = urno_test::gameTree(gen);
    for (const char* k : kStoreKeys) t.remove(k);
    t.set("gen", gen);
    return rt::amf3::decode(rt::amf3::encode(t)).value;  // as it comes back (an int past 2^28 is a Number)
}

class PowerCutTest : public StoreFixture {};

TEST_F(PowerCutTest, EveryCutOfEveryStepLeavesTheLastDurableCopy) {
    RecordingIo io(dir);
    runtime.files().setIo(&io);
    io.adoptFolder();
    // The newest gen whose flush had answered true, by the step count at
    // which it answered.
    std::vector<std::pair<size_t, int>> durable;
    auto flushGen = [&](MyFileObject& so, int gen) {
        MfoRules::copyAllKeys(so.data, treeOf(gen));
        if (so.flush()) durable.emplace_back(io.steps(), gen);
    };
    {
        auto so = MyFileObject::getLocal(runtime, "urno");  // a new install
        for (int gen = 1; gen <= 3; ++gen) flushGen(*so, gen);
        so->_onDeactivateFirst();
        flushGen(*so, 4);  // to the secondary
        so->_onActivate();
        for (int gen = 5; gen <= 6; ++gen) flushGen(*so, gen);
    }
    // A second start that merges a reserve, then plays on.
    restart();
    {
        std::vector<uint8_t> reserve = rt::amf3::encode(treeOf(7));
        std::ofstream(file("urno_reserve1"), std::ios::binary)
            .write(reinterpret_cast<const char*>(reserve.data()), static_cast<std::streamsize>(reserve.size()));
    }
    io.adoptFolder();  // the reserve lay there, durable, before the start
    size_t secondStart = io.steps();
    auto so = MyFileObject::getLocal(runtime, "urno");
    ASSERT_EQ(so->data.get("gen"), Value(7));
    durable.emplace_back(io.steps(), 7);
    for (int gen = 8; gen <= 9; ++gen) flushGen(*so, gen);
    io.finish();
    runtime.files().setIo(nullptr);
    restart();

    int starts = 0, fellBack = 0, setUpAfresh = 0;
    for (size_t k = 0; k < io.steps(); ++k) {
        const auto& cut = io.cut(k);
        auto folder = urno_test::freshDir("cut");
        for (const auto& [n, ino] : cut.disk.durableNames) {
            const auto& bytes = cut.disk.inodes[ino].durable;
            std::ofstream(folder / n, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
        for (const auto& [n, bytes] : cut.database)
            std::ofstream(folder / n, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        runtime.files().setFolder(folder);
        restart();
        auto after = MyFileObject::getLocal(runtime, "urno");
        ++starts;
        std::string where = "cut before step " + std::to_string(k) + " (" + cut.step + ")";
        ASSERT_EQ(after->DENY_FLG, 0) << where;
        ASSERT_EQ(MyFileObject::ALERT_FLG, 0) << where;
        int newest = 0;
        for (const auto& [at, gen] : durable)
            if (at <= k) newest = gen;
        // Before the second start the reserve is not durable yet in this
        // model only if it was never adopted; it was, so from then on a start
        // merges it at the latest.
        if (k >= secondStart) newest = std::max(newest, 7);
        int gen = after->data.get("gen").toInt32();
        if (!after->data.has("gen")) {
            ++setUpAfresh;
            ASSERT_EQ(newest, 0) << where << ": a fresh game, though gen " << newest << " was durable";
        } else {
            ASSERT_GE(gen, newest) << where;
            Value want = treeOf(gen);
            for (const auto& key : want.keys())
                ASSERT_EQ(after->data.get(key), want.get(key)) << where << " key " << key;
        }
        if (after->primErrorFlg != 0 && after->primErrorFlg != MyFileObject::ERROR_TYPE_NOTFOUND) ++fellBack;
        restart();
        std::filesystem::remove_all(folder);
    }
    runtime.files().setFolder(dir);
    std::printf(
        "power cut: %d cuts swept over %zu recorded steps; %d starts found a torn primary; %d started "
        "afresh (cut before the first durable flush)\n",
        starts, io.steps(), fellBack, setUpAfresh);
    EXPECT_EQ(fellBack, 0);
}

}  // namespace

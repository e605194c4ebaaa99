#pragma once
// A fresh private folder, runtime and store table for each test, and helpers
// to lay out store files as a device would have them.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/app/Application.h"
#include "runtime/app/EventLog.h"
#include "runtime/app/Runtime.h"
#include "runtime/display/DisplayObjectContainer.h"
#include "runtime/display/Stage.h"
#include "runtime/storage/FileIo.h"
#include "runtime/storage/PrivateFiles.h"
#include "runtime/storage/SharedObjectStore.h"
#include "runtime/value/Amf3.h"
#include "store/MyFileObject.h"

namespace urno_test {

inline std::filesystem::path freshDir(const std::string& tag) {
    static int n = 0;
    auto dir = std::filesystem::temp_directory_path() /
               ("urno-store-" + tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// Resets the store's process-wide state, the runtime's store and its folder.
inline void resetStores(rt::Runtime& runtime, const std::filesystem::path& dir) {
    MyFileObject::resetAll();
    runtime.events().setSink(nullptr);
    runtime.closeSharedObjects();
    runtime.files().setIo(nullptr);
    runtime.files().setFolder(dir);
}

class StoreFixture : public ::testing::Test {
protected:
    void SetUp() override {
        dir = freshDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        resetStores(runtime, dir);
        root = std::make_shared<rt::Sprite>();
        root->name = "main";
        runtime.application().stage().addChild(root);
    }
    void TearDown() override {
        // The stores hold this runtime: none may outlive the test.
        resetStores(runtime, dir);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // Forget everything in memory, as a new start of the application does.
    void restart() {
        MyFileObject::resetAll();
        runtime.closeSharedObjects();
    }

    std::filesystem::path file(const std::string& name) const { return dir / name; }
    bool exists(const std::string& name) const { return std::filesystem::exists(file(name)); }
    std::vector<uint8_t> bytes(const std::string& name) const {
        std::ifstream in(file(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void writeBytes(const std::string& name, const std::vector<uint8_t>& b) const {
        std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    void writeValue(const std::string& name, const rt::Value& v) const { writeBytes(name, rt::amf3::encode(v)); }
    rt::Value readValue(const std::string& name) const {
        auto b = bytes(name);
        auto r = rt::amf3::decode(b);
        return r.ok() ? r.value : rt::Value();
    }
    void writeMaster() const { writeBytes("urno_master", {0, 0, 0, 1}); }
    // Puts a tree into a shared object of the database, as an earlier run did.
    void putShared(const std::string& name, const rt::Value& tree) {
        auto so = runtime.sharedObjects().getLocal(name);
        so->data() = tree.clone();
        ASSERT_EQ(so->flush(), rt::SharedObject::FlushStatus::Flushed);
        runtime.closeSharedObjects();
    }
    rt::Value shared(const std::string& name) {
        runtime.closeSharedObjects();  // read what is stored, not what is cached
        auto v = runtime.sharedObjects().getLocal(name)->data().clone();
        runtime.closeSharedObjects();
        return v;
    }
    static rt::Value tree(int counter, const std::string& mark) {
        return rt::Value::object({{"savelastIterator", counter}, {"mark", mark}, {"money", 12.5}});
    }

    rt::Runtime runtime;
    std::filesystem::path dir;
    std::shared_ptr<rt::Sprite> root;
};

// A FileIo that fails on demand.
struct FaultyIo : rt::FileIo {
    int failWrite = 0;  // -errno for every write (e.g. -ENOSPC)
    int failClose = 0;  // -errno for every close
    int failOpenRead = 0;
    long write(int fd, const void* buf, size_t n) override {
        if (failWrite) return failWrite;
        return FileIo::write(fd, buf, n);
    }
    int close(int fd) override {
        int r = FileIo::close(fd);
        return failClose ? failClose : r;
    }
    int open(const char* path, Open how) override {
        if (failOpenRead && how == Open::Read) return failOpenRead;
        return FileIo::open(path, how);
    }
};

}  // namespace urno_test

// urno-save: dump, export and import against a store the game wrote.
#ifdef URNO_SAVE_BIN
#include <array>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "runtime/app/Runtime.h"
#include "store/MfoRules.h"
#include "store/MyFileObject.h"
#include "tests/store/GameTree.h"
#include "tests/store/StoreFixture.h"

using rt::Value;
using urno_test::StoreFixture;

namespace {

// Each test runs the tool named by URNO_SAVE_BIN as a separate process on the fixture's folder.
// The tool therefore sees only what the test has already put on disk, so a store has to be flushed
// before a run. What the tool did is judged from its output, its exit status and the files it
// leaves.
class UrnoSaveTest : public StoreFixture {
protected:
    // Standard output; with `err`, standard error goes there too.
    std::string run(const std::string& args, int* status = nullptr, bool err = false) {
        return runIn(dir, args, status, err);
    }
    // The command goes through a shell, which splits it at spaces, so neither the arguments nor
    // the folder path may hold one. The folder need not exist, which lets a test point the tool at
    // a missing one.
    std::string runIn(const std::filesystem::path& folder, const std::string& args, int* status = nullptr,
                      bool err = false) {
        std::string cmd =
            std::string(URNO_SAVE_BIN) + " " + args + " --data " + folder.string() + (err ? " 2>&1" : " 2>/dev/null");
        FILE* p = ::popen(cmd.c_str(), "r");
        std::string out;
        std::array<char, 4096> buf;
        size_t n;
        while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
        // pclose waits for the child, so it comes after the read loop has drained the pipe to its
        // end.
        int st = ::pclose(p);
        // A normal exit gives its own code. Death by a signal gives 128 plus the signal number,
        // for example 139 for signal 11, so a crash cannot pass for an expected 1 or 2.
        if (status) *status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
        return out;
    }
    // The stream is a temporary that closes at the end of its statement, so the text is fully
    // written before the path reaches the tool. A second call with the same name overwrites the
    // file.
    std::filesystem::path json(const std::string& name, const std::string& text) {
        std::filesystem::path p = dir / name;
        std::ofstream(p) << text;
        return p;
    }
};

TEST_F(UrnoSaveTest, DumpExportImport) {
    auto so = MyFileObject::getLocal(runtime, "urno");
    MfoRules::copyAllKeys(so->data, urno_test::gameTree(4));
    so->data.set("money", 1000.5);
    ASSERT_TRUE(so->flush());  // primary, counter 2
    so->_onDeactivateFirst();
    so->data.set("money", 2000.5);
    ASSERT_TRUE(so->flush());  // secondary, counter 3
    restart();

    auto dump = nlohmann::json::parse(run("dump urno"));
    EXPECT_EQ(dump["primary"]["counter"], 2);
    EXPECT_EQ(dump["secondary"]["counter"], 3);
    EXPECT_EQ(dump["next"], "secondary");
    EXPECT_EQ(dump["loads"]["money"], 2000.5);

    std::string exported = run("export urno");
    Value tree = Value::fromJson(exported);
    EXPECT_EQ(tree.get("money"), Value(2000.5));
    EXPECT_EQ(tree.get("souchiNumArray"), urno_test::gameTree(4).get("souchiNumArray"));

    // Move the save to another folder: import, then the next start merges it.
    auto other = urno_test::freshDir("import");
    std::ofstream(other / "save.json") << exported;
    int status = -1;
    std::string cmd = std::string(URNO_SAVE_BIN) + " import urno " + (other / "save.json").string() + " --data " +
                      other.string() + " 2>/dev/null";
    status = std::system(cmd.c_str());
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(std::filesystem::exists(other / "urno_reserve1"));
    restart();
    runtime.files().setFolder(other);
    auto moved = MyFileObject::getLocal(runtime, "urno");
    EXPECT_EQ(moved->data.get("money"), Value(2000.5));
    EXPECT_EQ(moved->data.get("floorItemBuyFlgArray"), urno_test::gameTree(4).get("floorItemBuyFlgArray"));
    EXPECT_FALSE(std::filesystem::exists(other / "urno_reserve1"));
    restart();
    runtime.files().setFolder(dir);
    std::filesystem::remove_all(other);

    run("dump ../x", &status);
    EXPECT_EQ(status, 2);
}

// dump and export only read: a name or a folder with no save is an error,
// and nothing is created.
TEST_F(UrnoSaveTest, DumpAndExportOfNoSaveFailAndCreateNothing) {
    auto missing = dir / "not-there";
    for (const char* cmd : {"dump", "export"}) {
        int status = 0;
        std::string out = runIn(missing, std::string(cmd) + " urno", &status, true);
        EXPECT_EQ(status, 1) << cmd;
        EXPECT_NE(out.find("no save named urno"), std::string::npos) << out;
        EXPECT_FALSE(std::filesystem::exists(missing)) << cmd;
        // Here the folder exists but holds no save of that name. Looking for one must not create
        // the database file as a side effect.
        out = run(std::string(cmd) + " nosuch", &status, true);
        EXPECT_EQ(status, 1) << cmd;
        EXPECT_NE(out.find("no save named nosuch"), std::string::npos) << out;
        EXPECT_FALSE(exists("sharedobjects.sqlite")) << cmd;
    }
}

// After an import, dump names the reserve as what the next start loads.
TEST_F(UrnoSaveTest, DumpAfterImportNamesTheReserve) {
    MyFileObject::getLocal(runtime, "urno")->flush();
    restart();
    int status = -1;
    run("import urno " + json("save.json", R"({"money": 5})").string(), &status);
    ASSERT_EQ(status, 0);
    auto dump = nlohmann::json::parse(run("dump urno"));
    EXPECT_EQ(dump["next"], "reserve");
    EXPECT_EQ(dump["loads"]["money"], 5);
}

// Hostile or oversized input is refused with a message, and a reserve
// that an earlier import left stays as it was.
TEST_F(UrnoSaveTest, ImportRefusesWhatTheGameCouldNotRead) {
    int status = -1;
    run("import urno " + json("good.json", R"({"money": 1})").string(), &status);
    ASSERT_EQ(status, 0);
    auto earlier = bytes("urno_reserve1");
    std::string deep20000 = std::string(20000, '[') + std::string(20000, ']');
    std::string deep65 = std::string(R"({"a":)") + std::string(64, '[') + std::string(64, ']') + "}";
    std::string wide = R"({"a":[)";
    for (int i = 0; i < (1 << 18); ++i) wide += "0,";
    wide += "0]}";
    struct Case {
        const char* what;
        std::string text;
        const char* message;
    } cases[] = {
        {"20,000 levels", R"({"a":)" + deep20000 + "}", "nested more than"},
        {"65 levels", deep65, "larger than the game can read back"},
        {"2^18 values", wide, "larger than the game can read back"},
        // values the game cannot hold, named by their key
        {"a balance of text", R"({"money": "lots"})", R"("money" must be a finite number of 0 or more, not "lots")"},
        {"a balance below 0", R"({"initFlg": 1, "money": -1})", R"("money" must be)"},
        {"a counter of text", R"({"savelastIterator": "abc"})", R"("savelastIterator" must be a whole number)"},
        {"a counter past the int", R"({"savelastIterator": 1e300})", R"("savelastIterator" must be)"},
        {"taps past the int", R"({"tapCount": 1.2e29})", R"("tapCount" must be)"},
        {"a short list", R"({"souchiNumArray": [1, 2]})", R"("souchiNumArray" must be a list of 14)"},
    };
    for (const auto& c : cases) {
        std::string out = run("import urno " + json("bad.json", c.text).string(), &status, true);
        EXPECT_EQ(status, 1) << c.what << ": " << out;
        EXPECT_NE(out.find(c.message), std::string::npos) << c.what << ": " << out;
        EXPECT_EQ(bytes("urno_reserve1"), earlier) << c.what;
        EXPECT_FALSE(exists("urno_reserve1.tmp")) << c.what;
    }
    // Input with no end is refused after the cap, not read into all the memory.
    std::string out = run("import urno /dev/zero", &status, true);
    EXPECT_EQ(status, 1) << out;
    EXPECT_NE(out.find("larger than 64 MB"), std::string::npos) << out;
    EXPECT_EQ(bytes("urno_reserve1"), earlier);
}

// While the game runs on the folder (it holds the folder lock), import
// refuses; dump still reads.
TEST_F(UrnoSaveTest, ImportRefusesWhileTheGameRuns) {
    MyFileObject::getLocal(runtime, "urno")->flush();
    ASSERT_EQ(runtime.files().lockFolder(), rt::PrivateFiles::Lock::Held);
    int status = -1;
    std::string out = run("import urno " + json("save.json", R"({"money": 5})").string(), &status, true);
    EXPECT_EQ(status, 1);
    EXPECT_NE(out.find("already running"), std::string::npos) << out;
    EXPECT_FALSE(exists("urno_reserve1"));
    run("dump urno", &status);
    EXPECT_EQ(status, 0);
    runtime.files().unlockFolder();
}

// An export of an older game over a newer one is refused, saying which looks
// farther and by how much, unless forced; how far is the gold made, then
// the devices, of the tree the merge would make.
TEST_F(UrnoSaveTest, ImportRefusesAnOlderSaveUnlessForced) {
    auto so = MyFileObject::getLocal(runtime, "urno");
    MfoRules::copyAllKeys(so->data, urno_test::gameTree(4));
    so->data.set("totalMakeMoney", 123461293.0);
    Value devices = Value::array();
    for (int f = 0; f < 14; ++f) devices.push(f < 5 ? 10 : 0);  // 50 devices
    so->data.set("souchiNumArray", devices);
    ASSERT_TRUE(so->flush());
    restart();
    std::string zeros = "[0,0,0,0,0,0,0,0,0,0,0,0,0,0]";
    std::string older = R"({"money": 0, "totalMakeMoney": 0, "souchiNumArray": )" + zeros + "}";
    int status = -1;
    std::string out = run("import urno " + json("old.json", older).string(), &status, true);
    EXPECT_EQ(status, 1);
    EXPECT_NE(out.find("the current save looks farther: 123,461,293 G made against 0 G, 50 devices against 0"),
              std::string::npos)
        << out;
    EXPECT_FALSE(exists("urno_reserve1"));

    // file -> imported
    struct Case {
        std::string text;
        bool taken;
    } cases[] = {
        {R"({"money": 5})", true},  // leaves gold made and devices as they are
        {R"({"totalMakeMoney": 123461294, "souchiNumArray": )" + zeros + "}", true},  // more made, fewer devices
        {R"({"totalMakeMoney": 123461293, "souchiNumArray": [10,10,10,10,9,0,0,0,0,0,0,0,0,0]})", false},
        {R"({"totalMakeMoney": 123461293, "souchiNumArray": [10,10,10,10,10,1,0,0,0,0,0,0,0,0]})", true},
        {R"({"totalMakeMoney": 1000})", false},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(file("urno_reserve1"));
        out = run("import urno " + json("case.json", c.text).string(), &status, true);
        EXPECT_EQ(status, c.taken ? 0 : 1) << c.text << ": " << out;
        EXPECT_EQ(exists("urno_reserve1"), c.taken) << c.text;
        if (!c.taken) {
            EXPECT_NE(out.find("--force"), std::string::npos) << out;
        }
    }

    std::filesystem::remove(file("urno_reserve1"));
    out = run("import urno " + json("old.json", older).string() + " --force", &status, true);
    EXPECT_EQ(status, 0) << out;
    restart();
    so = MyFileObject::getLocal(runtime, "urno");
    EXPECT_EQ(so->data.get("totalMakeMoney"), Value(0));
    EXPECT_EQ(readValue("urno_before_import").get("totalMakeMoney"), Value(123461293.0));
    // An import over no save at all compares with nothing.
    EXPECT_EQ(runIn(dir / "empty", "import urno " + json("old.json", older).string(), &status, true).find("farther"),
              std::string::npos);
    EXPECT_EQ(status, 0);
}

}  // namespace
#endif

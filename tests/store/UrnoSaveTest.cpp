// urno-save: dump, export and import against a store the game wrote.
#ifdef URNO_SAVE_BIN
#include <array>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "store/MfoRules.h"
#include "store/MyFileObject.h"
#include "tests/store/GameTree.h"
#include "tests/store/StoreFixture.h"

using rt::Value;
using urno_test::StoreFixture;

namespace {

class UrnoSaveTest : public StoreFixture {
protected:
    std::string run(const std::string& args, int* status = nullptr) {
        std::string cmd = std::string(URNO_SAVE_BIN) + " " + args + " --data " + dir.string() + " 2>/dev/null";
        FILE* p = ::popen(cmd.c_str(), "r");
        std::string out;
        std::array<char, 4096> buf;
        size_t n;
        while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
        int st = ::pclose(p);
        if (status) *status = WEXITSTATUS(st);
        return out;
    }
};

TEST_F(UrnoSaveTest, DumpExportImport) {
    auto so = MyFileObject::getLocal("urno");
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
    rt::PrivateFiles::setFolder(other);
    auto moved = MyFileObject::getLocal("urno");
    EXPECT_EQ(moved->data.get("money"), Value(2000.5));
    EXPECT_EQ(moved->data.get("floorItemBuyFlgArray"), urno_test::gameTree(4).get("floorItemBuyFlgArray"));
    EXPECT_FALSE(std::filesystem::exists(other / "urno_reserve1"));
    restart();
    rt::PrivateFiles::setFolder(dir);
    std::filesystem::remove_all(other);

    run("dump ../x", &status);
    EXPECT_EQ(status, 2);
}

}  // namespace
#endif

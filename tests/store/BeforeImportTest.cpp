// The slot that keeps the save from before a reserve is taken in, and the
// undo that puts it back.
#include <cerrno>
#include <cstring>
#include "runtime/app/Runtime.h"

#include "store/MfoRules.h"
#include "tests/store/GameTree.h"
#include "tests/store/StoreFixture.h"

using rt::Value;
using urno_test::StoreFixture;

namespace {

// Records the names that renames put in place, in order.
struct RenameLog : rt::FileIo {
    std::vector<std::string> placed;
    std::string refuse;  // a temporary file of this name cannot be created
    int rename(const char* from, const char* to) override {
        int r = FileIo::rename(from, to);
        if (r == 0) placed.push_back(std::filesystem::path(to).filename().string());
        return r;
    }
    int open(const char* path, Open how) override {
        if (!refuse.empty() && how == Open::CreateNew && std::filesystem::path(path).filename() == refuse + ".tmp")
            return -ENOSPC;
        return FileIo::open(path, how);
    }
};

class BeforeImportTest : public StoreFixture {
protected:
    // A game saved twice (primary and secondary), the live tree returned.
    Value playedGame() {
        auto so = MyFileObject::getLocal(runtime, "urno");
        MfoRules::copyAllKeys(so->data, urno_test::gameTree(4));
        so->data.set("extraKey", "kept only by the game");
        EXPECT_TRUE(so->flush());
        EXPECT_TRUE(so->flush());
        Value t = so->data.clone();
        restart();
        return t;
    }
    // The tree without the store's own counter, which goes on across an undo.
    static Value game(const Value& t) {
        Value c = rt::amf3::decode(rt::amf3::encode(t)).value;
        c.remove("savelastIterator");
        return c;
    }
    Value loaded() {
        restart();
        Value t = MyFileObject::getLocal(runtime, "urno")->data.clone();
        restart();
        return t;
    }
    static const Value& older() {
        static const Value t = Value::object({{"money", 0}, {"totalMakeMoney", 0}, {"souchiNumArray", Value::array()}});
        return t;
    }
};

// The start that merges a reserve writes the save it had loaded into the
// slot, whole, before the merged tree reaches a copy; a start without a
// reserve writes no slot.
TEST_F(BeforeImportTest, SlotHoldsTheSaveFromBeforeTheMerge) {
    Value before = playedGame();
    MyFileObject::getLocal(runtime, "urno")->flush();
    restart();
    EXPECT_FALSE(exists("urno_before_import"));

    before = loaded();
    writeValue("urno_reserve1", older());
    RenameLog io;
    runtime.files().setIo(&io);
    auto so = MyFileObject::getLocal(runtime, "urno");
    EXPECT_EQ(so->data.get("money"), Value(0));
    EXPECT_TRUE(so->hasBeforeImport());
    runtime.files().setIo(nullptr);
    ASSERT_GE(io.placed.size(), 2u);
    EXPECT_EQ(io.placed[0], "urno_before_import");
    EXPECT_EQ(io.placed[1], "urno_prim");
    EXPECT_EQ(readValue("urno_before_import"), before);
    EXPECT_FALSE(exists("urno_reserve1"));
}

// Killed between the slot and the merge: the copies still hold the old
// game, beside a slot that holds the same. Killed after the merged tree
// landed but before the reserve was deleted: the next start finds the
// reserve again, and the slot keeps the game from before the import, not
// the merged one.
TEST_F(BeforeImportTest, AStartCutShortKeepsTheSlot) {
    playedGame();
    Value before = loaded();
    writeValue("urno_before_import", before);  // the slot written, nothing merged yet
    writeValue("urno_reserve1", older());
    auto reserve = bytes("urno_reserve1");
    EXPECT_EQ(loaded().get("money"), Value(0));
    EXPECT_EQ(readValue("urno_before_import"), before);

    writeBytes("urno_reserve1", reserve);  // as if the kill came before its deletion
    EXPECT_EQ(loaded().get("money"), Value(0));
    EXPECT_EQ(readValue("urno_before_import"), before);
    EXPECT_FALSE(exists("urno_reserve1"));
}

// The undo gives back the whole game from before the import (a key the
// import did not have included), keeps the imported one in the slot, and
// undoing the undo brings the import back; each survives a restart.
TEST_F(BeforeImportTest, UndoRestoresExactlyAndCanBeUndone) {
    playedGame();
    Value before = loaded();
    writeValue("urno_reserve1", Value::object({{"money", 5}, {"importedOnly", 1}}));
    Value imported = loaded();
    ASSERT_EQ(imported.get("importedOnly"), Value(1));

    auto so = MyFileObject::getLocal(runtime, "urno");
    int counter = so->loaded_iterator;
    ASSERT_TRUE(so->restoreBeforeImport());
    EXPECT_EQ(game(so->data), game(before));
    EXPECT_GT(so->loaded_iterator, counter);  // the counter goes on, so this copy wins at the next start
    EXPECT_FALSE(exists("urno_restore"));
    EXPECT_EQ(game(readValue("urno_before_import")), game(imported));
    EXPECT_EQ(game(loaded()), game(before));
    EXPECT_EQ(game(shared("urno_seco")), game(before));  // both copies hold it

    so = MyFileObject::getLocal(runtime, "urno");
    ASSERT_TRUE(so->restoreBeforeImport());
    EXPECT_EQ(game(so->data), game(imported));
    EXPECT_EQ(game(loaded()), game(imported));
    EXPECT_EQ(game(readValue("urno_before_import")), game(before));

    // Nothing in the slot: nothing to undo, nothing changes.
    std::filesystem::remove(file("urno_before_import"));
    so = MyFileObject::getLocal(runtime, "urno");
    EXPECT_FALSE(so->hasBeforeImport());
    EXPECT_FALSE(so->restoreBeforeImport());
    EXPECT_EQ(game(so->data), game(imported));
}

// An undo cut short: the journal it leaves is finished by the next start,
// whether the restored tree had reached a copy or not.
TEST_F(BeforeImportTest, TheNextStartFinishesAnUndo) {
    playedGame();
    Value before = loaded();
    writeValue("urno_reserve1", older());
    Value imported = loaded();

    // Killed after the journal: the slot still holds the game from before.
    writeBytes("urno_restore", bytes("urno_before_import"));
    EXPECT_EQ(game(loaded()), game(before));
    EXPECT_FALSE(exists("urno_restore"));
    EXPECT_EQ(game(readValue("urno_before_import")), game(imported));

    // Killed after the restored tree landed, before the journal went: the
    // slot keeps the imported game.
    auto so = MyFileObject::getLocal(runtime, "urno");
    ASSERT_TRUE(so->restoreBeforeImport());  // back to the imported one
    restart();
    writeValue("urno_restore", imported);
    EXPECT_EQ(game(loaded()), game(imported));
    EXPECT_EQ(game(readValue("urno_before_import")), game(before));
}

// A slot that cannot be written holds the take-in back from the copies:
// the start merges, but no flush writes a copy (and the reserve stays)
// until the old game is kept.
TEST_F(BeforeImportTest, NoCopyBeforeTheSlot) {
    playedGame();
    Value before = loaded();
    writeValue("urno_reserve1", older());
    RenameLog io;
    io.refuse = "urno_before_import";
    runtime.files().setIo(&io);
    auto so = MyFileObject::getLocal(runtime, "urno");
    EXPECT_EQ(so->data.get("money"), Value(0));
    EXPECT_FALSE(so->flush());
    EXPECT_TRUE(io.placed.empty());
    EXPECT_TRUE(exists("urno_reserve1"));
    EXPECT_EQ(readValue("urno_prim"), before);
    io.refuse.clear();
    EXPECT_TRUE(so->flush());
    runtime.files().setIo(nullptr);
    EXPECT_EQ(io.placed[0], "urno_before_import");
    EXPECT_FALSE(exists("urno_reserve1"));
    EXPECT_EQ(readValue("urno_before_import"), before);
    EXPECT_EQ(loaded().get("money"), Value(0));
}

}  // namespace

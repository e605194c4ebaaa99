/*
 * Checks how a store chooses, repairs and writes its two copies, the primary file and the
 * secondary held as a shared object. The tests that start from existing data lay it out first,
 * then open the store with getLocal and compare the tree in memory, the status flags and what the
 * copies hold. Opening does work of its own (set-up, conversion, merging, repair, sometimes a
 * flush), so whatever should influence it must be in place before getLocal. restart() stands for
 * the next launch, after which getLocal reads from disk again. The counter savelastIterator links
 * the tests: a flush raises it, and it decides which copy the next start uses.
 */
#include "store/MyFileObject.h"

#include "runtime/app/EventLog.h"
#include "runtime/app/Runtime.h"
#include "store/MfoRules.h"
#include "tests/store/GameTree.h"
#include "tests/store/StoreFixture.h"

using rt::Value;
using urno_test::StoreFixture;

namespace {

class MyFileObjectTest : public StoreFixture {};

TEST_F(MyFileObjectTest, NewInstallation) {
    std::vector<std::string> log;
    // The sink is set before getLocal because the flush it should catch happens during the
    // opening. The kind is tested first: get<> throws on a field that is absent, and events of
    // other kinds need not carry these.
    runtime.events().setSink([&](nlohmann::json e) {
        if (e["kind"] == "flush")
            log.push_back(e["store"].get<std::string>() + " " + e["target"].get<std::string>() + " " +
                          (e["ok"].get<bool>() ? "ok" : "failed"));
    });
    auto so = MyFileObject::getLocal(runtime, "urno");
    // Set-up wrote the primary, cleared the secondary, wrote the master; the
    // empty old shared object adds only the flag, flushed to the primary.
    EXPECT_EQ(so->FILE_STATUS, MyFileObject::READ_OLD_RESERVE);
    EXPECT_TRUE(so->isExist());
    EXPECT_EQ(bytes("urno_master"), (std::vector<uint8_t>{0, 0, 0, 1}));
    // Comparing the whole list also proves that the opening reported no second flush.
    EXPECT_EQ(log, std::vector<std::string>{"urno primary ok"});
    Value prim = readValue("urno_prim");
    EXPECT_EQ(prim.get("savelastIterator"), Value(1));
    EXPECT_EQ(prim.get("oldSharedObjectDataConvertedFlg"), Value(1));
    EXPECT_EQ(prim.get("used_mfo_version_no_logx"), Value("1.0.6"));
    EXPECT_EQ(so->loaded_iterator, 1);
    EXPECT_GT(so->size(), 0);
    EXPECT_GT(MyFileObject::spaceAvailable(), 0);
    EXPECT_EQ(shared("urno_seco").get("savelastIterator"), Value(1));
    EXPECT_FALSE(exists("urno_errorlog"));
    EXPECT_EQ(so->numChildren(), 0);
    EXPECT_FALSE(so->visible);
}

// The flush during the opening had added the flag and the version to the primary. clear() writes
// it anew without them, and with the counter still at 1.
TEST_F(MyFileObjectTest, SetUpPrimaryHoldsOnlyTheCounter) {
    auto so = MyFileObject::getLocal(runtime, "urno");
    so->clear();
    EXPECT_EQ(readValue("urno_prim"), Value::object({{"savelastIterator", 1}}));
    EXPECT_EQ(so->FILE_STATUS, MyFileObject::READ_SUCCESS);
    EXPECT_EQ(so->size(), static_cast<double>(bytes("urno_prim").size()));
}

TEST_F(MyFileObjectTest, SameStoreUntilClosed) {
    auto a = MyFileObject::getLocal(runtime, "urno");
    EXPECT_EQ(MyFileObject::getLocal(runtime, "urno"), a);
    a->data.set("money", 5.0);
    a->flush();
    MyFileObject::close("urno");
    EXPECT_EQ(a->CLOSED_FLG, 1);
    EXPECT_FALSE(a->flush());
    auto b = MyFileObject::getLocal(runtime, "urno");
    // The variable a still owns the closed store, so the new one cannot reuse its address and the
    // comparison means something.
    EXPECT_NE(a, b);
    EXPECT_EQ(b->data.get("money"), Value(5.0));  // read from the files again
    EXPECT_EQ(b->FILE_STATUS, MyFileObject::READ_SUCCESS);
}

// primary counter, secondary counter -> copy used, primary and secondary counters on disk afterwards
TEST_F(MyFileObjectTest, CounterTable) {
    struct Row {
        int prim, seco;
        const char* used;
        int primAfter, secoAfter;
    };
    // The higher counter is used and a tie goes to the secondary; the copy left behind is
    // rewritten only when it trails by more than 5. So 13 against 7, 6 apart, ends as 13 and 13,
    // while 12 against 7 stays as it is. The last two rows show the same limit with the secondary
    // ahead.
    const Row rows[] = {
        {12, 7, "prim", 12, 7},   // a difference of exactly 5: nothing rewritten
        {13, 7, "prim", 13, 13},  // the secondary is rewritten from the primary
        {7, 7, "seco", 7, 7},     // equal: the secondary, nothing rewritten
        {7, 13, "seco", 13, 13}, {7, 12, "seco", 7, 12},
    };
    for (const auto& r : rows) {
        // Closes the store of the previous row before its folder is deleted underneath it.
        restart();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        // Without the master the opening would take the path for old data, where trees with
        // counters above zero are not taken over, and no mark would be loaded.
        writeMaster();
        Value prim = tree(r.prim, "prim");
        // With the flag in both copies the opening skips the old shared object. Otherwise it would
        // take that in and flush, which raises a counter and changes the status the rows expect.
        prim.set("oldSharedObjectDataConvertedFlg", 1);
        writeValue("urno_prim", prim);
        putShared(
            "urno_seco",
            Value::object({{"savelastIterator", r.seco}, {"mark", "seco"}, {"oldSharedObjectDataConvertedFlg", 1}}));
        auto so = MyFileObject::getLocal(runtime, "urno");
        EXPECT_EQ(so->FILE_STATUS, MyFileObject::READ_SUCCESS);
        EXPECT_EQ(so->data.get("mark"), Value(r.used)) << r.prim << "/" << r.seco;
        EXPECT_EQ(so->loaded_iterator, std::string(r.used) == "prim" ? r.prim : r.seco);
        EXPECT_EQ(readValue("urno_prim").get("savelastIterator"), Value(r.primAfter)) << r.prim << "/" << r.seco;
        EXPECT_EQ(shared("urno_seco").get("savelastIterator"), Value(r.secoAfter)) << r.prim << "/" << r.seco;
    }
}

TEST_F(MyFileObjectTest, FlushTargetsFollowTheNotifications) {
    auto so = MyFileObject::getLocal(runtime, "urno");
    auto& app = runtime.application();
    // Main's own deactivation handler flushes, at priority 0.
    int flushed = 0;
    bool inHandler = false;
    // The store has to act on the notification both before and after this listener: before it, to
    // aim flushes at the secondary, and after it, to refuse them. The result is kept from inside
    // the handler because the same call returns false once notify is done.
    auto h = app.notifications().addEventListener(rt::Event::DEACTIVATE, [&](rt::Event&) {
        inHandler = so->flush();
        ++flushed;
    });
    auto primBefore = bytes("urno_prim");
    so->data.set("money", 100.0);
    app.notify(rt::Event::DEACTIVATE);
    EXPECT_EQ(flushed, 1);
    EXPECT_TRUE(inHandler);
    EXPECT_EQ(so->activationFlg, 2);
    EXPECT_EQ(so->LAST_WRITE_NO, 2);
    EXPECT_EQ(bytes("urno_prim"), primBefore);  // the primary stays as it was
    EXPECT_EQ(shared("urno_seco").get("money"), Value(100.0));
    EXPECT_EQ(shared("urno_seco").get("savelastIterator"), Value(2));
    // After the notification: nothing is written, and the store is pinned to
    // the secondary, the last target chosen by state.
    EXPECT_FALSE(so->flush());
    EXPECT_EQ(so->IGNORE_FLG, 2);
    // Activation resets activationFlg, but the store stays pinned by the refused flush. The next
    // flush therefore succeeds and still goes to the secondary, leaving the primary's bytes alone.
    app.notify(rt::Event::ACTIVATE);
    EXPECT_EQ(so->activationFlg, 0);
    so->data.set("money", 200.0);
    EXPECT_TRUE(so->flush());
    EXPECT_EQ(bytes("urno_prim"), primBefore);
    EXPECT_EQ(shared("urno_seco").get("money"), Value(200.0));
    // The opening left 1, the flush in the handler made 2, the refused one 3 and the last one 4.
    EXPECT_EQ(so->loaded_iterator, 4);  // raised by the failed flush too
}

// After a deactivation alone a flush is refused. Exiting opens the way again, but to the secondary
// and not the primary.
TEST_F(MyFileObjectTest, ExitingWritesTheSecondaryWhenDeactivated) {
    auto so = MyFileObject::getLocal(runtime, "urno");
    auto& app = runtime.application();
    app.notify(rt::Event::DEACTIVATE);
    app.notify(rt::Event::EXITING);
    EXPECT_EQ(so->exitFlg, 1);
    EXPECT_TRUE(so->flush());
    EXPECT_EQ(so->LAST_WRITE_NO, 2);
}

TEST_F(MyFileObjectTest, NoRootMeansNoHooks) {
    // Removed before the store is opened, so that the opening finds no root to attach its
    // listeners to. With a root, the same notification would leave activationFlg at 2.
    root->parent()->removeChild(root.get());
    auto so = MyFileObject::getLocal(runtime, "urno");
    runtime.application().notify(rt::Event::DEACTIVATE);
    EXPECT_EQ(so->activationFlg, 0);  // a simulated deactivation: flush writes the primary
}

TEST_F(MyFileObjectTest, HooksAreHeldWeakly) {
    // The pointer returned by getLocal dies with this statement, so until close() something else
    // owns the store. Expiry right after close() shows that the notification listeners do not keep
    // it alive.
    std::weak_ptr<MyFileObject> weak = MyFileObject::getLocal(runtime, "urno");
    MyFileObject::close("urno");
    EXPECT_TRUE(weak.expired());
    runtime.application().notify(rt::Event::DEACTIVATE);  // nothing left to call
}

// A flush to the secondary sets the keys present in data and deletes none, so a key removed in
// memory outlives the next flush there. Both flushes go to the secondary, as nothing reactivates
// the store in between.
TEST_F(MyFileObjectTest, RemovedKeyStaysInTheSecondary) {
    auto so = MyFileObject::getLocal(runtime, "urno");
    so->data.set("gone", 1);
    so->_onDeactivateFirst();
    so->flush();
    so->data.remove("gone");
    so->flush();
    EXPECT_EQ(shared("urno_seco").get("gone"), Value(1));
}

// Opening leaves the counter at 1 and two flushes bring it to 3, so the flush after clear() must
// write 4. Were it to start over, a copy left with a higher number would win at the next start.
TEST_F(MyFileObjectTest, ClearKeepsTheCounterGoing) {
    auto so = MyFileObject::getLocal(runtime, "urno");
    so->flush();
    so->flush();
    int before = so->loaded_iterator;
    so->data.set("money", 9.0);
    so->clear();
    EXPECT_FALSE(so->data.has("money"));
    EXPECT_TRUE(so->flush());
    EXPECT_EQ(readValue("urno_prim").get("savelastIterator"), Value(before + 1));
    EXPECT_TRUE(exists("urno_master"));
}

TEST_F(MyFileObjectTest, PrimaryCutInTheMiddleUsesTheSecondary) {
    auto so = MyFileObject::getLocal(runtime, "urno");
    so->data.set("money", 5.0);
    // Aims the flush at the secondary, so money exists in that copy alone. Finding it in the
    // primary at the end can then only come from the repair.
    so->_onDeactivateFirst();
    so->flush();  // the secondary has counter 2
    restart();
    auto b = bytes("urno_prim");
    b.resize(b.size() / 2);
    writeBytes("urno_prim", b);
    so = MyFileObject::getLocal(runtime, "urno");
    EXPECT_EQ(so->FILE_STATUS, MyFileObject::READ_SECO_ONLY);
    EXPECT_EQ(so->primErrorFlg, MyFileObject::ERROR_TYPE_READ_EOF);
    EXPECT_EQ(so->data.get("money"), Value(5.0));
    EXPECT_EQ(readValue("urno_prim").get("money"), Value(5.0));  // rewritten from the secondary
}

TEST_F(MyFileObjectTest, EmptySecondaryUsesThePrimary) {
    auto so = MyFileObject::getLocal(runtime, "urno");
    so->data.set("money", 7.0);
    so->flush();
    // Deleted while the store is open; the restart then makes the next opening discover the loss,
    // report it as not found and refill the secondary from the primary.
    so->test_SecondaryDelete();
    restart();
    so = MyFileObject::getLocal(runtime, "urno");
    EXPECT_EQ(so->FILE_STATUS, MyFileObject::READ_PRIM_ONLY);
    EXPECT_EQ(so->secoErrorFlg, MyFileObject::ERROR_TYPE_NOTFOUND);
    EXPECT_EQ(shared("urno_seco").get("money"), Value(7.0));
}

TEST_F(MyFileObjectTest, OldSharedObjectIsTakenInOnce) {
    putShared("urno", Value::object({{"money", 77.0}, {"tapCount", 3}}));
    auto so = MyFileObject::getLocal(runtime, "urno");
    EXPECT_EQ(so->data.get("money"), Value(77.0));
    EXPECT_EQ(so->FILE_STATUS, MyFileObject::READ_OLD_RESERVE);
    // Saved with a different value, so that a second take-in would show up as 77. The old object
    // stays on disk, which leaves the converted flag in the copies as the only thing that prevents
    // one.
    so->data.set("money", 1.0);
    so->flush();
    restart();
    so = MyFileObject::getLocal(runtime, "urno");
    EXPECT_EQ(so->data.get("money"), Value(1.0));  // not again
    EXPECT_EQ(so->FILE_STATUS, MyFileObject::READ_SUCCESS);
    EXPECT_EQ(shared("urno").get("money"), Value(77.0));  // left untouched
}

// reserve 1, reserve 2 (nullptr: absent; a string: bytes that do not decode) -> merged mark
TEST_F(MyFileObjectTest, ReserveTable) {
    struct Row {
        const char* r1;
        const char* r2;
        int age1, age2;      // seconds in the past
        const char* merged;  // nullptr: nothing merged
    };
    // The newer readable reserve is merged, and reserve 1 on a tie. Both files are gone afterwards
    // in every row, including those that could not be read and were not merged.
    const Row rows[] = {
        {"one", "two", 10, 20, "one"}, {"one", "two", 20, 10, "two"},
        {"one", "two", 10, 10, "one"},  // equal times: reserve 1
        {"bad", "two", 10, 20, "two"},  // one unreadable: the other
        {"one", "bad", 10, 20, "one"}, {"bad", "bad", 10, 20, nullptr},
        {nullptr, "two", 0, 5, "two"}, {"zero", nullptr, 5, 0, nullptr},  // a file of zeros is not a tree (the mend)
    };
    // Taken once for all rows, so that equal ages give exactly equal file times and the tie is a
    // real one.
    const auto now = std::filesystem::file_time_type::clock::now();
    for (const auto& r : rows) {
        restart();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        auto put = [&](const char* mark, const std::string& name, int age) {
            if (!mark) return;
            if (std::string(mark) == "bad")
                writeBytes(name, {0x0A, 0x0B, 0x01, 0x09});
            else if (std::string(mark) == "zero")
                writeBytes(name, std::vector<uint8_t>(64, 0));
            else
                writeValue(name, Value::object({{"mark", mark}}));
            // Set after the write, which would otherwise stamp the file with the current time.
            std::filesystem::last_write_time(file(name), now - std::chrono::seconds(age));
        };
        put(r.r1, "urno_reserve1", r.age1);
        put(r.r2, "urno_reserve2", r.age2);
        auto so = MyFileObject::getLocal(runtime, "urno");
        if (r.merged) {
            EXPECT_EQ(so->data.get("mark"), Value(r.merged));
        } else {
            EXPECT_FALSE(so->data.has("mark"));
        }
        EXPECT_FALSE(exists("urno_reserve1"));
        EXPECT_FALSE(exists("urno_reserve2"));
        if (r.merged) {
            EXPECT_EQ(readValue("urno_prim").get("mark"), Value(r.merged));  // flushed
        }
    }
}

// An old primary has neither a master beside it nor a counter inside. Its tree is taken over, and
// the opening then writes both copies and the master.
TEST_F(MyFileObjectTest, OldPrimaryWithoutMasterIsConverted) {
    writeValue("urno_prim", Value::object({{"money", 3.5}, {"souchiNumArray", Value::array({1, 2, 3})}}));
    auto so = MyFileObject::getLocal(runtime, "urno");
    EXPECT_EQ(so->FILE_STATUS, MyFileObject::READ_OLD_RESERVE);
    EXPECT_EQ(so->data.get("money"), Value(3.5));
    EXPECT_EQ(readValue("urno_prim").get("souchiNumArray"), Value::array({1, 2, 3}));
    EXPECT_EQ(shared("urno_seco").get("money"), Value(3.5));
    EXPECT_TRUE(exists("urno_master"));
}

TEST_F(MyFileObjectTest, OldSecondaryNewerThanOldPrimaryWins) {
    writeValue("urno_prim", Value::object({{"mark", "prim"}}));
    // Neither tree has a counter, so age decides. Moving the primary an hour back makes the
    // secondary, written just now, clearly the newer one.
    std::filesystem::last_write_time(file("urno_prim"),
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    putShared("urno_seco", Value::object({{"mark", "seco"}}));
    auto so = MyFileObject::getLocal(runtime, "urno");
    EXPECT_EQ(so->data.get("mark"), Value("seco"));
}

// The layout is that of the two conversions above except for the counters 4 and 5. These keep both
// trees from being taken over, and the game starts without a mark.
TEST_F(MyFileObjectTest, NoMasterAndCountersAboveZeroConvertNothing) {
    writeValue("urno_prim", tree(4, "prim"));
    putShared("urno_seco", tree(5, "seco"));
    auto so = MyFileObject::getLocal(runtime, "urno");
    EXPECT_FALSE(so->data.has("mark"));
    EXPECT_EQ(so->data.get("oldSharedObjectDataConvertedFlg"), Value(1));
    EXPECT_EQ(so->FILE_STATUS, MyFileObject::READ_OLD_RESERVE);  // step 14 on a first opening
}

TEST_F(MyFileObjectTest, GameTreeSurvivesBothCopies) {
    Value game = urno_test::gameTree(9);
    auto so = MyFileObject::getLocal(runtime, "urno");
    MfoRules::copyAllKeys(so->data, game);
    ASSERT_TRUE(so->flush());
    // Sends the same tree to the secondary as well, so the start has to find the whole game
    // whichever copy it uses.
    so->_onDeactivateFirst();
    ASSERT_TRUE(so->flush());
    restart();
    so = MyFileObject::getLocal(runtime, "urno");
    for (const auto& k : game.keys()) {
        // The counter belongs to the store and changes with each flush, so it cannot match the one
        // in the game tree.
        if (k == "savelastIterator") continue;
        // An int past 2^28 comes back as a Number; its value is the same.
        EXPECT_EQ(so->data.get(k).toJson(), game.get(k).toJson()) << k;
    }
}

// getLocal still returns an object for a refused name, so a caller learns of it from DENY_FLG and
// the failed flush. Joined to the folder, this name would have put evil_prim in the parent
// directory.
TEST_F(MyFileObjectTest, BadNameCannotLeaveTheFolder) {
    auto so = MyFileObject::getLocal(runtime, "../evil");
    EXPECT_EQ(so->DENY_FLG, 1);
    EXPECT_FALSE(so->flush());
    EXPECT_FALSE(std::filesystem::exists(dir.parent_path() / "evil_prim"));
}

}  // namespace

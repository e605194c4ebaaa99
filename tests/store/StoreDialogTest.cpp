// The load-error dialog: shown once, two taps to wipe, kept
// beneath a full-screen ad frame.
#include "runtime/app/Runtime.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/Shape.h"
#include "store/MyFileObject.h"
#include "tests/store/StoreFixture.h"

using rt::Value;
using urno_test::StoreFixture;

namespace {

class StoreDialogTest : public StoreFixture {
protected:
    // Master present, primary missing, secondary empty: nothing can be read.
    std::shared_ptr<MyFileObject> openUnreadable() {
        writeMaster();
        return MyFileObject::getLocal(runtime, "urno");
    }
    std::shared_ptr<rt::MovieClip> dialogOf(MyFileObject& so) { return so.alertDialog->child<rt::MovieClip>("dialog"); }
    void tapInitButton(MyFileObject& so) {
        auto btn = dialogOf(so)->getChildByName("init_btn");
        ASSERT_TRUE(btn);
        auto b = btn->getBounds();
        auto& stage = runtime.application().stage();
        stage.pointerDown(b.x + b.width / 2, b.y + b.height / 2);
        stage.pointerUp(b.x + b.width / 2, b.y + b.height / 2);
    }
};

class FakeZengamen : public rt::Sprite {
public:
    std::string className() const override { return "Zengamen"; }
};

TEST_F(StoreDialogTest, UnreadableStoreShowsTheDialogAndTwoTapsWipe) {
    auto so = openUnreadable();
    EXPECT_EQ(so->FILE_STATUS, MyFileObject::READ_FAILURE);
    EXPECT_EQ(so->primErrorFlg, MyFileObject::ERROR_TYPE_NOTFOUND);
    EXPECT_EQ(so->secoErrorFlg, MyFileObject::ERROR_TYPE_NOTFOUND);
    EXPECT_EQ(bytes("urno_errorlog"), (std::vector<uint8_t>{0, 0, 0, 1}));
    EXPECT_EQ(so->DENY_FLG, 1);
    EXPECT_EQ(MyFileObject::ERROR_FLG, 1);
    EXPECT_EQ(MyFileObject::ALERT_FLG, 1);
    EXPECT_FALSE(so->isExist());
    EXPECT_EQ(so->data, Value::object({{"savelastIterator", 1}}));
    // On the root, in front, named after the store.
    ASSERT_EQ(so->parent(), root.get());
    EXPECT_EQ(root->getChildIndex(so.get()), root->numChildren() - 1);
    EXPECT_EQ(root->getChildByName("urno"), so);
    EXPECT_TRUE(so->visible);
    ASSERT_TRUE(so->alertDialog);
    EXPECT_EQ(so->getChildByName("alertDialog"), so->alertDialog);
    EXPECT_EQ(dialogOf(*so)->currentFrame(), 1);
    EXPECT_FALSE(so->alertDialog->getChildByName("restart_dialog")->visible);
    EXPECT_EQ(so->alertDialog->getChildByName("bg_guide"), nullptr);  // left as soon as displayed
    EXPECT_EQ(MyFileObject::RESET_DIALOG_FLG, 1);

    auto other = MyFileObject::getLocal(runtime, "ng_ad_string");
    EXPECT_FALSE(other->flush());  // no store writes in this run
    EXPECT_FALSE(so->flush());
    EXPECT_EQ(other->loaded_iterator, 0);  // refused without raising the counter, its step-14 flush too

    tapInitButton(*so);
    EXPECT_EQ(MyFileObject::RESET_DIALOG_FLG, 2);
    EXPECT_EQ(dialogOf(*so)->currentFrame(), 2);
    EXPECT_TRUE(dialogOf(*so)->getChildByName("init_btn"));
    EXPECT_FALSE(exists("urno_prim"));  // nothing else yet

    tapInitButton(*so);
    EXPECT_EQ(MyFileObject::RESET_DIALOG_FLG, 3);
    EXPECT_TRUE(so->alertDialog->getChildByName("restart_dialog")->visible);
    EXPECT_FALSE(dialogOf(*so)->visible);
    // Every store in the table was set up afresh; nothing saves until restart.
    EXPECT_EQ(readValue("urno_prim"), Value::object({{"savelastIterator", 1}}));
    EXPECT_EQ(readValue("ng_ad_string_prim"), Value::object({{"savelastIterator", 1}}));
    EXPECT_FALSE(exists("urno_errorlog"));
    EXPECT_FALSE(so->flush());
    tapInitButton(*so);
    EXPECT_EQ(MyFileObject::RESET_DIALOG_FLG, 3);

    // The restart opens the fresh store, and takes in the old shared object
    // again: the fresh tree lacks the flag.
    putShared("urno", Value::object({{"money", 50.0}}));
    restart();
    runtime.renewApplication();
    auto again = MyFileObject::getLocal(runtime, "urno");
    EXPECT_EQ(again->FILE_STATUS, MyFileObject::READ_OLD_RESERVE);
    EXPECT_EQ(again->data.get("money"), Value(50.0));
    EXPECT_TRUE(again->flush());
}

TEST_F(StoreDialogTest, ShownOncePerRun) {
    auto so = openUnreadable();
    auto dialog = so->alertDialog;
    so->viewAlertMessage();
    EXPECT_EQ(so->alertDialog, dialog);
    EXPECT_EQ(root->numChildren(), 1);
    // A second failing store shows nothing more.
    writeBytes("other_master", {0, 0, 0, 1});
    auto other = MyFileObject::getLocal(runtime, "other");
    EXPECT_EQ(other->FILE_STATUS, MyFileObject::READ_FAILURE);
    EXPECT_EQ(other->parent(), nullptr);
}

TEST_F(StoreDialogTest, FullScreenAdStaysInFront) {
    auto so = openUnreadable();
    auto screen = std::make_shared<rt::Sprite>();
    root->addChild(screen);  // a screen added later covers the dialog...
    auto ad = std::make_shared<FakeZengamen>();
    root->addChild(ad);
    root->addChild(std::make_shared<rt::Sprite>());
    runtime.application().runFrame();  // ...until the check sees the count change
    int n = root->numChildren();
    EXPECT_EQ(root->getChildIndex(ad.get()), n - 1);
    EXPECT_EQ(root->getChildIndex(so.get()), n - 2);
    EXPECT_EQ(so->memento_main_children, n);
}

// As the game has it: the root adds its ad frames and the game screen after
// the store showed the dialog. On every frame the dialog comes back to the
// front, so both taps reach it, never the game beneath.
TEST_F(StoreDialogTest, DialogStandsInFrontOfScreensAddedLater) {
    auto so = openUnreadable();
    int gameTaps = 0;
    auto screen = [&](const char* name) {
        auto s = std::make_shared<rt::Sprite>();
        s->name = name;
        auto cover = std::make_shared<rt::Shape>();
        cover->fillRect(0, 0, 640, 960, 0xFF336699);
        s->addChild(cover);
        s->addEventListener(rt::Event::MOUSE_DOWN, [&](rt::Event&) { ++gameTaps; });
        root->addChild(s);
    };
    screen("ad_appJisha");
    screen("gameScene");
    runtime.application().runFrame();
    EXPECT_EQ(root->getChildIndex(so.get()), root->numChildren() - 1);
    tapInitButton(*so);
    EXPECT_EQ(MyFileObject::RESET_DIALOG_FLG, 2);
    screen("shopScene");  // a screen switch between frames
    runtime.application().runFrame();
    tapInitButton(*so);
    EXPECT_EQ(MyFileObject::RESET_DIALOG_FLG, 3);
    EXPECT_EQ(gameTaps, 0);
    // The restart page stays in front too.
    screen("gameScene2");
    runtime.application().runFrame();
    EXPECT_EQ(root->getChildIndex(so.get()), root->numChildren() - 1);
    EXPECT_TRUE(so->alertDialog->getChildByName("restart_dialog")->visible);
}

TEST_F(StoreDialogTest, DialogIgnoredWhenClosedOrWithoutRoot) {
    root->parent()->removeChild(root.get());
    auto so = openUnreadable();
    EXPECT_EQ(MyFileObject::ALERT_FLG, 0);  // no root: not shown
    EXPECT_EQ(so->DENY_FLG, 1);
    EXPECT_FALSE(so->flush());
}

}  // namespace

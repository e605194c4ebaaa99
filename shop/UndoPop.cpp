/*
 * Builds a hidden confirmation window once and shows it on demand, with one line for the kept save
 * and one for the current one. _open fills the lines and connects the two buttons; _close hides
 * the window and disconnects them, so the listeners exist only while it is shown. Accepting closes
 * the window, asks the store to restore the kept save and, if that succeeds, calls
 * continueFromStore. That step needs no window: it rebuilds the game state in Main from the
 * store's data, silences the sound and opens the game screen.
 */
#include "shop/UndoPop.h"

#include "core/Main.h"
#include "core/MyUtil.h"
#include "game/Layout.h"
#include "game/TextFit.h"
#include "runtime/app/Application.h"
#include "runtime/app/Runtime.h"
#include "runtime/display/Bitmap.h"
#include "runtime/display/Fields.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/Shape.h"
#include "runtime/display/TextField.h"
#include "sound/SoundMaster.h"
#include "store/MyFileObject.h"

namespace urno {

namespace {

// A text style of the library, taken from a laid-out field of a clip.
rt::TextStyle styleOf(const rt::Symbols& symbols, const std::string& clip, const std::string& field, int frame = 1) {
    // A throwaway clip is laid out just to read one field's style; a field that is not found gives
    // the default style.
    auto mc = std::make_shared<rt::MovieClip>(symbols);
    layout::bind(*mc, clip);
    mc->gotoAndStop(frame);
    if (auto t = mc->child<rt::TextField>(field)) return t->style();
    return rt::TextStyle{};
}

std::shared_ptr<rt::TextField> text(const rt::Symbols& symbols, const std::string& s, rt::TextStyle st, double x,
                                    double y, double w, double h, double size) {
    st.width = w;
    st.height = h;
    st.size = size;
    auto t = std::make_shared<rt::TextField>(s, st, symbols.text());
    t->x = x;
    t->y = y;
    t->mouseEnabled = false;
    return t;
}

// A kit button (its picture centred on the origin) with a label.
std::shared_ptr<rt::Sprite> button(const rt::Symbols& symbols, const std::string& picture, double scale,
                                   const std::string& label, double size) {
    auto b = std::make_shared<rt::Sprite>();
    auto bm = std::make_shared<rt::Bitmap>(layout::picture(symbols, picture));
    bm->scaleX = bm->scaleY = scale;
    b->addChild(bm);
    // Measured after scaling and in the button's own space, so the shift below centres the picture
    // as drawn: bounds from 0 to 200 across put it at x -100.
    rt::Rect r = bm->getBounds(b.get());
    bm->x = -(r.x + r.width / 2);
    bm->y = -(r.y + r.height / 2);
    rt::TextStyle st = styleOf(symbols, "AlertInitBtn", "label");
    st.align = rt::TextAlign::Center;
    b->addChild(text(symbols, label, st, -r.width / 2, -size * 0.75, r.width, size * 1.5, size));
    // Presses on the picture or the label then count as presses on the button, where the listeners
    // are attached.
    b->mouseChildren = false;
    return b;
}

std::string gameLine(const char* which, const rt::Value& t) {
    double made = t.get("totalMakeMoney").asNumber(0);
    int32_t devices = 0;
    // Null entries, non-numbers and values under 1 add nothing: 3, null, -2 and 5 give 8 devices.
    if (const rt::ValueArray* a = t.get("souchiNumArray").arrayData())
        for (const auto& e : a->items)
            if (e && e->isNumber() && e->asNumber() >= 1) devices += e->toInt32();
    return std::string(which) + "  " + MyUtil::moneyText(made > 0 ? made : 0) + "  " + MyUtil::koText(devices);
}

}  // namespace

UndoPop::UndoPop(Main& m) : main_(m) {
    const rt::Symbols& symbols = m.symbols();
    visible = false;
    // Added first, so it lies behind everything else. It spans -180 to 820 across and -320 to 1280
    // down.
    auto dim = std::make_shared<rt::Shape>(1000, 1600, 0xC0000000);
    dim->x = -180;
    dim->y = -320;
    dim->name = "dim";
    addChild(dim);
    auto window = std::make_shared<rt::MovieClip>(symbols);
    layout::bind(*window, "AlertWindow");
    window->x = 50;
    window->y = 260;
    window->name = "window";
    addChild(window);
    title_text = text(symbols, "まえのデータに もどしますか?", styleOf(symbols, "AlertDialogPages", "title"), 70, 290,
                      500, 48, 30);
    title_text->name = "title_text";
    addChild(title_text);
    rt::TextStyle story = styleOf(symbols, "AlertDialogPages", "msg");
    msg_text =
        text(symbols, "よみこむまえの セーブに もどします。\nいまの セーブも のこるので\nまた もどすことも できます。",
             story, 80, 344, 480, 130, 24);
    msg_text->name = "msg_text";
    addChild(msg_text);
    rt::TextStyle line = story;
    // The same style serves both save lines; text() takes it by value, so the later change of
    // colour leaves kept_text as it is.
    line.multiline = false;
    line.color = 0xFFF27A;
    kept_text = text(symbols, "", line, 80, 478, 480, 30, 22);
    kept_text->name = "kept_text";
    addChild(kept_text);
    line.color = 0xC8D0FF;
    now_text = text(symbols, "", line, 80, 512, 480, 30, 22);
    now_text->name = "now_text";
    addChild(now_text);
    yes_btn = button(symbols, "BtnR_M", 1, "もどす", 28);
    yes_btn->x = 200;
    yes_btn->y = 600;
    yes_btn->name = "yes_btn";
    addChild(yes_btn);
    no_btn = button(symbols, "BtnB_M", 1, "やめる", 28);
    no_btn->x = 440;
    no_btn->y = 600;
    no_btn->name = "no_btn";
    addChild(no_btn);
}

UndoPop::~UndoPop() {
    // Both listeners capture this, so they must not outlive the popup.
    yesH_.remove();
    noH_.remove();
}

void UndoPop::_open(const rt::Value& kept, const rt::Value& now) {
    stat = 1;
    visible = true;
    fitText(kept_text, gameLine("まえのデータ", kept));
    fitText(now_text, gameLine("いまのデータ", now));
    // Opening twice without a close in between could otherwise leave two listeners on each button.
    yesH_.remove();
    noH_.remove();
    yesH_ = yes_btn->addEventListener(rt::Event::MOUSE_DOWN, [this](rt::Event&) { _yes_btn(); });
    noH_ = no_btn->addEventListener(rt::Event::MOUSE_DOWN, [this](rt::Event&) {
        main_.playSE("clickSound");
        _close();
    });
}

void UndoPop::_close() {
    stat = 0;
    visible = false;
    yesH_.remove();
    noH_.remove();
}

void UndoPop::_yes_btn() {
    main_.playSE("clickSound");
    // Closed before the restore is tried, so the popup goes away whether or not the save changes.
    _close();
    // Nothing changed (the slot unreadable, the journal not written): the
    // game goes on as it was.
    if (!main_.so || !main_.so->restoreBeforeImport()) return;
    continueFromStore(main_);
}

void UndoPop::continueFromStore(Main& m) {
    // A view of m and not a copy: the reset and the load below act on the live game.
    GameState& state = m;
    state = GameState{};
    if (state.loadOrInit(m.data(), m.runtime().application().wallMs())) m.flush();
    // Whatever is set on the state has to come after the reset above, which would wipe it.
    state.culcFlg = 3;
    m.culcAllMps();
    m.soundNg = m.data().get("soundNg").toInt32() == 1 ? 1 : 0;
    // As after a long absence: the new screen's music starts afresh.
    if (m.soundMaster) {
        m.soundMaster->stopBGM();
        m.soundMaster->stopSEAll();
    }
    m.mainSoundFlg = 0;
    m.toGame();
}

nlohmann::json UndoPop::fields() const {
    // Not printed: the display objects, the game and the listener handles: the picture shows them.
    URNO_NOT_PRINTED(yes_btn, no_btn, title_text, msg_text, kept_text, now_text, main_, yesH_, noH_);
    return URNO_FIELDS(stat);
}

}  // namespace urno

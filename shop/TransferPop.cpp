/*
 * Moves the game's save between devices through a popup of pages, with stat naming the page shown.
 * A tap or a service answer sets the members that the next page reads, then calls show(), which
 * throws the old page away and builds the new one from them. One path encodes the live save and
 * gets a code for it; the other claims a code, compares both saves, writes the claimed one as a
 * reserve, confirms and restarts the game. Each request whose answer matters takes a new
 * requestNo_, and its callback drops out if the popup is gone or the number has moved on. From
 * claim to confirm or release, claimToken_ stands for the hold on the code.
 */
#include "shop/TransferPop.h"

#include <functional>
#include <utility>

#include "core/BuildSettings.h"
#include "core/Main.h"
#include "core/MyUtil.h"
#include "game/TextFit.h"
#include "runtime/app/Application.h"
#include "runtime/app/Runtime.h"
#include "runtime/display/Fields.h"
#include "runtime/display/Shape.h"
#include "runtime/display/Symbols.h"
#include "runtime/display/TextField.h"
#include "runtime/value/Amf3.h"
#include "store/MyFileObject.h"
#include "store/SaveKeyTable.h"
#include "transfer/TransferClient.h"

namespace urno {

namespace {

// The popups' colours (the ui palette).
constexpr uint32_t kOutline = 0xFF120A20;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kRim = 0xFFC8D0E8;
constexpr uint32_t kNavy = 0xFF1C1848;
constexpr uint32_t kNavyLow = 0xFF2C2870;
// The text colours from here down have no alpha byte, unlike the fills above, which need theirs to
// be opaque.
constexpr uint32_t kTitle = 0xFFF27A;
constexpr uint32_t kLabel = 0xA8C8FF;
constexpr uint32_t kNote = 0xC8D0FF;
constexpr uint32_t kTextOutline = 0x1A1030;

// Button colours: top edge, face, bottom edge, the text's outline.
struct ButtonColours {
    // hi, mid and lo are fills with an alpha byte; ink goes to a text style and has none.
    uint32_t hi, mid, lo, ink;
};
// The rows are found by position, so their order must stay that of the enum below.
constexpr ButtonColours kButtons[] = {
    {0xFFFFF6B0, 0xFFFFD848, 0xFFD89818, 0x4A2400},  // gold: the step forward
    {0xFFA0F080, 0xFF40C060, 0xFF207838, 0x0A3010},  // green
    {0xFFC8CCD8, 0xFF9AA0B8, 0xFF606878, 0x1A1030},  // grey: back
    {0xFFA8E8FF, 0xFF48A8F0, 0xFF2060C0, 0x0A1838},  // blue: keys
    {0xFF5A58C0, 0xFF2C2870, 0xFF1C1848, 0x120A20},  // navy: the data screen's row, like the menu bar
};
enum { GOLD, GREEN, GREY, BLUE, NAVY };

// Frames and buttons are drawn in whole multiples of this, which gives them their stepped,
// pixel-like edges.
constexpr double P = 4;  // one art pixel at the popups' scale

// Only the sign of align counts: below 0 is left, 0 is centred, above 0 is right.
rt::TextStyle style(double size, uint32_t colour, int align, double w, double h, bool multiline, uint32_t ink) {
    rt::TextStyle s;
    s.size = size;
    s.color = colour;
    s.align = align < 0 ? rt::TextAlign::Left : align > 0 ? rt::TextAlign::Right : rt::TextAlign::Center;
    s.width = w;
    s.height = h;
    s.multiline = multiline;
    s.leading = multiline ? 6 : 0;
    // Large text gets the heavier outline: a title at 34 gets 3, a note at 20 gets 2.
    s.outline = size >= 26 ? 3 : 2;
    s.outlineColor = ink;
    return s;
}

// The password as shown while it is typed: "1 2 _ _".
std::string slots(const std::string& typed, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        // The space goes before each place but the first, so four places make seven characters
        // however many are typed, and the centred text doesn't shift.
        if (i) out += ' ';
        out += i < typed.size() ? typed[i] : '_';
    }
    return out;
}

// The code as shown while it is typed: "ABCD-EF__-____".
std::string codeSlots(const std::string& typed) {
    std::string out;
    for (size_t i = 0; i < 12; ++i) {
        // Dashes come before places 4 and 8, so twelve places show as 14 characters. The dashes
        // are display only: the typed string holds none, and its length is compared with 12.
        if (i && i % 4 == 0) out += '-';
        out += i < typed.size() ? typed[i] : '_';
    }
    return out;
}

}  // namespace

// The popup starts hidden with no page; _open() builds the first one. The game is held by plain
// pointer and must outlive the popup.
TransferPop::TransferPop(Main& m) : rt::MovieClip(m.symbols()), parentMC_(&m) {
    name = "transfer_pop";
    visible = false;
}

// The listeners capture this popup by plain pointer, so they are unhooked before it goes.
TransferPop::~TransferPop() {
    for (auto& h : handles_) h.remove();
}

void TransferPop::playSE(const std::string& n) {
    if (parentMC_) parentMC_->playSE(n);
}

// Input, message and claimed save from an earlier visit are dropped before the menu is built.
// issuedCode and expiresAt may stay, since the ISSUED page is shown only after an answer has set
// both.
void TransferPop::_open() {
    password.clear();
    code.clear();
    message.clear();
    claimed_.reset();
    visible = true;
    show(MENU);
}

void TransferPop::_close() {
    ++requestNo_;  // an answer still on its way finds the popup closed
    // Leaving the compare page this way gives the claimed code back; with no token held it just
    // drops the claimed save.
    release();
    stat = CLOSED;
    visible = false;
    for (auto& h : handles_) h.remove();
    handles_.clear();
    if (page_) removeChild(page_);
    page_.reset();
}

// build() reads the members at once, so whatever the page displays must be set before this call.
void TransferPop::show(int32_t page) {
    stat = page;
    build();
}

// ---- parts --------------------------------------------------------------------

void TransferPop::window(double x, double y, double w, double h) {
    auto s = std::make_shared<rt::Shape>();
    // The shadow has the window's size but sits 2 * P right and down, so the drawing reaches 8
    // past w and h.
    s->fillRect(x + 2 * P, y + 2 * P, w, h, kOutline);  // shadow
    // Two overlapping rectangles, one narrower and one shorter, make the outline and leave a P by
    // P notch at each corner. The layers after them step inwards by P each.
    s->fillRect(x + P, y, w - 2 * P, h, kOutline);
    s->fillRect(x, y + P, w, h - 2 * P, kOutline);
    s->fillRect(x + P, y + P, w - 2 * P, h - 2 * P, kWhite);
    s->fillRect(x + 2 * P, y + 2 * P, w - 4 * P, h - 4 * P, kNavy);
    s->fillRect(x + 3 * P, y + 3 * P, w - 6 * P, h - 6 * P, kRim);
    s->fillRect(x + 4 * P, y + 4 * P, w - 8 * P, h - 8 * P, kNavy);
    // The lighter band is the bottom fifth of the inner field. For h = 700 that is (700 - 32) / 5
    // = 133.6, ending 16 above the window's lower edge.
    double band = (h - 8 * P) / 5;
    s->fillRect(x + 4 * P, y + h - 4 * P - band, w - 8 * P, band, kNavyLow);
    page_->addChild(s);
}

std::shared_ptr<rt::TextField> TransferPop::text(const std::string& n, const std::string& t, double x, double y,
                                                 double w, double h, double size, uint32_t colour, int align,
                                                 bool multiline) {
    // The field goes on page_, which must exist, and lies over what was added before it. Boxes are
    // therefore added before their text.
    auto f =
        std::make_shared<rt::TextField>(t, style(size, colour, align, w, h, multiline, kTextOutline), symbols().text());
    f->name = n;
    f->x = x;
    f->y = y;
    // A label must not take a press meant for what lies beneath it.
    f->mouseEnabled = false;
    page_->addChild(f);
    return f;
}

void TransferPop::title(const std::string& t, double y) {
    text("title_text", t, 60, y, 520, 50, 34, kTitle, 0);
}

std::shared_ptr<rt::Sprite> TransferPop::makeButton(const std::string& label, double w, double h, int colour,
                                                    double textSize) {
    // colour is used as an index with no range check, so pass one of the enum's names and not a
    // colour value.
    const ButtonColours& c = kButtons[colour];
    auto b = std::make_shared<rt::Sprite>();
    // Presses land on the button itself, where the listener sits, and not on its shape or label.
    b->mouseChildren = false;
    auto s = std::make_shared<rt::Shape>();
    // The shadow runs 2 * P below h, so a button really takes up h + 8. Rows of keys need a gap
    // larger than 8 to stay apart.
    s->fillRect(P, h, w - 2 * P, 2 * P, kOutline);  // shadow
    s->fillRect(P, 0, w - 2 * P, h, kOutline);
    s->fillRect(0, P, w, h - 2 * P, kOutline);
    s->fillRect(P, P, w - 2 * P, h - 2 * P, c.mid);
    s->fillRect(2 * P, P, w - 4 * P, 2 * P, c.hi);
    s->fillRect(P, h - 4 * P, w - 2 * P, 3 * P, c.lo);
    b->addChild(s);
    // The label's box grows with its text and is centred, then lifted by half an art pixel to
    // allow for the dark lower edge. At size 30 and h = 64, th is 45 and y is 9.5 - 2 = 7.5.
    double th = textSize * 1.3 + 6;
    auto f =
        std::make_shared<rt::TextField>(label, style(textSize, 0xFFFFFF, 0, w, th, false, c.ink), symbols().text());
    f->y = (h - th) / 2 - P / 2;
    b->addChild(f);
    return b;
}

std::shared_ptr<rt::DisplayObjectContainer> TransferPop::button(const std::string& n, const std::string& label,
                                                                double x, double y, double w, double h, int colour,
                                                                std::function<void()> tapped, double textSize) {
    auto b = makeButton(label, w, h, colour, textSize);
    b->name = n;
    b->x = x;
    b->y = y;
    page_->addChild(b);
    // The action runs on the press, not the release. The handle is kept so that build() and
    // _close() can unhook it with the page.
    handles_.push_back(b->addEventListener(rt::Event::MOUSE_DOWN, [fn = std::move(tapped)](rt::Event&) { fn(); }));
    return b;
}

void TransferPop::digitPad(double top) {
    // 1 2 3 / 4 5 6 / 7 8 9 / . 0 けす
    const double w = 110, h = 70, gap = 14, left = (640 - 3 * w - 2 * gap) / 2;
    // Here left is 141, so the columns start at 141, 265 and 389. With top = 392 the rows start at
    // 392, 474, 556 and 638, and the last ends at 716 with its shadow, clear of the buttons at
    // 738. Key 9 is the 0 in the middle of the last row and key 10 deletes.
    for (int i = 0; i < 11; ++i) {
        int col = i < 9 ? i % 3 : i == 9 ? 1 : 2;
        int row = i < 9 ? i / 3 : 3;
        double x = left + col * (w + gap), y = top + row * (h + 12);
        if (i == 10)
            padKey(0, x, y, w, h, 28, password, TransferPro::addDigit, &TransferPop::typedPassword);
        else
            padKey(static_cast<char>(i < 9 ? '1' + i : '0'), x, y, w, h, 36, password, TransferPro::addDigit,
                   &TransferPop::typedPassword);
    }
}

// The listener keeps target by reference, so it must live as long as this popup, as password and
// code do. typed is the member that redraws the page after a change.
void TransferPop::padKey(char key, double x, double y, double w, double h, double textSize, std::string& target,
                         bool (*add)(std::string&, char), void (TransferPop::*typed)()) {
    // The delete key is the character with value 0, which is not the digit '0'.
    const bool del = key == 0;
    button(
        del ? std::string("key_del") : std::string("key_") + key, del ? std::string("けす") : std::string(1, key), x, y,
        w, h, del ? GREY : BLUE,
        [this, key, del, &target, add, typed] {
            playSE("clickSound");
            // add decides whether the character is taken, and its result is not needed because the
            // text is redrawn either way. Deleting checks for an empty string first, as pop_back()
            // on one is undefined.
            if (!del)
                add(target, key);
            else if (!target.empty())
                target.pop_back();
            (this->*typed)();
        },
        textSize);
}

// ---- pages ------------------------------------------------------------------------

void TransferPop::build() {
    for (auto& h : handles_) h.remove();
    handles_.clear();
    // Only some pages make these fields. Cleared here, they can't point at text of a page that has
    // gone, and typedPassword() and typedCode() skip them when null.
    passText_.reset();
    codeText_.reset();
    if (page_) removeChild(page_);
    page_ = std::make_shared<rt::Sprite>();
    page_->name = "page";
    addChild(page_);
    // The dimmer takes every press outside the window.
    page_->addChild(std::make_shared<rt::Shape>(840, 1160, 0xB005030C));
    // The dimmer is child 0 because nothing else is on the page yet. Moved by -100, it covers -100
    // to 740 across and -100 to 1060 down, and the window is then drawn over it.
    page_->getChildAt(0)->x = -100;
    page_->getChildAt(0)->y = -100;
    window(30, 130, 580, 700);
    switch (stat) {
        case MENU:
            buildMenu();
            break;
        case SET_PASSWORD:
            buildPassword(true);
            break;
        case ENTER_PASSWORD:
            buildPassword(false);
            break;
        case ENTER_CODE:
            buildCode();
            break;
        case ISSUING:
            buildWait("コードを発行しています…");
            break;
        case CLAIMING:
            buildWait("データを受けとっています…");
            break;
        case CONFIRMING:
            buildWait("引き継ぎを完了しています…");
            break;
        case ISSUED:
            buildIssued();
            break;
        case COMPARE:
            buildCompare();
            break;
        case TAKEN:
            buildTaken();
            break;
        case FAILED:
            buildFailed();
            break;
        default:
            break;
    }
    // Every page but the last ones can be left (Esc on the desktop).
    if (stat != ISSUING && stat != CLAIMING && stat != CONFIRMING && stat != TAKEN) {
        // Added after the page's own parts, so it lies on top of the window's upper right corner.
        // The waiting pages move on by their answer, and TAKEN leaves only through the restart.
        auto close = std::make_shared<rt::MovieClip>(symbols(), "PopCloseBtn");
        close->name = "close_btn";
        close->x = 554;
        close->y = 106;
        page_->addChild(close);
        handles_.push_back(close->addEventListener(rt::Event::MOUSE_DOWN, [this](rt::Event&) {
            playSE("clickSound");
            _close();
        }));
    }
}

void TransferPop::buildMenu() {
    title("データ引き継ぎ", 164);
    text("info_text", "べつのスマホやパソコンへ\nいまのデータをうつせます。", 60, 228, 520, 80, 24, 0xFFFFFF, 0, true);
    text("-", "いまの端末で", 100, 326, 440, 26, 18, kLabel, 0);
    button("issue_btn", "コードを発行する", 100, 354, 440, 84, GOLD, [this] {
        playSE("clickSound");
        // Each path starts from empty input here, so nothing typed on the other path or on an
        // earlier try is carried over.
        password.clear();
        show(SET_PASSWORD);
    });
    text("-", "新しい端末で", 100, 476, 440, 26, 18, kLabel, 0);
    button("enter_btn", "コードを入力する", 100, 504, 440, 84, GREEN, [this] {
        playSE("clickSound");
        code.clear();
        password.clear();
        show(ENTER_CODE);
    });
    text("note_text", "コードは7日間、1回だけ使えます。\nパスワードは4けたの数字です。", 60, 640, 520, 70, 20, kNote, 0,
         true);
}

void TransferPop::buildPassword(bool issuing) {
    // One page serves both paths: issuing picks the wording, the page to go back to and the
    // request that OK sends.
    title(issuing ? "パスワードをきめる" : "パスワードを入力", 164);
    text("info_text",
         issuing ? "4けたの数字をきめてください。\n新しい端末で入力します。"
                 : "コード " + transfer::displayCode(code) + "\n発行したときの4けたの数字です。",
         60, 216, 520, 70, 22, 0xFFFFFF, 0, true);
    auto box = std::make_shared<rt::Shape>();
    box->fillRect(190, 292, 260, 84, kOutline);
    box->fillRect(194, 296, 252, 76, kRim);
    box->fillRect(198, 300, 244, 68, kOutline);
    page_->addChild(box);
    passText_ = text("pass_text", slots(password, 4), 190, 302, 260, 64, 48, 0xFFFFFF, 0);
    digitPad(392);
    button(
        "back_btn", "もどる", 70, 738, 200, 64, GREY,
        [this, issuing] {
            playSE("clickSound");
            // Going back to the code page leaves code as typed, so it can be corrected there.
            show(issuing ? MENU : ENTER_CODE);
        },
        28);
    button(
        "ok_btn", issuing ? "発行する" : "引き継ぐ", 300, 738, 270, 64, issuing ? GOLD : GREEN,
        [this, issuing] {
            // The button is only dimmed while digits are missing and still takes presses, so the
            // length is checked again here.
            if (password.size() != 4) {
                playSE("beepSound");
                return;
            }
            playSE("clickSound");
            issuing ? issue() : claim();
        },
        30);
    // Called last because it looks up ok_btn by name: the button must exist to start out dimmed.
    typedPassword();
}

void TransferPop::typedPassword() {
    if (passText_) passText_->setText(slots(password, 4));
    // With no page, or one without this button, there is nothing to dim. Full brightness comes at
    // exactly four digits.
    if (auto ok = page_ ? page_->getChildByName("ok_btn") : nullptr) {
        float k = password.size() == 4 ? 1.0f : 0.6f;
        ok->colorTransform = {k, k, k, 1};
    }
}

void TransferPop::buildCode() {
    title("コードを入力", 164);
    auto box = std::make_shared<rt::Shape>();
    box->fillRect(90, 218, 460, 80, kOutline);
    box->fillRect(94, 222, 452, 72, kRim);
    box->fillRect(98, 226, 444, 64, kOutline);
    page_->addChild(box);
    codeText_ = text("code_text", codeSlots(code), 90, 230, 460, 60, 40, 0xFFF6B0, 0);
    text("-", "0・1・I・L・O はコードに使いません", 60, 302, 520, 28, 18, kLabel, 0);
    std::string_view keys = TransferPro::codeAlphabet();
    const double w = 60, h = 64, gap = 6, left = (640 - 8 * w - 7 * gap) / 2, top = 340;
    // The loop runs one past the alphabet to place the delete key after the last character. Keys
    // stand eight to a row: left is 59, so key 9 is in column 1 of row 1, at x = 59 + 66 = 125 and
    // y = 340 + 74 = 414.
    for (size_t i = 0; i <= keys.size(); ++i) {
        double x = left + static_cast<double>(i % 8) * (w + gap), y = top + static_cast<double>(i / 8) * (h + 10);
        if (i == keys.size())
            padKey(0, x, y, w, h, 20, code, TransferPro::addCodeChar, &TransferPop::typedCode);
        else
            padKey(keys[i], x, y, w, h, 32, code, TransferPro::addCodeChar, &TransferPop::typedCode);
    }
    button(
        "back_btn", "もどる", 70, 738, 200, 64, GREY,
        [this] {
            playSE("clickSound");
            show(MENU);
        },
        28);
    button(
        "ok_btn", "つぎへ", 300, 738, 270, 64, GREEN,
        [this] {
            // As on the password page, the dimmed button still takes presses and a short code is
            // turned away with a beep.
            if (code.size() != 12) {
                playSE("beepSound");
                return;
            }
            playSE("clickSound");
            // A password typed for an earlier code must not be filled in for this one.
            password.clear();
            show(ENTER_PASSWORD);
        },
        30);
    // Sets the dimming for a code kept from before: coming back with all twelve characters shows
    // OK bright at once.
    typedCode();
}

void TransferPop::typedCode() {
    if (codeText_) codeText_->setText(codeSlots(code));
    if (auto ok = page_ ? page_->getChildByName("ok_btn") : nullptr) {
        float k = code.size() == 12 ? 1.0f : 0.6f;
        ok->colorTransform = {k, k, k, 1};
    }
}

// This page has no buttons and gets no close button from build(), so the request's callback must
// lead to another page on success and on failure.
void TransferPop::buildWait(const std::string& what) {
    title("データ引き継ぎ", 164);
    text("info_text", what, 60, 420, 520, 40, 26, 0xFFFFFF, 0);
}

void TransferPop::buildIssued() {
    title("引き継ぎコード", 164);
    text("-", "コード", 60, 222, 520, 26, 18, kLabel, 0);
    auto box = std::make_shared<rt::Shape>();
    box->fillRect(70, 248, 500, 80, kOutline);
    box->fillRect(74, 252, 492, 72, kRim);
    box->fillRect(78, 256, 484, 64, kOutline);
    page_->addChild(box);
    text("code_text", transfer::displayCode(issuedCode), 70, 258, 500, 64, 46, 0xFFF6B0, 0);
    text("-", "パスワード", 60, 346, 520, 26, 18, kLabel, 0);
    // This is the password as typed for the request. It must not be cleared between issue() and
    // this page, or the player couldn't note it down.
    text("pass_text", password, 60, 372, 520, 56, 42, 0xFFFFFF, 0);
    text("-", "有効期限", 60, 440, 520, 26, 18, kLabel, 0);
    // expiresAt is kept as the service sent it and is scaled by 1000 only here, for dateText.
    text("expiry_text", TransferPro::dateText(expiresAt * 1000) + " まで", 60, 466, 520, 42, 28, 0xFFFFFF, 0);
    text("note_text",
         "新しい端末の「データ引き継ぎ」で\nコードとパスワードを入力してください。\nコードは1回だけ使えます。メモしてね"
         "！",
         50, 530, 540, 120, 21, kNote, 0, true);
    button("ok_btn", "とじる", 170, 712, 300, 72, GOLD, [this] {
        playSE("clickSound");
        _close();
    });
}

void TransferPop::buildCompare() {
    title("データをくらべる", 164);
    const std::string heads[2] = {"いまのデータ", "引き継ぐデータ"};
    // heads, sums and names share the index i: 0 is this device's save, 1 the claimed one. claim()
    // fills both summaries before this page is shown.
    const TransferPro::SaveSummary* sums[2] = {&mine_, &theirs_};
    const char* names[2] = {"mine", "theirs"};
    for (int i = 0; i < 2; ++i) {
        double x = 50 + i * 280;
        auto col = std::make_shared<rt::Shape>();
        // farther is -1 when this device's save is marked, 1 when the claimed one is. With any
        // other value neither column gets the mark.
        bool mark = farther == (i == 0 ? -1 : 1);
        col->fillRect(x, 236, 260, 360, mark ? 0xFFFFD848 : kRim);
        col->fillRect(x + P, 236 + P, 260 - 2 * P, 360 - 2 * P, kOutline);
        col->fillRect(x + 2 * P, 236 + 2 * P, 260 - 4 * P, 360 - 4 * P, 0xFF26226A);
        page_->addChild(col);
        std::string n = names[i];
        text(n + "_head", heads[i], x, 250, 260, 36, 26, i == 0 ? 0xFFFFFF : 0xFFF6B0, 0);
        const TransferPro::SaveSummary& s = *sums[i];
        const std::pair<const char*, std::string> rows[] = {
            {"そうかくとくゴールド", MyUtil::moneyText(s.totalMakeMoney)},
            {"そうち", MyUtil::koText(static_cast<int32_t>(s.devices))},
            {"ツボタップ回数", MyUtil::kaiText(s.tapCount)},
            {"フィーバー回数", MyUtil::kaiText(s.feverTimeNum)},
        };
        // The count must match rows. They start at 298, 370, 442 and 514, and the last value ends
        // at 514 + 24 + 34 = 572, inside the column's end at 596.
        for (int r = 0; r < 4; ++r) {
            double y = 298 + r * 72;
            text("-", rows[r].first, x + 12, y, 236, 24, 17, kLabel, -1);
            fitText(text(n + "_" + std::to_string(r), "", x + 12, y + 24, 236, 34, 22, 0xFFFFFF, 1), rows[r].second);
        }
        if (mark) {
            // The plate spans 208 to 248, across the column's top edge at 236, and is added after
            // the column so that it covers the edge. The heading starts just below it, at 250.
            auto plate = std::make_shared<rt::Shape>();
            plate->fillRect(x + 40, 208, 180, 40, kOutline);
            plate->fillRect(x + 44, 212, 172, 32, 0xFFE83848);
            page_->addChild(plate);
            text("farther_mark", "すすんでいる！", x + 40, 210, 180, 36, 22, 0xFFFFFF, 0);
        }
    }
    text("note_text",
         "引き継ぐと、いまのデータは\n「まえのデータにもどす」でもどせます。\nやめても、このコードはまた使えます。", 50,
         606, 540, 110, 20, kNote, 0, true);
    button(
        "back_btn", "やめる", 70, 738, 200, 64, GREY,
        [this] {
            playSE("clickSound");
            // Closing calls release(), which is what lets the note above say that the code can be
            // used again.
            _close();
        },
        28);
    button(
        "ok_btn", "引き継ぐ", 300, 738, 270, 64, GOLD,
        [this] {
            playSE("clickSound");
            take();
        },
        30);
}

void TransferPop::buildTaken() {
    title("引き継ぎました！", 164);
    text("info_text", "引き継いだデータで\nゲームをはじめなおします。", 60, 330, 520, 90, 26, 0xFFFFFF, 0, true);
    // The save is here; only the service was not told that the code is spent.
    if (!message.empty()) text("message_text", message, 50, 440, 540, 130, 20, kNote, 0, true);
    button("ok_btn", "OK", 170, 600, 300, 72, GOLD, [this] {
        playSE("clickSound");
        // As after the page's import: the next start merges the reserve.
        parentMC_->runtime().application().exit(rt::Application::kRestartCode);
    });
}

void TransferPop::buildFailed() {
    title("データ引き継ぎ", 164);
    text("message_text", message, 50, 270, 540, 200, 24, 0xFFFFFF, 0, true);
    text("note_text", "データはかわっていません。", 60, 520, 520, 30, 20, kNote, 0);
    button("back_btn", "もどる", 170, 712, 300, 72, GREY, [this] {
        playSE("clickSound");
        // A retry starts with an empty password but keeps the code, so a player with a wrong
        // password doesn't type all twelve characters again.
        if (backTo_ == SET_PASSWORD || backTo_ == ENTER_PASSWORD) password.clear();
        show(backTo_);
    });
}

// ---- the requests ----------------------------------------------------------------

void TransferPop::fail(const transfer::Failure& f, bool claiming, int32_t backTo) {
    // The message and the page to return to are set before show(), since buildFailed() reads the
    // message while building.
    message = TransferPro::failureText(f, claiming);
    backTo_ = backTo;
    playSE("beepSound");
    show(FAILED);
}

void TransferPop::issue() {
    auto it = MyFileObject::instances.find(std::string(SaveKeyTable::GAME_STORE));
    if (it == MyFileObject::instances.end()) return fail({0, "bad_save", "", -1}, false, MENU);
    std::vector<uint8_t> save;
    try {
        // The save is encoded before the request starts, so the code stands for the game as it was
        // at this press; later play isn't in it.
        save = rt::amf3::encode(it->second->liveData());
    } catch (const std::exception&) {
        return fail({0, "too_large", "", -1}, false, MENU);
    }
    show(ISSUING);
    int no = ++requestNo_;
    std::weak_ptr<int> alive = alive_;
    std::string host = BuildSettings::transferHost(parentMC_->runtime().settings());
    auto done = [this, alive, no](std::variant<transfer::Issued, transfer::Failure> r) {
        // expired() must be tested first: requestNo_ is a member and can't be read once the popup
        // is gone.
        if (alive.expired() || no != requestNo_) return;
        if (auto* f = std::get_if<transfer::Failure>(&r)) return fail(*f, false, SET_PASSWORD);
        auto& got = std::get<transfer::Issued>(r);
        issuedCode = got.code;
        expiresAt = static_cast<double>(got.expiresAt);
        playSE("buySound");
        show(ISSUED);
    };
    // A build given no server does not try to reach one.
    if (BuildSettings::placeholderHost(host)) return done(transfer::Failure{0, "unreachable", "", -1});
    transfer::TransferClient(parentMC_->runtime().http(), host).issue(std::move(save), password, done);
}

void TransferPop::claim() {
    show(CLAIMING);
    int no = ++requestNo_;
    std::weak_ptr<int> alive = alive_;
    std::string host = BuildSettings::transferHost(parentMC_->runtime().settings());
    auto done = [this, alive, no](std::variant<transfer::Claimed, transfer::Failure> r) {
        if (alive.expired() || no != requestNo_) return;
        if (auto* f = std::get_if<transfer::Failure>(&r)) {
            // These errors keep the typed code and ask for the password again: "unreachable", for
            // example, says nothing against the code. Any other error leads back to the code page.
            bool again = f->error == "wrong_password" || f->error == "unreachable" || f->error == "rate_limited" ||
                         f->error == "unavailable" || f->error == "claimed";
            return fail(*f, true, again ? ENTER_PASSWORD : ENTER_CODE);
        }
        auto& got = std::get<transfer::Claimed>(r);
        // The token is stored before the save is read, because release() needs it to give the code
        // back when the save proves unreadable.
        claimToken_ = got.token;
        auto tree = TransferPro::readSave(got.save);
        if (!tree) {
            release();
            return fail({0, "bad_save", "", -1}, true, MENU);
        }
        auto it = MyFileObject::instances.find(std::string(SaveKeyTable::GAME_STORE));
        // Without a game store, this side is summarized from an empty object, so the comparison
        // still has two columns.
        mine_ =
            TransferPro::summarize(it == MyFileObject::instances.end() ? rt::Value::object() : it->second->liveData());
        theirs_ = TransferPro::summarize(*tree);
        farther = TransferPro::fartherOf(mine_, theirs_);
        // The save is kept until the player decides. It is moved last because the summary above
        // still reads from tree.
        claimed_ = std::move(tree);
        playSE("buySound");
        show(COMPARE);
    };
    if (BuildSettings::placeholderHost(host)) return done(transfer::Failure{0, "unreachable", "", -1});
    transfer::TransferClient(parentMC_->runtime().http(), host).claim(code, password, done);
}

void TransferPop::take() {
    // claimed_ is empty once the save was taken or given back, so a repeated call does nothing.
    if (!claimed_) return;
    // A reserve the store merged at this start is deleted by its next good
    // flush: that flush comes first, so it cannot take the new one with it.
    auto it = MyFileObject::instances.find(std::string(SaveKeyTable::GAME_STORE));
    if (it != MyFileObject::instances.end()) it->second->flush();
    if (!TransferPro::writeReserve(parentMC_->runtime().files(), *claimed_)) {
        // Nothing was taken, so the hold on the code is given up before the failure is shown, as
        // the message promises.
        release();
        return fail({0, "write",
                     "データを書きこめませんでした。\n空き容量をたしかめてください。\nこのコードはまた使えます。", -1},
                    true, MENU);
    }
    // Only the decoded save is dropped. claimToken_ must stay, since confirm() needs it.
    claimed_.reset();
    confirm();
}

// The reserve is written: the transfer is ended on the service. Should that
// fail the reserve stays (the save is in the player's hands) and the popup
// says what became of the code.
void TransferPop::confirm() {
    // Taking the token out leaves claimToken_ empty, so a later release() can't give back a code
    // whose save is already written here.
    std::string token = std::exchange(claimToken_, {});
    // buildTaken() shows any message as a warning, so text from an earlier failure must go first.
    message.clear();
    show(CONFIRMING);
    int no = ++requestNo_;
    std::weak_ptr<int> alive = alive_;
    std::string host = BuildSettings::transferHost(parentMC_->runtime().settings());
    transfer::TransferClient(parentMC_->runtime().http(), host)
        .confirm(code, token, [this, alive, no](std::optional<transfer::Failure> f) {
            if (alive.expired() || no != requestNo_) return;
            if (f)
                message =
                    "サーバーに完了を伝えられませんでした。\nこのコードは10分ほどたつと\nまた使えるようになります。";
            playSE("buySound");
            show(TAKEN);
        });
}

// Gives a claimed code back (the player did not take its save). Nobody waits
// for the answer: a release that does not arrive ends when the hold runs out.
void TransferPop::release() {
    // The save is dropped even when no token is held, so take() finds nothing afterwards.
    claimed_.reset();
    if (claimToken_.empty() || !parentMC_) return;
    std::string host = BuildSettings::transferHost(parentMC_->runtime().settings());
    // The token is emptied as it is handed over, so a second call stops at the check above. The
    // callback captures nothing and may run after the popup has gone.
    transfer::TransferClient(parentMC_->runtime().http(), host)
        .release(code, std::exchange(claimToken_, {}), [](std::optional<transfer::Failure>) {});
}

nlohmann::json TransferPop::fields() const {
    // Not printed: the game, the page's display objects and handles, the page to go back to, the claimed save and
    // both summaries (the compare page shows them), and the request's liveness token and number.
    URNO_NOT_PRINTED(parentMC_, page_, passText_, codeText_, handles_, backTo_, claimed_, claimToken_, mine_, theirs_,
                     alive_, requestNo_);
    // issuedCode, expiresAt and farther keep the values of the last answer, even after the popup
    // is closed and opened again, so read them together with stat.
    return URNO_FIELDS(stat, password, code, issuedCode, expiresAt, message, farther);
}

}  // namespace urno

/*
 * Shows the fever result and reveals it in timed steps. _open stores the figures, writes every
 * text, hides the lines and resets the step, so play_loop, called once a frame, only has to
 * uncover what is already written. dispFlg holds the current step and dispCnt the frames waited in
 * it. The close button appears last, and its press goes to the host, while _close stops the banner
 * and drops the listener. The banner calls do nothing when there is no banner.
 */
#include "game/ResultPop.h"

#include "ads/Ad.h"
#include "ads/AdHost.h"
#include "core/Main.h"
#include "core/MyUtil.h"
#include "game/CharaFieldHost.h"
#include "game/FieldArt.h"
#include "game/TextFit.h"
#include "runtime/base/Num.h"
#include "runtime/display/Fields.h"

namespace urno {

namespace {
// In the order of the count arrays: index k here, in urnoNumArray and in urnoTypePointArray means
// the same kind.
const char* const kCountNames[ResultPop::URNO_TYPE_NUM] = {"urnoNum_text", "urnoNum_text2", "urnoNum_text3",
                                                           "urnoNum_text4"};
// Stand-ins for children the layout lacks, so the popup always works.
std::shared_ptr<rt::TextField> textOrNew(rt::MovieClip& pop, const std::string& name) {
    // A field made here gets the name that was looked for and is added to the popup, so the rest
    // of the class can use its fields without null checks.
    if (auto t = pop.child<rt::TextField>(name)) return t;
    auto t = std::make_shared<rt::TextField>();
    t->setRasterizer(pop.symbols().text());
    t->name = name;
    pop.addChild(t);
    return t;
}
// Takes a plain container rather than the popup, since an empty clip needs no text rasterizer.
rt::MovieClipPtr clipOrNew(rt::DisplayObjectContainer& pop, const std::string& name) {
    if (auto c = pop.child<rt::MovieClip>(name)) return c;
    auto c = std::make_shared<rt::MovieClip>();
    c->name = name;
    pop.addChild(c);
    return c;
}
}  // namespace

ResultPop::ResultPop(const rt::Symbols& symbols) : rt::MovieClip(symbols) {
    FieldArt::bind(*this, "ResultPop");
    for (int i = 0; i < URNO_TYPE_NUM; ++i) urnoNum_text[static_cast<size_t>(i)] = textOrNew(*this, kCountNames[i]);
    urnoMoney_text = textOrNew(*this, "urnoMoney_text");
    shiki_text = textOrNew(*this, "shiki_text");
    totalMoney_text = textOrNew(*this, "totalMoney_text");
    update_mark = clipOrNew(*this, "update_mark");
    close_btn = clipOrNew(*this, "close_btn");
    dummy_ad = clipOrNew(*this, "dummy_ad");
    waku5 = clipOrNew(*this, "waku5");
    // The advertisement's placeholder only marks where the banner goes.
    dummy_ad->visible = false;
    update_mark->visible = false;
}

ResultPop::~ResultPop() {
    closeHandle_.remove();
}

// For example, point 10 and num 3 give "10G × 3個".
std::string ResultPop::countLine(int32_t point, int32_t num) {
    return MyUtil::plainDigits(point) + "G × " + MyUtil::plainDigits(num) + "個";
}

// Writes the points, then the bonus as rate times the same points. It only spells out the formula:
// the total is handed to _open ready-made and is not worked out here.
std::string ResultPop::shikiText(const std::string& moneyStr, double rate) {
    return "= " + moneyStr + " G + (" + MyUtil::mpsPlainText(rate) + " × " + moneyStr + " G)";
}

std::string ResultPop::totalText(double total) {
    return "= " + MyUtil::goldDigits(total) + " G";
}

void ResultPop::_set(CharaFieldHost* p) {
    parentMC = p;
}

namespace {
// Main's 300 x 250 banner. Main carries the banners once it takes on the
// ads' side (AdHost); until then there is none and the popup shows without.
Ad* banner300x250() {
    // The cast gives null both when there is no Main yet and when Main is not an AdHost, so
    // callers have one case to check.
    auto* ads = dynamic_cast<AdHost*>(Main::getInstance());
    return ads ? ads->ad_300_250.get() : nullptr;
}
}  // namespace

void ResultPop::setAd() {
    // The banner takes dummy_ad's place and size (the popup stands at 0, 0
    // when shown), reloading every 120 s.
    Ad* ad = banner300x250();
    if (!ad) return;
    // Bounds are taken in the popup's own coordinates, which match the screen's only while the
    // popup stands at 0, 0.
    rt::Rect r = dummy_ad->getBounds(this);
    ad->_set(rt::toInt32(r.x), rt::toInt32(r.y), rt::toInt32(r.width), rt::toInt32(r.height), AD_RELOAD_SEC);
}

void ResultPop::startAd() {
    if (Ad* ad = banner300x250()) ad->_start();
}

void ResultPop::stopAd() {
    if (Ad* ad = banner300x250()) ad->_stop();
}

void ResultPop::_open(const std::vector<int32_t>& nums, const std::vector<int32_t>& points, double rate, double total,
                      int32_t update) {
    urnoNumArray = nums;
    urnoTypePointArray = points;
    mps = rate;
    feverTotalMoney = total;
    updateFlg = update;
    stat = 1;
    visible = true;
    // The texts are fitted and written before the lines are hidden; play_loop later changes only
    // their visibility.
    writeResultTexts();
    hideResultLines();
    // Opening again without a close in between must not leave two listeners, or one press would
    // reach the host twice.
    closeHandle_.remove();
    closeHandle_ = close_btn->addEventListener(rt::Event::MOUSE_DOWN, [this](rt::Event& e) { _close_btn(e); });
    // Both go back to 0 so the reveal starts at the first count line, whatever step an earlier
    // opening had reached.
    dispFlg = 0;
    dispCnt = 0;
    startAd();
}

void ResultPop::writeResultTexts() {
    // Needs four entries in both arrays. With fewer, the count lines and the points keep their
    // former text, while the formula and the total are still written, the formula with the
    // urnoMoneyStr already held.
    if (urnoNumArray.size() >= URNO_TYPE_NUM && urnoTypePointArray.size() >= URNO_TYPE_NUM) {
        int32_t urnoMoney = 0;
        for (size_t k = 0; k < URNO_TYPE_NUM; ++k) {
            fitText(urnoNum_text[k], countLine(urnoTypePointArray[k], urnoNumArray[k]));
            // Points {10, 20, 30, 40} with counts {5, 3, 2, 1} add up to 50 + 60 + 60 + 40 = 210.
            urnoMoney += urnoTypePointArray[k] * urnoNumArray[k];
        }
        urnoMoneyStr = MyUtil::countDigits(urnoMoney);
        fitText(urnoMoney_text, urnoMoneyStr + " G");
    }
    feverTotalMoneyStr = MyUtil::goldDigits(feverTotalMoney);
    fitText(shiki_text, shikiText(urnoMoneyStr, mps));
    fitText(totalMoney_text, totalText(feverTotalMoney));
}

// Everything is revealed line by line by play_loop.
void ResultPop::hideResultLines() {
    for (auto& t : urnoNum_text) t->visible = false;
    urnoMoney_text->visible = false;
    shiki_text->visible = false;
    totalMoney_text->visible = false;
    close_btn->visible = false;
    update_mark->visible = false;
}

// Returns false n times and true on the call after that, so waited(12) lets 12 frames pass and
// fires on the 13th. It resets the shared counter as it fires, which lets the next step begin from
// 0.
bool ResultPop::waited(int32_t n) {
    if (dispCnt < n) {
        ++dispCnt;
        return false;
    }
    dispCnt = 0;
    return true;
}

void ResultPop::playSE(const char* name) {
    if (parentMC) parentMC->playSE(name);
}

void ResultPop::reveal(rt::DisplayObject* obj, const char* sound) {
    obj->visible = true;
    playSE(sound);
}

// Each call handles one step at most. Without a new best, the four counts take 4 × 13 calls, the
// points 25, step 6 one, and the formula, total and close button 25 each, so the button appears on
// call 153. With updateFlg 1, step 5 adds 13 more, making it 166.
void ResultPop::play_loop() {
    if (stat == 0) return;
    const int32_t half = FRAME_RATE / 2;
    switch (dispFlg) {
        case 0:
        case 1:
        case 2:
        case 3:
            if (waited(half)) {
                // Steps 0 to 3 double as the index of the line to show.
                reveal(urnoNum_text[static_cast<size_t>(dispFlg)].get(), "countSound");
                ++dispFlg;
            }
            break;
        case 4:
            if (waited(FRAME_RATE)) {
                reveal(urnoMoney_text.get(), "countSound");
                // Step 5 is entered only for a new best; other results go straight to 6.
                dispFlg = updateFlg == 1 ? 5 : 6;
            }
            break;
        case 5:
            if (waited(half)) {
                update_mark->gotoAndPlay(2);
                playSE("updateSound");
                playSE("countSound");
                dispFlg = 6;
            }
            break;
        case 6:
            dispFlg = 7;
            break;
        case 7:
            if (waited(FRAME_RATE)) {
                reveal(shiki_text.get(), "countSound");
                dispFlg = 8;
            }
            break;
        case 8:
            if (waited(FRAME_RATE)) {
                reveal(totalMoney_text.get(), "coinSound5vol100");
                dispFlg = 9;
            }
            break;
        case 9:
            if (waited(FRAME_RATE)) {
                reveal(close_btn.get(), "countSound");
                dispFlg = 10;
            }
            break;
        // Step 10: everything is out, and the popup waits for the close button.
        default:
            break;
    }
}

void ResultPop::_close() {
    // _remove comes here too, so taking the popup away also stops the banner.
    stopAd();
    visible = false;
    stat = 0;
    closeHandle_.remove();
}

void ResultPop::_close_btn(rt::Event&) {
    playSE("clickSound");
    // The game screen closes us, pays out and ends the fever time.
    CharaFieldHost* host = parentMC;
    if (host) host->closeResultPop();
    if (host) host->interLoadPlay();
}

nlohmann::json ResultPop::fields() const {
    // Not printed: the display objects, parent and listener handles: the picture shows them.
    URNO_NOT_PRINTED(urnoNum_text, urnoMoney_text, shiki_text, totalMoney_text, update_mark, close_btn, dummy_ad, waku5,
                     parentMC, closeHandle_);
    return URNO_FIELDS(stat, dispFlg, dispCnt, FRAME_RATE, urnoNumArray, urnoTypePointArray, mps, feverTotalMoney,
                       updateFlg, urnoMoneyStr, feverTotalMoneyStr);
}

}  // namespace urno

/*
 * Stands in for a full-screen ad platform with a locally drawn test page. After initialize, load
 * starts a timer that ends in LOADED or FAILED; show consumes the loaded state, builds the page
 * and posts OPENED; the page's button calls close, which takes it down and posts CLOSED. Rewarded
 * ads add VIDEO_STARTED after opening and REWARD before closing. Timer, posted tasks and button
 * hold the ad weakly, so none of them keeps it alive.
 */
#include "runtime/adext/AdExtension.h"

#include <stdexcept>

#include "runtime/app/Application.h"
#include "runtime/app/Runtime.h"
#include "runtime/app/Timer.h"
#include "runtime/display/Shape.h"
#include "runtime/display/TextField.h"
#include "runtime/text/TextLayout.h"
#include "runtime/web/Overlay.h"

namespace rt {

namespace {
// Full-screen ads stand in front of the web views.
constexpr int kAdLevel = 20;
}  // namespace

AdExtension& Runtime::adExtension() {
    if (!adExtension_) adExtension_.reset(new AdExtension());
    return *adExtension_;
}

// The old extension is destroyed here, so a reference taken earlier from adExtension() must not be
// used afterwards.
void Runtime::renewAdExtension() {
    adExtension_.reset(new AdExtension());
}

void AdExtension::initialize(const std::string& key) {
    if (key.empty()) throw std::invalid_argument("the ad platform needs a key");
    key_ = key;
}

// The stage also holds the page, so without this an ad destroyed while showing would leave its
// overlay on screen. The weak parent covers a stage that went first.
FullScreenAd::~FullScreenAd() {
    if (auto parent = pageParent_.lock(); parent && page_) parent->removeChild(page_.get());
}

void FullScreenAd::report(const char* type, int code, const std::string& message) {
    AdEvent e(type, code, message);
    dispatchEvent(e);
}

void FullScreenAd::load(const AdRequest&) {
    if (!runtime_.adExtension().initialized()) throw std::logic_error("the ad platform is not initialised");
    // A new load drops an ad that was ready, and replacing the timer below discards the earlier
    // one.
    loaded_ = false;
    loadTimer_ = std::make_unique<Timer>(runtime_, runtime_.adExtension().testLoadDelayMs, 1);
    // The ad must be owned by a shared_ptr; otherwise lock() gives null and no event is ever
    // reported.
    std::weak_ptr<FullScreenAd> weak = weak_from_this();
    loadTimer_->addEventListener(Event::TIMER, [weak](Event&) {
        auto self = weak.lock();
        if (!self) return;
        // A missing unit id fails through the timer too, so callers hear of it as an event and not
        // as an exception from load.
        if (self->unitId_.empty()) {
            self->report(AdEvent::FAILED, 1, "invalid request: no ad unit id");
        } else {
            self->loaded_ = true;
            self->report(AdEvent::LOADED);
        }
    });
    loadTimer_->start();
}

bool FullScreenAd::show() {
    if (!loaded_ || page_) return false;
    // One load pays for one show: another show needs another load, even after the page closes.
    loaded_ = false;
    buildPage();
    std::weak_ptr<FullScreenAd> weak = weak_from_this();
    // Posted so that the caller has show's result before OPENED arrives.
    runtime_.application().post([weak, rewarded = rewarded_] {
        if (auto self = weak.lock()) {
            self->report(AdEvent::OPENED);
            if (rewarded) self->report(AdEvent::VIDEO_STARTED);
        }
    });
    return true;
}

void FullScreenAd::close() {
    if (!page_) return;
    if (auto parent = pageParent_.lock()) parent->removeChild(page_.get());
    pageParent_.reset();
    // Cleared before the events are posted, so a second close does nothing and a listener of
    // CLOSED finds no page blocking the next show.
    page_.reset();
    // Reported between frames, as the platform would, not inside the press.
    std::weak_ptr<FullScreenAd> weak = weak_from_this();
    runtime_.application().post([weak, rewarded = rewarded_] {
        if (auto self = weak.lock()) {
            if (rewarded) self->report(AdEvent::REWARD);
            self->report(AdEvent::CLOSED);
        }
    });
}

void FullScreenAd::leaveApplication() {
    if (page_) report(AdEvent::LEFT_APPLICATION);
}

void FullScreenAd::buildPage() {
    Stage& stage = runtime_.application().stage();
    page_ = std::make_shared<Overlay>(kAdLevel);
    page_->name = "testInterstitial";
    // Far past the stage's edges: the whole screen, whatever its shape.
    page_->addChild(std::make_shared<Shape>(0, 0, 0))->name = "bg";
    auto bg = std::static_pointer_cast<Shape>(page_->getChildAt(0));
    // Covers x from -1000 to 1640 and y from -1000 to 1960.
    bg->fillRect(-1000, -1000, 2640, 2960, 0xF0101018);
    bg->fillRect(40, 240, 560, 480, 0xFF2C2870);
    bg->fillRect(40, 240, 560, 6, 0xFFFFD848);
    // 714 + 6 is 720, the panel's own bottom edge (240 + 480).
    bg->fillRect(40, 714, 560, 6, 0xFFFFD848);

    TextRasterizer* text = runtime_.text();
    TextStyle title;
    title.size = 40;
    title.align = TextAlign::Center;
    title.width = 560;
    title.height = 56;
    title.outline = 3;
    title.outlineColor = 0x101018;
    auto heading = std::make_shared<TextField>(rewarded_ ? "テスト動画広告" : "テスト広告", title, text);
    heading->name = "title";
    heading->x = 40;
    heading->y = 380;
    page_->addChild(heading);
    TextStyle small = title;
    small.size = 20;
    small.height = 30;
    small.outline = 0;
    small.color = 0xC8D0E8;
    auto unit = std::make_shared<TextField>(unitId_, small, text);
    unit->name = "unit";
    unit->x = 40;
    unit->y = 460;
    page_->addChild(unit);

    auto closeBtn = std::make_shared<Sprite>();
    closeBtn->name = "close_btn";
    closeBtn->x = 520;
    closeBtn->y = 260;
    auto face = std::make_shared<Shape>(64, 64, 0xFFFFFFFF);
    face->fillRect(4, 4, 56, 56, 0xFF1C1848);
    closeBtn->addChild(face);
    TextStyle cross = title;
    cross.size = 40;
    cross.width = 64;
    cross.height = 64;
    auto x = std::make_shared<TextField>("×", cross, text);
    x->mouseEnabled = false;
    x->y = 6;
    closeBtn->addChild(x);
    // With its children out of the way, a press on the face or the cross counts as one on the
    // button.
    closeBtn->mouseChildren = false;
    // The ad owns the page and the page owns this button, so a strong pointer in the listener
    // would form a cycle.
    std::weak_ptr<FullScreenAd> weak = weak_from_this();
    closeBtn->addEventListener(Event::MOUSE_DOWN, [weak](Event&) {
        if (auto self = weak.lock()) self->close();
    });
    page_->addChild(closeBtn);

    stage.addChild(page_);
    pageParent_ = runtime_.application().stagePtr();
    Overlay::keepOnTop(stage);
}

}  // namespace rt

/*
 * Shows a full-screen ad page inside a frame with a loading animation and a close button. _start()
 * brings the frame to the front, starts the page and sets a three-second deadline. The page's
 * outcome arrives as _complete() or _error(), and both cancel the deadline; the close button and
 * the deadline itself end in call_zengamen_stop(). The field stat joins these paths: 2 once the
 * page is up, 9 after a failure, which blocks further loading.
 */
#include "ads/Zengamen.h"

#include "ads/Ad.h"
#include "ads/AdArt.h"
#include "ads/AdHost.h"
#include "ads/AdRules.h"
#include "ads/AdZengamen.h"
#include "runtime/app/Application.h"
#include "runtime/app/Runtime.h"
#include "runtime/app/Timer.h"
#include "runtime/display/Fields.h"

namespace urno {

Zengamen::Zengamen(AdHost* main, rt::Stage* stage, const std::string& host, int32_t appID, const std::string& vNo)
    : rt::MovieClip(main->runtime().symbols()), oya(main) {
    name = "ad_zengamen";
    AdArt::bind(*this, "Zengamen", {"haikei", "ad_waku", "loading"});
    haikei_ = AdArt::part(*this, "haikei");
    ad_waku_ = AdArt::part(*this, "ad_waku");
    loading_ = AdArt::part(*this, "loading");
    auto closeBtn = AdArt::part(*ad_waku_, "close_btn");

    const rt::DeviceInfo& d = oya->runtime().application().device();
    AdRules::Size s = AdRules::displaySize(d.screenWidth, d.screenHeight, d.os, false);
    displayWidth = s.w;
    displaynHeight = s.h;

    ad_waku_->gotoAndStop(1);
    ad_waku_->visible = false;
    closeH_ = closeBtn->addEventListener(rt::Event::MOUSE_DOWN, [this](rt::Event&) { call_zengamen_stop(0); });
    // Parked far off the screen until _start() moves it to 0, 0.
    x = -3000;
    y = -3000;
    // The version is shared through Ad and worked out from the descriptor only while it is still
    // 0.
    if (Ad::airVer == 0) Ad::airVer = AdRules::runtimeVersion(d.descriptor);
    std::string url = "http://" + host + "/app_cm/300x250_disp_ver2.php?app_id=" + std::to_string(appID) +
                      "&d_h=" + std::to_string(displaynHeight) + "&d_w=" + std::to_string(displayWidth) +
                      "&v_no=" + vNo + "&airVer=" + std::to_string(Ad::airVer);
    adZengamen = std::make_shared<AdZengamen>(this, main, stage, url);
    loading_->stop();
}

Zengamen::~Zengamen() {
    // Both listeners capture this object, so they are removed before its members go.
    closeH_.remove();
    timerH_.remove();
    if (timer) timer->stop();
}

nlohmann::json Zengamen::fields() const {
    // Not printed: the display objects, parent and listener handles: the picture shows them; the close timer.
    URNO_NOT_PRINTED(oya, timer, ad_waku_, haikei_, loading_, closeH_, timerH_);
    nlohmann::json j = URNO_FIELDS(stat, timerFlg, displayWidth, displaynHeight);
    j["adZengamen"] = adZengamen ? adZengamen->fields() : nlohmann::json();
    return j;
}

void Zengamen::stopDeadline() {
    // Stopped but not destroyed: the deadline's own listener gets here through
    // call_zengamen_stop(), and the timer must outlive that call.
    if (timer) timer->stop();
    timerFlg = 0;
}

void Zengamen::_start() {
    adZengamen->_set(80, 300);
    visible = true;
    ad_waku_->visible = false;
    loading_->visible = true;
    loading_->play();
    if (oya) {
        rt::DisplayObjectContainer& root = oya->adRootClip();
        if (!parent()) root.addChild(self());
        // The last child is drawn in front, so a frame that was already on the root is raised over
        // whatever was added since.
        if (parent() == &root) root.setChildIndex(self(), root.numChildren() - 1);
    }
    if (stat == 9) return;  // failed once this run: nothing more is loaded
    x = 0;
    y = 0;
    adZengamen->_start();
    if (stat == 9 || stat == 2) return;  // answered at once (a kept page, or a refused start)
    timer = std::make_unique<rt::Timer>(oya->runtime(), 3000, 1);
    timerH_ = timer->addEventListener(rt::Event::TIMER, [this](rt::Event&) {
        timerFlg = 0;
        if (stat != 2 && stat != 9) call_zengamen_stop(0);
    });
    timer->start();
    timerFlg = 1;
}

// The deadline is cancelled here, so a page that came up in time stays until it is closed.
void Zengamen::_complete() {
    ad_waku_->visible = true;
    stopDeadline();
    loading_->visible = false;
    loading_->stop();
    stat = 2;
    x = 0;
    y = 0;
    if (oya) oya->call_zengamen_ok();
}

// Unlike call_zengamen_stop(), this leaves the frame on its parent and only moves it off the
// screen; main hears of it through call_zengamen_ng().
void Zengamen::_error() {
    stat = 9;
    stopDeadline();
    x = -3000;
    y = -3000;
    adZengamen->_stop();
    if (oya) oya->call_zengamen_ng();
}

void Zengamen::call_zengamen_stop(int32_t flg) {
    if (parent()) parent()->removeChild(this);
    visible = false;
    x = -3000;
    y = -3000;
    loading_->stop();
    stopDeadline();
    adZengamen->_stop();
    adZengamen->compFlg = 0;
    if (oya) oya->call_zengamen_stop(flg);
}

}  // namespace urno

/*
 * Runs a banner page in a web view: loads it, judges the result, shows it or moves it off-screen,
 * and tells listeners through DISPLAY_OK, DISPLAY_NG and CLICK. _reload() starts a load, and
 * _onComplete() or _onError() settles it into ngFlg (99 nothing loaded in this view, 1 failed, 0
 * otherwise) and compFlg (1 for a good page). StartFlg and chudanFlg then decide whether that page
 * may be seen. _onTimer() counts ticks toward the next reload, while _chudan() and _onActive()
 * pause and resume the banner. The host's adNG must exist before _start().
 */
#include "ads/Ad.h"

#include <stdexcept>

#include "ads/AD_NG.h"
#include "ads/AdAppJisha.h"
#include "ads/AdHost.h"
#include "ads/AdRules.h"
#include "ads/AdZengamen.h"
#include "ads/Appjisha.h"
#include "ads/VideoRewardsPlusAdxOnly.h"
#include "ads/Zengamen.h"
#include "runtime/app/Application.h"
#include "runtime/app/Browser.h"
#include "runtime/app/Runtime.h"
#include "runtime/app/Timer.h"
#include "runtime/display/Fields.h"
#include "runtime/display/Stage.h"
#include "runtime/web/WebView.h"

namespace urno {

int32_t Ad::airVer = 0;

namespace {
// "urno_fotter", "urno_600_500", "urno_600_500_300": the banner's name on
// the stage's web layer, from its page and width.
std::string labelOf(const std::string& url) {
    size_t q = url.find('?');
    std::string path = url.substr(0, q);
    std::string base = path.substr(path.rfind('/') + 1);
    base = base.substr(0, base.find('.'));
    size_t w = url.find("&width=");
    if (w != std::string::npos) {
        base += '_';
        // The 7 skips "&width=", and searching from w + 1 passes over its own ampersand:
        // "/urno_600_500.php?a=1&width=300" ends up as "urno_600_500_300". Without a later
        // ampersand the count is huge and append stops at the end of the string.
        base.append(url, w + 7, url.find('&', w + 1) - (w + 7));
    }
    return base.empty() ? "banner" : base;
}
}  // namespace

std::string Ad::deviceQuery(const AdHost& main) {
    const rt::DeviceInfo& d = main.runtime().application().device();
    AdHost::Config c = main.adConfig();
    return "&c_h=" + std::to_string(d.screenHeight) + "&c_w=" + std::to_string(d.screenWidth) +
           "&s_h=" + std::to_string(c.stageHeight) + "&s_w=" + std::to_string(c.stageWidth) +
           "&d_h=" + std::to_string(c.displaynHeight) + "&d_w=" + std::to_string(c.displayWidth) +
           "&airVer=" + std::to_string(airVer);
}

Ad::Ad(AdHost* main, rt::Stage* stage, const std::string& pageUrl) : main_(main), stage_(stage) {
    // Has to come before deviceQuery(), which writes airVer into the address.
    if (airVer == 0) airVer = AdRules::runtimeVersion(main_->runtime().application().device().descriptor);
    reload_sec = 60;
    adUrl = pageUrl + deviceQuery(*main_);
    viewName_ = labelOf(pageUrl);
    createWebView();
}

Ad::~Ad() {
    timerH_.remove();
    if (timer) timer->stop();
    deleteWebView();
}

nlohmann::json Ad::fields() const {
    // Not printed: the reload timer, what it works for (main, stage, view name) and listener handles.
    URNO_NOT_PRINTED(timer, main_, stage_, viewName_, completeH_, errorH_, changingH_, timerH_);
    nlohmann::json j = URNO_FIELDS(adUrl, adUrl_ram, ngFlg, compFlg, StartFlg, chudanFlg, load_chu_flg, load_time,
                                   reload_sec, reload_sec_ng, timerCnt, timerFlg, adX, adY, adW, adH, airVer);
    j["webView"] = webView != nullptr;
    return j;
}

void Ad::emit(const char* type) {
    rt::Event e(type);
    dispatchEvent(e);
}

bool Ad::fullScreenUp() const {
    return main_ && main_->fullScreenAdUp();
}

bool Ad::interstitialPlaying() const {
    return main_ && main_->videoRewards && main_->videoRewards->fukki_no_ad == 1;
}

void Ad::createWebView() {
    webView = std::make_unique<rt::WebView>(main_->runtime());
    webView->setName(viewName_);
    completeH_ = webView->addEventListener(rt::Event::COMPLETE, [this](rt::Event&) { _onComplete(); });
    errorH_ = webView->addEventListener(rt::WebViewEvent::ERROR, [this](rt::Event&) { _onError(); });
    changingH_ = webView->addEventListener(rt::WebViewEvent::LOCATION_CHANGING,
                                           [this](rt::Event& e) { _onLocationChanging(e); });
    webView->setStage(stage_);
    park();
}

void Ad::deleteWebView() {
    if (!webView) return;
    webView->stop();
    // Removed before the view leaves the stage and is disposed, so reports raised by those steps
    // can't come back into this object.
    completeH_.remove();
    errorH_.remove();
    changingH_.remove();
    webView->setStage(nullptr);
    webView->dispose();
    webView.reset();
}

void Ad::show() {
    if (webView) webView->setViewPort({double(adX), double(adY), double(adW), double(adH)});
}
// Only y leaves the screen; the page stays loaded, so show() can bring it back without a reload.
void Ad::hide() {
    if (webView) webView->setViewPort({double(adX), -2000, double(adW), double(adH)});
}
void Ad::park() {
    if (webView) webView->setViewPort({-1000, -1000, double(adW), double(adH)});
}

// Starts a load unless a recent one is under way. A load begun at 20000 ms blocks a call at 23000,
// but a call at 25000 stops it and starts anew. The tick count restarts in either case.
void Ad::_reload() {
    timerCnt = 0;
    if (!webView) return;
    int32_t now = main_->runtime().application().getTimer();
    if (load_chu_flg == 1 && now - load_time >= 5000) {
        webView->stop();
        load_chu_flg = 0;
    }
    if (load_chu_flg == 1) return;
    ngFlg = 0;
    compFlg = 0;
    adUrl_ram = adUrl + "&xram=" + std::to_string(AdRules::randomInt(1, 1000));
    load_chu_flg = 1;
    load_time = now;
    try {
        webView->loadURL(adUrl_ram);
    } catch (const std::exception&) {
        hide();
        emit(DISPLAY_NG);
        ngFlg = 1;
    }
}

void Ad::_onComplete() {
    load_chu_flg = 0;
    if (!webView) return;
    // An error already reported for this load stands, even if a completion follows.
    if (ngFlg == 1) {
        hide();
        return;
    }
    const std::string& title = webView->title();
    if (compFlg == 1 && title.empty()) return;  // a late report after a good page
    if (AdRules::bannerTitleFails(title)) {
        ngFlg = 1;
        hide();
        emit(DISPLAY_NG);
        return;
    }
    ngFlg = 0;
    compFlg = 1;
    if (StartFlg == 1 && chudanFlg == 0) {
        // The page finished under a full-screen overlay, so the banner goes straight into its
        // paused state.
        if (fullScreenUp()) {
            _chudan();
        } else {
            show();
            emit(DISPLAY_OK);
        }
    } else {
        hide();
        emit(DISPLAY_NG);
    }
}

void Ad::_onError() {
    load_chu_flg = 0;
    if (ngFlg == 0 && compFlg == 1) return;  // the good page stays
    ngFlg = 1;
    hide();
    emit(DISPLAY_NG);
}

// While ngFlg is still 99, the first placement already loads the page, even before _start(), which
// can then show it at once.
void Ad::place() {
    if (StartFlg == 1 && compFlg == 1 && ngFlg == 0 && chudanFlg == 0)
        refresh();
    else
        hide();
    if (ngFlg == 1 || ngFlg == 99)
        _reload();
    else if (timerCnt >= reload_sec)
        _reload();
}

void Ad::_set(int32_t x, int32_t y, int32_t width, int32_t height, int32_t reload) {
    // Must precede place(), which compares the tick count with it; 0 or less keeps the former
    // interval.
    if (reload > 0) reload_sec = reload;
    adX = x;
    adY = y;
    adW = width;
    adH = height;
    place();
}

void Ad::_setDisplayFotter() {
    const rt::DeviceInfo& d = main_->runtime().application().device();
    AdRules::IntRect r = AdRules::footerRect(d.screenWidth, d.screenHeight);
    adX = r.x;
    adY = r.y;
    adW = r.w;
    adH = r.h;
    place();
}

// Shows a page that is already good at once, or loads one if the last load failed or none was
// made. The timer is started here only the first time: timerFlg stays 1, as _stop() leaves the
// timer running.
void Ad::_start() {
    if (!main_ || !main_->adNG) throw std::logic_error("no adNG!!!!!!!!!!!!!!");
    StartFlg = 1;
    if (ngFlg == 0 && compFlg == 1) {
        if (fullScreenUp()) {
            if (chudanFlg == 0)
                _chudan();
            else
                hide();
        } else {
            show();
            emit(DISPLAY_OK);
        }
    }
    if (ngFlg == 1 || ngFlg == 99) {
        if (!webView) createWebView();
        _reload();
    }
    if (reload_sec > 0 && timerFlg == 0) {
        if (!timer) {
            timer = std::make_unique<rt::Timer>(main_->runtime(), 10000, 0);
            timerH_ = timer->addEventListener(rt::Event::TIMER, [this](rt::Event&) { _onTimer(); });
        }
        timer->start();
        timerFlg = 1;
    }
}

void Ad::_stop() {
    StartFlg = 0;
    emit(DISPLAY_NG);
    hide();
}

// While an interstitial plays, the web view is deleted outright and the flags go back to not
// loaded, so refresh() later builds a new one. For other interruptions the page is only moved
// away.
void Ad::_chudan() {
    if (interstitialPlaying()) {
        deleteWebView();
        ngFlg = 99;
        compFlg = 0;
        load_chu_flg = 0;
        emit(DISPLAY_NG);
    } else {
        hide();
        emit(DISPLAY_NG);
    }
    // Only a banner whose timer was started is marked as paused; _onComplete() and place() then
    // keep it hidden until _onActive().
    if (timerFlg == 1) chudanFlg = 1;
}

void Ad::_onActive() {
    chudanFlg = 0;
    refresh();
    if (timerFlg == 1 && timer && !timer->running()) timer->start();
}

// Restores what the flags allow: a deleted view is rebuilt, a good page is shown, a failed or
// unloaded one is reloaded off-screen, and a banner that isn't started is parked.
void Ad::refresh() {
    if (!webView) {
        createWebView();
        ngFlg = 99;
        compFlg = 0;
        load_chu_flg = 0;
        if (StartFlg == 1) {
            _reload();
            emit(DISPLAY_OK);
        }
        return;
    }
    if (StartFlg == 1 && compFlg == 1 && ngFlg == 0) {
        show();
        emit(DISPLAY_OK);
    } else if (StartFlg == 1 && (ngFlg == 1 || ngFlg == 99)) {
        park();
        _reload();
    } else {
        park();
    }
}

void Ad::_onTimer() {
    if (main_ && main_->adChudanFlg() == 1) {
        timer->stop();  // restarted by _onActive
        return;
    }
    timerCnt += 1;
    if (!webView) return;
    // Ticks come every 10000 ms, so the default reload_sec_ng of 10 retries a failed page after
    // 100 seconds, and a reload_sec of 60 renews a good one after 600. The retry runs even when
    // the banner is stopped.
    if (ngFlg == 1) {
        if (timerCnt >= reload_sec_ng) _reload();
        return;
    }
    if (timerCnt < reload_sec || StartFlg == 0) return;
    _reload();
}

void Ad::_onLocationChanging(rt::Event& e) {
    auto& change = static_cast<rt::WebViewEvent&>(e);
    if (!webView) return;
    const std::string cur = webView->location();
    const std::string cut = AdRules::cutXram(cur);
    std::vector<std::string> ng = main_ && main_->adNG ? main_->adNG->get_ng_list() : std::vector<std::string>{};
    if (ng.empty()) return;  // until the list arrives the view follows every link itself
    const std::string& next = change.location;
    if (AdRules::ngListed(ng, next)) return;
    // Only a move away from the loaded banner page counts as a click. Moves made before compFlg is
    // 1, and addresses on the NG list, are followed inside the view.
    if (cut == adUrl && cur == adUrl_ram && next != cur && next != cut && compFlg == 1) {
        change.preventDefault();
        emit(CLICK);
        main_->runtime().browser().open(next);
    }
}

}  // namespace urno

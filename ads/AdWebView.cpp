/*
 * Holds a web view together with its page address and three listeners, and leaves it to the
 * subclass to judge completion and errors. newWebView has to run before loadPage, which uses the
 * view unchecked; show and moveTo do nothing without one. loadPage clears compFlg, and once the
 * subclass has set it to 1, _onLocationChanging sends links to the browser.
 */
#include "ads/AdWebView.h"

#include "ads/AdHost.h"
#include "ads/AdRules.h"
#include "runtime/app/Browser.h"
#include "runtime/app/Runtime.h"
#include "runtime/display/Fields.h"
#include "runtime/web/WebView.h"

namespace urno {

AdWebView::AdWebView(AdHost* main, rt::Stage* stage, std::string url)
    : adUrl(std::move(url)), main_(main), stage_(stage) {}

AdWebView::~AdWebView() = default;

nlohmann::json AdWebView::fields() const {
    // Not printed: what it works for (main, stage) and listener handles.
    URNO_NOT_PRINTED(main_, stage_, completeH_, errorH_, changingH_);
    nlohmann::json j = URNO_FIELDS(adUrl, adUrl_ram, ngFlg, compFlg, StartFlg, setFlg, adX, adY, adW, adH);
    j["webView"] = webView != nullptr;
    return j;
}

void AdWebView::newWebView(const char* name) {
    webView = std::make_unique<rt::WebView>(main_->runtime());
    webView->setName(name);
    completeH_ = webView->addEventListener(rt::Event::COMPLETE, [this](rt::Event&) { _onComplete(); });
    errorH_ = webView->addEventListener(rt::WebViewEvent::ERROR, [this](rt::Event&) { _onError(); });
    changingH_ = webView->addEventListener(rt::WebViewEvent::LOCATION_CHANGING,
                                           [this](rt::Event& e) { _onLocationChanging(e); });
    webView->setStage(stage_);
    // 99 stands for a page not yet judged; AdZengamen turns it into 0 for good or 1 for failed.
    ngFlg = 99;
    compFlg = 0;
}

// The callbacks capture this, so they are removed before the view is stopped and disposed of.
void AdWebView::dropListeners() {
    completeH_.remove();
    errorH_.remove();
    changingH_.remove();
}

void AdWebView::show() {
    if (webView) webView->setViewPort({double(adX), double(adY), double(adW), double(adH)});
}

void AdWebView::moveTo(double y) {
    if (webView) webView->setViewPort({double(adX), y, double(adW), double(adH)});
}

bool AdWebView::loadPage() {
    adUrl_ram = adUrl + "&xram=" + std::to_string(AdRules::randomInt(1, 1000));
    compFlg = 0;
    try {
        webView->loadURL(adUrl_ram);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

void AdWebView::_onLocationChanging(rt::Event& e) {
    auto& change = static_cast<rt::WebViewEvent&>(e);
    if (!webView) return;
    const std::string cur = webView->location();
    const std::string cut = AdRules::cutXram(cur);
    const std::string& next = change.location;
    std::string marker = main_ ? main_->adConfig().click_host_marker : std::string();
    // Addresses with the configured marker load inside the web view; an empty marker switches this
    // exception off.
    if (!marker.empty() && next.find(marker) != std::string::npos) return;
    // Only a finished page still at its own address hands links on. A move to that address, with
    // or without the random tail, stays in the view.
    if (cut == adUrl && cur == adUrl_ram && next != cur && next != cut && compFlg == 1) {
        change.preventDefault();
        if (main_) main_->runtime().browser().open(next);
    }
}

}  // namespace urno

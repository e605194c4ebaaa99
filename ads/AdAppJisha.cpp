#include "ads/AdAppJisha.h"

#include <cmath>

#include "ads/AdHost.h"
#include "ads/AdRules.h"
#include "ads/Appjisha.h"
#include "runtime/app/Browser.h"
#include "runtime/display/DisplayObjectContainer.h"
#include "runtime/web/WebView.h"

namespace urno {

AdAppJisha::AdAppJisha(Appjisha* frame, AdHost* main, rt::Stage* stage, std::string url, int32_t dH)
    : adUrl(std::move(url)), displaynHeight(dH), frame_(frame), main_(main), stage_(stage) {
    createWebView();
}

AdAppJisha::~AdAppJisha() { _deleteWebView(); }

nlohmann::json AdAppJisha::fields() const {
    return {{"adUrl", adUrl},     {"adUrl_ram", adUrl_ram}, {"ngFlg", ngFlg}, {"compFlg", compFlg},
            {"StartFlg", StartFlg}, {"setFlg", setFlg},     {"adX", adX},     {"adY", adY},
            {"adW", adW},         {"adH", adH},             {"webView", webView != nullptr}};
}

void AdAppJisha::createWebView() {
    webView = std::make_unique<rt::WebView>();
    webView->setName("appJisha");
    completeH_ = webView->addEventListener(rt::Event::COMPLETE, [this](rt::Event&) { _onComplete(); });
    errorH_ = webView->addEventListener(rt::WebViewEvent::ERROR, [this](rt::Event&) { _onError(); });
    changingH_ = webView->addEventListener(rt::WebViewEvent::LOCATION_CHANGING,
                                           [this](rt::Event& e) { _onLocationChanging(e); });
    webView->setStage(stage_);
    ngFlg = 99;
    compFlg = 0;
    hide();
}

void AdAppJisha::show() {
    if (webView) webView->setViewPort({double(adX), double(adY), double(adW), double(adH)});
}
void AdAppJisha::hide() {
    if (webView) webView->setViewPort({double(adX), -2000, double(adW), double(adH)});
}

void AdAppJisha::_set() {
    setFlg = 1;
    if (!frame_) return;
    auto in = frame_->getChildByName("_in");
    double rootY = main_ ? main_->adRootClip().y : 0;
    if (in) {
        rt::Rect b = in->getBounds(frame_);
        adX = static_cast<int32_t>(std::lround(b.x));
        adY = static_cast<int32_t>(std::lround(b.y + rootY));
        adW = static_cast<int32_t>(std::lround(b.width));
        adH = static_cast<int32_t>(std::lround(b.height));
    }
    hide();
}

void AdAppJisha::_start() {
    StartFlg = 1;
    if (!webView) createWebView();
    if (ngFlg == 0) {
        show();
        if (frame_) frame_->_complete();
        return;
    }
    adUrl_ram = adUrl + "&xram=" + std::to_string(AdRules::randomInt(1, 1000));
    compFlg = 0;
    try {
        webView->loadURL(adUrl_ram);
    } catch (const std::exception&) {
        if (frame_) frame_->_error();
        hide();
        ngFlg = 1;
    }
}

void AdAppJisha::_onComplete() {
    if (!webView) return;
    if (AdRules::pageTitleFails(webView->title())) {
        ngFlg = 1;
        hide();
        if (frame_) frame_->_error();
        return;
    }
    ngFlg = 0;
    compFlg = 1;
    if (StartFlg == 1) {
        show();
        if (frame_) frame_->_complete();
    }
}

void AdAppJisha::_onError() {
    ngFlg = 1;
    hide();
    if (frame_) frame_->_error();
}

void AdAppJisha::_stop() {
    StartFlg = 0;
    hide();
}

void AdAppJisha::_deleteWebView() {
    if (!webView) return;
    completeH_.remove();
    errorH_.remove();
    changingH_.remove();
    webView->setStage(nullptr);
    webView->dispose();
    webView.reset();
}

void AdAppJisha::_onLocationChanging(rt::Event& e) {
    auto& change = static_cast<rt::WebViewEvent&>(e);
    if (!webView) return;
    const std::string cur = webView->location();
    const std::string cut = AdRules::cutXram(cur);
    const std::string& next = change.location;
    std::string marker = main_ ? main_->adConfig().click_host_marker : std::string();
    if (!marker.empty() && next.find(marker) != std::string::npos) return;
    if (cut == adUrl && cur == adUrl_ram && next != cur && next != cut && compFlg == 1) {
        change.preventDefault();
        rt::openBrowser(next);
    }
}

} // namespace urno

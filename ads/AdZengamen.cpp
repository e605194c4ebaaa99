#include "ads/AdZengamen.h"

#include "ads/AdHost.h"
#include "ads/AdRules.h"
#include "ads/Zengamen.h"
#include "runtime/app/Browser.h"
#include "runtime/web/WebView.h"

namespace urno {

AdZengamen::AdZengamen(Zengamen* frame, AdHost* main, rt::Stage* stage, std::string url)
    : adUrl(std::move(url)), frame_(frame), main_(main), stage_(stage) {}

AdZengamen::~AdZengamen() { _stop(); }

nlohmann::json AdZengamen::fields() const {
    return {{"adUrl", adUrl},     {"adUrl_ram", adUrl_ram}, {"ngFlg", ngFlg}, {"compFlg", compFlg},
            {"StartFlg", StartFlg}, {"setFlg", setFlg},     {"adX", adX},     {"adY", adY},
            {"adW", adW},         {"adH", adH},             {"webView", webView != nullptr}};
}

void AdZengamen::createWebView() {
    webView = std::make_unique<rt::WebView>();
    webView->setName("zengamen");
    completeH_ = webView->addEventListener(rt::Event::COMPLETE, [this](rt::Event&) { _onComplete(); });
    errorH_ = webView->addEventListener(rt::WebViewEvent::ERROR, [this](rt::Event&) { _onError(); });
    changingH_ = webView->addEventListener(rt::WebViewEvent::LOCATION_CHANGING,
                                           [this](rt::Event& e) { _onLocationChanging(e); });
    attach();
    ngFlg = 99;
    compFlg = 0;
}

void AdZengamen::attach() {
    if (webView) webView->setStage(stage_);
}
void AdZengamen::detach() {
    if (webView) webView->setStage(nullptr);
}
void AdZengamen::show() {
    if (webView) webView->setViewPort({double(adX), double(adY), double(adW), double(adH)});
}
void AdZengamen::park() {
    if (webView) webView->setViewPort({double(adX), -1000, double(adW), double(adH)});
}

void AdZengamen::_set(int32_t x, int32_t y) {
    setFlg = 1;
    adX = x;
    adY = y;
    adW = 480;
    adH = 400;
    if (!webView) createWebView();
    park();
}

void AdZengamen::_start() {
    if (!webView) {
        createWebView();
        park();
    }
    StartFlg = 1;
    if (compFlg == 1) {
        attach();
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
    }
}

void AdZengamen::_onComplete() {
    if (!webView) return;
    if (ngFlg == 1) {
        detach();
        park();
        return;
    }
    if (AdRules::pageTitleFails(webView->title())) {
        ngFlg = 1;
        detach();
        park();
        if (frame_) frame_->_error();
        return;
    }
    ngFlg = 0;
    compFlg = 1;
    if (StartFlg == 1) {
        attach();
        show();
        if (frame_) frame_->_complete();
    }
}

void AdZengamen::_onError() {
    ngFlg = 1;
    detach();
    park();
    if (frame_) frame_->_error();
}

void AdZengamen::_stop() {
    if (webView) {
        completeH_.remove();
        errorH_.remove();
        changingH_.remove();
        webView->stop();
        webView->dispose();
        webView.reset();
    }
    StartFlg = 0;
}

void AdZengamen::_onLocationChanging(rt::Event& e) {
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

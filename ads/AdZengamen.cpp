/*
 * Runs the full-screen ad's page and reports to its frame through _complete and _error. _set fixes
 * the rectangle and creates the view out of sight, _start loads the page or shows one already
 * loaded, and _stop destroys the view, after which _start can build another.
 */
#include "ads/AdZengamen.h"

#include "ads/AdRules.h"
#include "ads/Zengamen.h"
#include "runtime/display/Fields.h"
#include "runtime/web/WebView.h"

namespace urno {

AdZengamen::AdZengamen(Zengamen* frame, AdHost* main, rt::Stage* stage, std::string url)
    : AdWebView(main, stage, std::move(url)), frame_(frame) {}

AdZengamen::~AdZengamen() {
    // The listeners call virtual methods that are pure in the base class, so they must go while
    // this part of the object still exists.
    _stop();
}

void AdZengamen::createWebView() {
    newWebView("zengamen");
}

void AdZengamen::attach() {
    if (webView) webView->setStage(stage_);
}
void AdZengamen::detach() {
    if (webView) webView->setStage(nullptr);
}
void AdZengamen::park() {
    // At y -1000 the 400 high view ends at -600, above the stage.
    moveTo(-1000);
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
    if (!loadPage()) {
        if (frame_) frame_->_error();
    }
}

void AdZengamen::_onComplete() {
    if (!webView) return;
    // An earlier failure stands: the view is hidden again and the frame is not told twice. Only a
    // new web view resets ngFlg.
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
        dropListeners();
        webView->stop();
        webView->dispose();
        webView.reset();
    }
    StartFlg = 0;
}

nlohmann::json AdZengamen::fields() const {
    // Not printed: the frame it sits in.
    URNO_NOT_PRINTED(frame_);
    return AdWebView::fields();
}

}  // namespace urno

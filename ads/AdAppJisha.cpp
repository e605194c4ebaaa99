/*
 * Shows the promotion page in a web view laid over the "_in" area of its Appjisha frame and
 * reports the outcome to that frame through _complete() and _error(). _set() measures the area,
 * _start() loads the page or shows the one already held, and _onComplete() decides whether it may
 * appear. _stop() only hides it, so the page remains for the next _start().
 */
#include "ads/AdAppJisha.h"

#include <cmath>

#include "ads/AdHost.h"
#include "ads/AdRules.h"
#include "ads/Appjisha.h"
#include "runtime/display/DisplayObjectContainer.h"
#include "runtime/display/Fields.h"
#include "runtime/web/WebView.h"

namespace urno {

AdAppJisha::AdAppJisha(Appjisha* frame, AdHost* main, rt::Stage* stage, std::string url, int32_t dH)
    : AdWebView(main, stage, std::move(url)), displaynHeight(dH), frame_(frame) {
    createWebView();
}

AdAppJisha::~AdAppJisha() {
    _deleteWebView();
}

void AdAppJisha::createWebView() {
    newWebView("appJisha");
    hide();
}

void AdAppJisha::hide() {
    moveTo(-2000);
}

void AdAppJisha::_set() {
    setFlg = 1;
    if (!frame_) return;
    auto in = frame_->getChildByName("_in");
    double rootY = main_ ? main_->adRootClip().y : 0;
    if (in) {
        rt::Rect b = in->getBounds(frame_);
        adX = static_cast<int32_t>(std::lround(b.x));
        // The bounds are relative to the frame, so the root's y is added: 100.4 with the root at
        // 80 gives 180.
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
    if (!loadPage()) {
        if (frame_) frame_->_error();
        hide();
        // Left at 1 so that the next _start() loads again instead of showing the view.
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
    // A page that completes after _stop() is kept as good but stays hidden, and the frame isn't
    // told.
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
    dropListeners();
    webView->setStage(nullptr);
    webView->dispose();
    webView.reset();
}

nlohmann::json AdAppJisha::fields() const {
    // Not printed: the size it was made for and the frame it sits in (the frame prints the size).
    URNO_NOT_PRINTED(displayWidth, displaynHeight, frame_);
    return AdWebView::fields();
}

}  // namespace urno

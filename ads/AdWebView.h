#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "runtime/display/Event.h"

namespace rt {
class Stage;
class WebView;
}  // namespace rt

namespace urno {

class AdHost;

// A page of the maker's ad server in a web view: fetched under a fresh
// cache-busting query, shown in its rectangle or moved off the screen, and
// sending the links the player follows from it to the browser.
class AdWebView {
public:
    virtual ~AdWebView();

    std::unique_ptr<rt::WebView> webView;
    std::string adUrl;
    std::string adUrl_ram;
    int32_t ngFlg = 99;
    int32_t compFlg = 0;
    int32_t StartFlg = 0;
    int32_t setFlg = 0;
    int32_t adX = 0, adY = 0, adW = 0, adH = 0;

    nlohmann::json fields() const;

    // Web-view reports.
    virtual void _onComplete() = 0;
    virtual void _onError() = 0;
    void _onLocationChanging(rt::Event& e);

protected:
    AdWebView(AdHost* main, rt::Stage* stage, std::string adUrl);

    // A new web view named `name` on the stage, its reports coming here, and
    // nothing loaded yet.
    void newWebView(const char* name);
    void dropListeners();
    void show();
    void moveTo(double y);
    // Starts loading the page; false if the web view refused.
    bool loadPage();

    AdHost* main_;
    rt::Stage* stage_;

private:
    rt::ListenerHandle completeH_, errorH_, changingH_;
};

}  // namespace urno

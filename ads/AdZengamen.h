#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "runtime/display/Event.h"

namespace rt {
class Stage;
class WebView;
} // namespace rt

namespace urno {

class AdHost;
class Zengamen;

// The full-screen ad's web view: a 480 x 400 page inside the frame's panel.
class AdZengamen {
public:
    AdZengamen(Zengamen* frame, AdHost* main, rt::Stage* stage, std::string adUrl);
    ~AdZengamen();

    void _set(int32_t x, int32_t y);
    void _start();
    void _stop();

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
    void _onComplete();
    void _onError();
    void _onLocationChanging(rt::Event& e);

private:
    void createWebView();
    void attach();
    void detach();
    void show();
    void park();

    Zengamen* frame_;
    AdHost* main_;
    rt::Stage* stage_;
    rt::ListenerHandle completeH_, errorH_, changingH_;
};

} // namespace urno

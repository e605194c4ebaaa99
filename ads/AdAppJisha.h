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
class Appjisha;

// The in-house promotion's web view. Its page is fetched on the first start
// and kept for later ones; hidden means moved above the screen.
class AdAppJisha {
public:
    AdAppJisha(Appjisha* frame, AdHost* main, rt::Stage* stage, std::string adUrl, int32_t displaynHeight);
    ~AdAppJisha();

    void _set();
    void _start();
    void _stop();
    void _deleteWebView();

    std::unique_ptr<rt::WebView> webView;
    std::string adUrl;
    std::string adUrl_ram;
    int32_t ngFlg = 99;
    int32_t compFlg = 0;
    int32_t StartFlg = 0;
    int32_t setFlg = 0;
    int32_t adX = 0, adY = 0, adW = 0, adH = 0;
    int32_t displayWidth = 640;
    int32_t displaynHeight = 960;

    nlohmann::json fields() const;

    void _onComplete();
    void _onError();
    void _onLocationChanging(rt::Event& e);

private:
    void createWebView();
    void show();
    void hide();

    Appjisha* frame_;
    AdHost* main_;
    rt::Stage* stage_;
    rt::ListenerHandle completeH_, errorH_, changingH_;
};

} // namespace urno

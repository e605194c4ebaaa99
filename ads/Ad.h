#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "runtime/display/Event.h"

namespace rt {
class Stage;
class Timer;
class WebView;
}  // namespace rt

namespace urno {

class AdHost;

// A web-view banner: the maker's page in a web view above the game, placed
// in a rectangle of stage units, reloaded on a 10-second timer (counted in
// ticks), error pages rejected by their title, links sent to the browser.
// Hidden means moved off-screen, never taken away.
class Ad : public rt::EventDispatcher {
public:
    static constexpr const char* DISPLAY_OK = "DISPLAY_OK";
    static constexpr const char* DISPLAY_NG = "DISPLAY_NG";
    static constexpr const char* CLICK = "CLICK";

    // `pageUrl`: "http://" + host + page + "?app_id=..&v_no=..".
    Ad(AdHost* main, rt::Stage* stage, const std::string& pageUrl);
    ~Ad() override;

    void _set(int32_t x, int32_t y, int32_t width, int32_t height, int32_t reload_sec = 0);
    void _setDisplayFotter();
    void _start();
    void _stop();
    void _chudan();
    void _onActive();

    // The device query appended to every banner page.
    static std::string deviceQuery(const AdHost& main);

    // ---- fields ----
    std::string adUrl;
    std::string adUrl_ram;
    std::unique_ptr<rt::WebView> webView;
    int32_t ngFlg = 99;
    int32_t compFlg = 0;
    int32_t StartFlg = 0;
    int32_t chudanFlg = 0;
    int32_t load_chu_flg = 0;
    int32_t load_time = 0;
    int32_t reload_sec = 60;
    int32_t reload_sec_ng = 10;
    int32_t timerCnt = 0;
    std::unique_ptr<rt::Timer> timer;
    int32_t timerFlg = 0;
    int32_t adX = 0, adY = 0, adW = 0, adH = 0;
    static int32_t airVer;  // shared by every banner, computed once

    nlohmann::json fields() const;

    // Web-view reports (public for the tests' scripted pages).
    void _reload();
    void _onComplete();
    void _onError();
    void _onLocationChanging(rt::Event& e);
    void _onTimer();

private:
    void createWebView();
    void deleteWebView();
    void refresh();
    void place();
    void show();
    void hide();
    void park();
    void emit(const char* type);
    bool fullScreenUp() const;
    bool interstitialPlaying() const;

    AdHost* main_;
    rt::Stage* stage_;
    std::string viewName_;
    rt::ListenerHandle completeH_, errorH_, changingH_, timerH_;
};

}  // namespace urno

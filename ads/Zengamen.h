#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "runtime/display/MovieClip.h"

namespace rt {
class Stage;
class Timer;
}  // namespace rt

namespace urno {

class AdHost;
class AdZengamen;

// The full-screen ad's frame: backdrop, panel with its close button and a
// loading animation around a 480 x 400 page. Offered at a run's first
// game-screen start; closes itself when the page is not up within 3 s and is
// not offered again in the run after a failure.
class Zengamen : public rt::MovieClip {
public:
    Zengamen(AdHost* main, rt::Stage* stage, const std::string& host, int32_t appID, const std::string& vNo);
    ~Zengamen() override;

    void _start();
    void _complete();
    void _error();
    void call_zengamen_stop(int32_t flg);

    std::shared_ptr<AdZengamen> adZengamen;
    AdHost* oya;
    int32_t stat = 0;
    std::unique_ptr<rt::Timer> timer;
    int32_t timerFlg = 0;
    int32_t displayWidth = 640, displaynHeight = 960;

    std::string className() const override { return "Zengamen"; }
    nlohmann::json fields() const override;

private:
    void stopDeadline();
    std::shared_ptr<rt::MovieClip> ad_waku_, haikei_, loading_;
    rt::ListenerHandle closeH_, timerH_;
};

}  // namespace urno

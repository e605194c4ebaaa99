#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "runtime/display/MovieClip.h"

namespace rt {
class Stage;
class BitmapData;
}  // namespace rt

namespace urno {

class AdHost;
class AdAppJisha;

// The in-house promotion: the maker's page of its other games over the
// visible display, under a backdrop, a caption and a close button drawn by
// the artists. Opened by the recommendation buttons; stays until closed.
class Appjisha : public rt::MovieClip {
public:
    Appjisha(AdHost* main, rt::Stage* stage, const std::string& host, int32_t appID, const std::string& vNo,
             int32_t num, std::shared_ptr<rt::BitmapData> backdrop, std::shared_ptr<rt::BitmapData> closeFace,
             std::shared_ptr<rt::BitmapData> caption);
    ~Appjisha() override;
    // Makes the frame and adds it to the root, as Main wants it.
    static std::shared_ptr<Appjisha> make(AdHost* main, rt::Stage* stage, const std::string& host, int32_t appID,
                                          const std::string& vNo, int32_t num, std::shared_ptr<rt::BitmapData> backdrop,
                                          std::shared_ptr<rt::BitmapData> closeFace,
                                          std::shared_ptr<rt::BitmapData> caption);

    void _start();
    void _complete();
    void _error();
    void call_stop(int32_t flg);

    std::shared_ptr<AdAppJisha> adZengamen;
    AdHost* oya;
    int32_t stat = 0;
    int32_t displayWidth = 640, displaynHeight = 960;
    std::string adUrl;

    std::string className() const override { return "Appjisha"; }
    nlohmann::json fields() const override;

private:
    std::shared_ptr<rt::MovieClip> loading_;
    rt::ListenerHandle closeH_;
};

}  // namespace urno

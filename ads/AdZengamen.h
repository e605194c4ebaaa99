#pragma once
#include <cstdint>
#include <string>

#include "ads/AdWebView.h"

namespace urno {

class Zengamen;

// The full-screen ad's web view: a 480 x 400 page inside the frame's panel.
class AdZengamen : public AdWebView {
public:
    AdZengamen(Zengamen* frame, AdHost* main, rt::Stage* stage, std::string adUrl);
    ~AdZengamen() override;

    void _set(int32_t x, int32_t y);
    void _start();
    void _stop();

    void _onComplete() override;
    void _onError() override;
    nlohmann::json fields() const;

private:
    void createWebView();
    void attach();
    void detach();
    void park();

    Zengamen* frame_;
};

}  // namespace urno

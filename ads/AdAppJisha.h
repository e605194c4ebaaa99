#pragma once
#include <cstdint>
#include <string>

#include "ads/AdWebView.h"

namespace urno {

class Appjisha;

// The in-house promotion's web view. Its page is fetched on the first start
// and kept for later ones; hidden means moved above the screen.
class AdAppJisha : public AdWebView {
public:
    AdAppJisha(Appjisha* frame, AdHost* main, rt::Stage* stage, std::string adUrl, int32_t displaynHeight);
    ~AdAppJisha() override;

    void _set();
    void _start();
    void _stop();
    void _deleteWebView();

    int32_t displayWidth = 640;
    int32_t displaynHeight = 960;

    void _onComplete() override;
    void _onError() override;
    nlohmann::json fields() const;

private:
    void createWebView();
    void hide();

    Appjisha* frame_;
};

}  // namespace urno

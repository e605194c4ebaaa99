#pragma once
#include <functional>
#include <memory>
#include <string>

#include "runtime/app/Host.h"
#include "runtime/backend/sdl/SdlWindow.h"

namespace rt {

// The desktop: frames in an SDL window (only the regions that changed are
// composed, sent and shown), sound on the audio device (a silent mixer
// where there is none), text through the system's fonts, addresses in the
// system's browser.
class SdlHost : public Host {
public:
    explicit SdlHost(const SdlWindow::Options& options);
    void install(Runtime& runtime) override;
    void present(Stage& stage) override;
    void openUrl(const std::string& url) override;

    SdlWindow& window() { return *window_; }
    // Told of every frame shown, with what was drawn (the window bench).
    void setOnPresented(std::function<void(const RenderList&)> fn) { onPresented_ = std::move(fn); }

private:
    std::unique_ptr<SdlWindow> window_;
    std::function<void(const RenderList&)> onPresented_;
};

}  // namespace rt

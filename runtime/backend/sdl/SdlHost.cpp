/*
 * Connects the desktop's text, sound, window and browser to a runtime: install hands over the text
 * rasterizer and an audio device, and present draws the stage into a fresh render list and shows
 * it.
 */
#include "runtime/backend/sdl/SdlHost.h"

#include "runtime/app/Runtime.h"
#include "runtime/audio/Audio.h"
#include "runtime/audio/VirtualAudioDevice.h"
#include "runtime/backend/headless/HeadlessBackend.h"
#include "runtime/backend/process/DesktopBrowser.h"
#include "runtime/backend/sdl/SdlAudioDevice.h"
#include "runtime/display/Stage.h"

namespace rt {

SdlHost::SdlHost(const SdlWindow::Options& options) : window_(std::make_unique<SdlWindow>(options)) {}

void SdlHost::install(Runtime& runtime) {
    installTextRasterizer(runtime);
    if (auto dev = SdlAudioDevice::open())
        runtime.audio().setDevice(dev);
    else
        runtime.audio().setDevice(std::make_shared<VirtualAudioDevice>());
}

void SdlHost::present(Stage& stage) {
    RenderList list;
    stage.renderTo(list);
    window_->present(list);
    // The list dies when present returns, so a callback that needs it later has to copy it.
    if (onPresented_) onPresented_(list);
}

void SdlHost::openUrl(const std::string& url) {
    openInDesktopBrowser(url);
}

}  // namespace rt

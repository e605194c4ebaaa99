/*
 * Sets up a run without a display by handing the runtime a text rasterizer and a silent audio
 * device, which stays reachable so its clock can be driven.
 */
#include "runtime/backend/headless/HeadlessBackend.h"

#include "runtime/audio/Audio.h"
#include "runtime/audio/VirtualAudioDevice.h"
#include "runtime/backend/text/FontTextRasterizer.h"

namespace rt {

namespace {
std::shared_ptr<VirtualAudioDevice>& virtualAudio() {
    static std::shared_ptr<VirtualAudioDevice> d;
    return d;
}
} // namespace

void installTextRasterizer() {
    static std::unique_ptr<FontTextRasterizer> fonts;
    if (!fonts) fonts = std::make_unique<FontTextRasterizer>();
    setTextRasterizer(fonts.get());
}

void HeadlessBackend::install() {
    installTextRasterizer();
    // Each install makes a new device, so virtual time starts again at 0.
    virtualAudio() = std::make_shared<VirtualAudioDevice>();
    Audio::instance().setDevice(virtualAudio());
}

// Null until install has run.
VirtualAudioDevice* HeadlessBackend::audio() { return virtualAudio().get(); }

} // namespace rt

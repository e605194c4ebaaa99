#include "runtime/backend/headless/HeadlessBackend.h"

#include "runtime/app/Runtime.h"
#include "runtime/audio/Audio.h"
#include "runtime/audio/VirtualAudioDevice.h"

namespace rt {

namespace {
std::shared_ptr<VirtualAudioDevice>& virtualAudio() {
    static std::shared_ptr<VirtualAudioDevice> d;
    return d;
}
}  // namespace

void HeadlessBackend::install(Runtime& runtime) {
    installTextRasterizer();
    virtualAudio() = std::make_shared<VirtualAudioDevice>();
    runtime.audio().setDevice(virtualAudio());
}

VirtualAudioDevice* HeadlessBackend::audio() {
    return virtualAudio().get();
}

}  // namespace rt

/*
 * Fits a runtime for windowless runs by installing the text rasterizer first, then a virtual audio
 * device.
 */
#include "runtime/backend/headless/HeadlessBackend.h"

#include "runtime/app/Runtime.h"
#include "runtime/audio/Audio.h"
#include "runtime/audio/VirtualAudioDevice.h"

namespace rt {

void HeadlessBackend::install(Runtime& runtime) {
    installTextRasterizer(runtime);
    runtime.audio().setDevice(std::make_shared<VirtualAudioDevice>());
}

}  // namespace rt

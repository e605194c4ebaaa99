#include "runtime/backend/sdl/SdlAudioDevice.h"

#include <SDL.h>

namespace rt {

std::shared_ptr<SdlAudioDevice> SdlAudioDevice::open(std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    std::shared_ptr<SdlAudioDevice> self(new SdlAudioDevice());
    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = AUDIO_F32SYS;
    want.channels = kChannels;
    want.samples = 512;  // ~12 ms: a tap's sound follows the tap
    want.callback = &SdlAudioDevice::callback;
    want.userdata = self.get();
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the hardware wants, so the
    // mixer always works at 44.1 kHz stereo float.
    SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (dev == 0) {
        if (error) *error = SDL_GetError();
        return nullptr;  // the destructor quits the subsystem
    }
    self->device_ = dev;
    SDL_PauseAudioDevice(dev, 0);
    return self;
}

SdlAudioDevice::~SdlAudioDevice() {
    if (device_ != 0) SDL_CloseAudioDevice(device_);  // waits for the callback to return
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioDevice::callback(void* self, uint8_t* stream, int len) {
    auto* device = static_cast<SdlAudioDevice*>(self);
    size_t frames = static_cast<size_t>(len) / (sizeof(float) * kChannels);
    device->mixer_.render(reinterpret_cast<float*>(stream), frames);
}

}  // namespace rt

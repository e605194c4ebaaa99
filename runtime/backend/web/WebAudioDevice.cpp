#include "runtime/backend/web/WebAudioDevice.h"

#include <emscripten.h>

namespace rt {

namespace {

// clang-format off
// The output itself is the page's (web/shell/audio.js): a worklet or a
// script processor pulling blocks from urno_audio_block, started by the
// page's gesture handlers.
EM_JS(int, urno_audio_open, (), {
    var a = globalThis.urnoAudio;
    if (!a || !a.open) return 0;
    return a.open(function(n) {
        var p = Module._urno_audio_block(a.device || 0, n) >> 2;
        return HEAPF32.subarray(p, p + 2 * n);
    });
});

// The device the output pulls from (null: silence).
EM_JS(void, urno_audio_attach, (void* device), {
    var a = globalThis.urnoAudio;
    if (a) a.device = device;
});

EM_JS(void, urno_audio_unlock, (), {
    var a = globalThis.urnoAudio;
    if (a && a.kick) a.kick();
});

EM_JS(void, urno_audio_suspend, (int on), {
    var a = globalThis.urnoAudio;
    if (a && a.suspend) a.suspend(!!on);
});
EM_JS(int, urno_audio_running, (), {
    var a = globalThis.urnoAudio;
    return a && a.live && a.ctx.state === 'running' ? 1 : 0;
});
// clang-format on

}  // namespace

std::shared_ptr<WebAudioDevice> WebAudioDevice::open() {
    int rate = urno_audio_open();
    std::shared_ptr<WebAudioDevice> d(new WebAudioDevice(rate > 0 ? rate : 44100));
    urno_audio_attach(d.get());
    return d;
}

WebAudioDevice::~WebAudioDevice() {
    urno_audio_attach(nullptr);
}

void WebAudioDevice::unlock() {
    urno_audio_unlock();
}

void WebAudioDevice::setSuspended(bool suspended) {
    urno_audio_suspend(suspended ? 1 : 0);
}

void WebAudioDevice::keepTime(double nowMs) {
    if (urno_audio_running()) {
        lastMs_ = -1;
        return;
    }
    if (lastMs_ >= 0 && nowMs > lastMs_) {
        size_t frames = static_cast<size_t>((nowMs - lastMs_) * outputRate() / 1000.0);
        if (frames > static_cast<size_t>(outputRate())) frames = static_cast<size_t>(outputRate());  // after a stall
        if (frames > 0) block(frames);
        lastMs_ += static_cast<double>(frames) * 1000.0 / outputRate();
        return;
    }
    lastMs_ = nowMs;
}

// The pointer holds until the next call, which may reallocate buf_.
const float* WebAudioDevice::block(size_t frames) {
    buf_.assign(frames * 2, 0.0f);
    render(buf_.data(), frames);
    return buf_.data();
}

}  // namespace rt

extern "C" EMSCRIPTEN_KEEPALIVE const float* urno_audio_block(rt::WebAudioDevice* d, int frames) {
    static const float silence[2 * 16384] = {};  // read only: what the output plays without a device
    if (!d || frames <= 0 || frames > 16384) return silence;
    return d->block(static_cast<size_t>(frames));
}

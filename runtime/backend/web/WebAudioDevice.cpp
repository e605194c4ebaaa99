/*
 * Feeds the mixer's output to Web Audio. The script node's callback calls urno_audio_block, which
 * has the current device render into buf_, and splits the interleaved floats into two channels.
 * While the context is not running, keepTime renders and discards blocks from the tick instead.
 * open comes first, since it creates the context and registers the device that the exported
 * function looks up.
 */
#include "runtime/backend/web/WebAudioDevice.h"

#include <emscripten.h>

namespace rt {

namespace {

// clang-format off
EM_JS(int, urno_audio_open, (), {
    var AC = globalThis.AudioContext || globalThis.webkitAudioContext;
    if (!AC) return 0;
    var ctx = new AC({latencyHint: 'interactive'});
    var node = ctx.createScriptProcessor(2048, 0, 2);
    node.onaudioprocess = function(e) {
        var out = e.outputBuffer, n = out.length;
        var p = Module._urno_audio_block(n) >> 2;
        var l = out.getChannelData(0), r = out.getChannelData(1);
        var peak = 0;
        for (var i = 0; i < n; ++i) {
            var a = HEAPF32[p + 2 * i], b = HEAPF32[p + 2 * i + 1];
            l[i] = a;
            r[i] = b;
            peak = Math.max(peak, Math.abs(a), Math.abs(b));
        }
        globalThis.urnoAudio.peak = Math.max(globalThis.urnoAudio.peak, peak); // the tests read it
    };
    node.connect(ctx.destination);
    globalThis.urnoAudio = {ctx: ctx, node: node, unlocked: false, suspended: false, peak: 0};
    return ctx.sampleRate;
});

// resume is called only once the output is unlocked and not suspended. A press during suspension
// just sets the flag, and lifting the suspension then resumes.
EM_JS(void, urno_audio_unlock, (), {
    var a = globalThis.urnoAudio;
    if (!a || a.unlocked) return;
    a.unlocked = true;
    if (!a.suspended) a.ctx.resume();
});

EM_JS(void, urno_audio_suspend, (int on), {
    var a = globalThis.urnoAudio;
    if (!a) return;
    a.suspended = !!on;
    if (on) a.ctx.suspend(); else if (a.unlocked) a.ctx.resume();
});
EM_JS(int, urno_audio_running, (), {
    var a = globalThis.urnoAudio;
    return a && a.ctx.state === 'running' ? 1 : 0;
});
// clang-format on

WebAudioDevice*& instance() {
    static WebAudioDevice* d = nullptr;
    return d;
}

} // namespace

std::shared_ptr<WebAudioDevice> WebAudioDevice::open() {
    int rate = urno_audio_open();
    std::shared_ptr<WebAudioDevice> d(new WebAudioDevice(rate > 0 ? rate : 44100));
    instance() = d.get();
    return d;
}

WebAudioDevice* WebAudioDevice::current() { return instance(); }

void WebAudioDevice::unlock() {
    urno_audio_unlock();
}

void WebAudioDevice::setSuspended(bool suspended) { urno_audio_suspend(suspended ? 1 : 0); }

void WebAudioDevice::keepTime(double nowMs) {
    if (urno_audio_running()) {
        // Time the page played itself must not be mixed again, so the next silent stretch starts
        // from a fresh reading.
        lastMs_ = -1;
        return;
    }
    if (lastMs_ >= 0 && nowMs > lastMs_) {
        size_t frames = static_cast<size_t>((nowMs - lastMs_) * outputRate() / 1000.0);
        if (frames > static_cast<size_t>(outputRate())) frames = static_cast<size_t>(outputRate()); // after a stall
        if (frames > 0) block(frames);
        // Advances by the frames really mixed, so the lost fraction carries over: at 44100 Hz,
        // 16.7 ms is 736.47 frames, 736 are mixed and lastMs_ moves about 16.69 ms.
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

} // namespace rt

extern "C" EMSCRIPTEN_KEEPALIVE const float* urno_audio_block(int frames) {
    rt::WebAudioDevice* d = rt::WebAudioDevice::current();
    static float silence[2 * 16384];
    if (!d || frames <= 0 || frames > 16384) return silence;
    return d->block(static_cast<size_t>(frames));
}

#include "runtime/backend/web/WebHost.h"

#include <emscripten.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "runtime/app/Application.h"
#include "runtime/app/Browser.h"
#include "runtime/audio/Audio.h"
#include "runtime/backend/headless/HeadlessBackend.h"
#include "runtime/backend/web/WebAudioDevice.h"
#include "runtime/backend/web/WebPages.h"
#include "runtime/display/Stage.h"
#include "runtime/net/Http.h"
#include "runtime/render/RenderList.h"
#include "runtime/render/SoftwareRenderer.h"
#include "runtime/storage/FileIo.h"
#include "runtime/storage/PrivateFiles.h"

namespace rt {

namespace {

// clang-format off
EM_JS(void, urno_host_size, (int* out), {
    var box = document.getElementById('stage');
    var w = box.clientWidth || window.innerWidth, h = box.clientHeight || window.innerHeight;
    var dw = 640, dh = Math.round(640 * h / w);
    // A phone in portrait: never wider than 2:3, never taller than 1:2.4.
    dh = Math.max(960, Math.min(1536, dh));
    HEAP32[out >> 2] = dw;
    HEAP32[(out >> 2) + 1] = dh;
});

// The canvas, its show-all fit and the input that reaches the game: pointer
// events in device pixels on a queue, read between frames.
EM_JS(void, urno_host_start, (int dw, int dh), {
    var canvas = document.getElementById('screen');
    var box = document.getElementById('stage');
    canvas.width = dw;
    canvas.height = dh;
    var host = globalThis.urnoHost = {canvas: canvas, ctx: canvas.getContext('2d', {alpha: false}), events: [],
                                      image: null, dw: dw, dh: dh, down: -1};
    function fit() {
        var w = box.clientWidth, h = box.clientHeight;
        var s = Math.min(w / dw, h / dh);
        canvas.style.width = (dw * s) + 'px';
        canvas.style.height = (dh * s) + 'px';
        canvas.style.left = ((w - dw * s) / 2) + 'px';
        canvas.style.top = ((h - dh * s) / 2) + 'px';
    }
    fit();
    window.addEventListener('resize', fit);
    function at(e, kind) {
        var r = canvas.getBoundingClientRect();
        host.events.push(kind, (e.clientX - r.left) * dw / r.width, (e.clientY - r.top) * dh / r.height);
    }
    canvas.addEventListener('pointerdown', function(e) {
        if (!e.isPrimary || host.down >= 0) return;
        host.down = e.pointerId;
        try { canvas.setPointerCapture(e.pointerId); } catch (x) {}
        at(e, 0);
        e.preventDefault();
    });
    canvas.addEventListener('pointermove', function(e) { if (e.isPrimary) at(e, 1); });
    function up(e) {
        if (e.pointerId !== host.down) return;
        host.down = -1;
        at(e, 2);
    }
    canvas.addEventListener('pointerup', up);
    canvas.addEventListener('pointercancel', function(e) { if (e.pointerId === host.down) { host.down = -1; host.events.push(3, 0, 0); } });
    canvas.addEventListener('pointerleave', function(e) { if (e.pointerType === 'mouse' && host.down < 0) host.events.push(3, 0, 0); });
    canvas.addEventListener('contextmenu', function(e) { e.preventDefault(); });
    // Hidden and shown: at once, not at the next frame (a hidden page gets no frames).
    var shown = !document.hidden;
    function visible(v) {
        if (v === shown) return;
        shown = v;
        Module._urno_host_visibility(v ? 1 : 0);
    }
    document.addEventListener('visibilitychange', function() { visible(!document.hidden); });
    window.addEventListener('pagehide', function() { visible(false); });
    window.addEventListener('pageshow', function() { visible(!document.hidden); });
});

// Next input event: kind (-1: none), x, y.
EM_JS(int, urno_host_event, (double* out), {
    var q = globalThis.urnoHost.events;
    if (!q.length) return -1;
    var k = q.shift();
    HEAPF64[out >> 3] = q.shift();
    HEAPF64[(out >> 3) + 1] = q.shift();
    return k;
});

EM_JS(void, urno_host_present, (const unsigned char* rgba, int w, int h), {
    var host = globalThis.urnoHost;
    // Straight from the module's memory, no copy (a view made anew each
    // frame: the memory may have grown and moved).
    host.ctx.putImageData(new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, w * h * 4), w, h), 0, 0);
    if (!host.firstFrame) {
        host.firstFrame = performance.now();
        document.dispatchEvent(new Event('urno-first-frame'));
    }
});

// The web views' frames: shown where their sheets are drawn this frame, the
// others hidden (web/shell/webviews.js).
EM_JS(void, urno_frames_begin, (), { globalThis.urnoWebViews && globalThis.urnoWebViews.begin(); });
EM_JS(void, urno_frame_show, (double id, double x, double y, double w, double h, int pageW, int pageH,
                              const char* html, const char* base), {
    if (!globalThis.urnoWebViews) return;
    globalThis.urnoWebViews.show(globalThis.urnoHost, id, x, y, w, h, pageW, pageH,
                                 function() { return UTF8ToString(html); }, function() { return UTF8ToString(base); });
});
EM_JS(void, urno_frames_end, (), { globalThis.urnoWebViews && globalThis.urnoWebViews.end(); });

EM_JS(void, urno_host_sync, (), {
    var host = globalThis.urnoHost || {};
    if (host.syncing) { host.syncAgain = true; return; }
    host.syncing = true;
    FS.syncfs(false, function(err) {
        host.syncing = false;
        host.synced = (host.synced || 0) + 1;
        if (err) console.error('urno: saving to IndexedDB failed', err);
        if (host.syncAgain) { host.syncAgain = false; _urno_host_sync_again(); }
    });
});

EM_JS(void, urno_host_open, (const char* url), {
    window.open(UTF8ToString(url), '_blank', 'noopener');
});
// clang-format on

// Every write into the private folder marks it for the next sync.
class WatchedIo : public FileIo {
public:
    long write(int fd, const void* buf, size_t n) override {
        dirty = true;
        return FileIo::write(fd, buf, n);
    }
    bool dirty = false;
};

WatchedIo& watchedIo() {
    static WatchedIo io;
    return io;
}

struct Loop {
    std::unique_ptr<SoftwareRenderer> renderer;
    std::vector<uint32_t> rgba;
    double nextFrame = 0;
    bool active = true;
};

Loop& loop() {
    static Loop l;
    return l;
}

Application& app() { return Application::instance(); }

void present() {
    Loop& l = loop();
    Stage& stage = app().stage();
    RenderList list;
    stage.renderTo(list);
    l.renderer->draw(list);
    const uint32_t* src = l.renderer->pixels();
    size_t n = static_cast<size_t>(l.renderer->width()) * static_cast<size_t>(l.renderer->height());
    l.rgba.resize(n);
    // ARGB words to the canvas's RGBA bytes (little-endian: ABGR words), opaque.
    for (size_t i = 0; i < n; ++i) {
        uint32_t p = src[i];
        l.rgba[i] = 0xFF000000u | (p & 0x0000FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
    }
    urno_host_present(reinterpret_cast<const unsigned char*>(l.rgba.data()), l.renderer->width(),
                      l.renderer->height());
    urno_frames_begin();
    for (const DrawQuad& q : list.quads)
        if (const WebPageInfo* page = q.page ? webPageOf(q.page) : nullptr; page && page->width > 0 && page->height > 0)
            urno_frame_show(static_cast<double>(page->id), q.dx, q.dy, q.dw, q.dh, page->width, page->height,
                            page->html->c_str(), page->baseUrl->c_str());
    urno_frames_end();
}

void handleEvents() {
    Stage& stage = app().stage();
    double xy[2];
    for (int kind; (kind = urno_host_event(xy)) >= 0;) {
        Point p = stage.screenToStage(xy[0], xy[1]);
        if (kind == 0) {
            if (auto* a = WebAudioDevice::current()) a->unlock();
            stage.pointerDown(p.x, p.y);
        } else if (kind == 1) {
            stage.pointerMove(p.x, p.y);
        } else if (kind == 2) {
            stage.pointerUp(p.x, p.y);
        } else {
            stage.pointerOut();
        }
    }
}

void tick() {
    Loop& l = loop();
    handleEvents();
    double now = app().clock().launchMs();
    app().fireTimersUntil(now);
    Http::instance().pump();
    if (auto* a = WebAudioDevice::current()) a->keepTime(now);
    Audio::instance().pump();
    app().runPosted();
    double rate = app().frameRate();
    if (rate > 0 && l.active) {
        double period = 1000.0 / rate;
        // requestAnimationFrame comes at the display's rate: a game frame on
        // each beat of the game's own, within a millisecond of it.
        if (now + 1 >= l.nextFrame) {
            app().runFrame();
            present();
            l.nextFrame += period;
            if (now - l.nextFrame > 250) l.nextFrame = now + period;
        }
    } else {
        l.nextFrame = now;
    }
    if (watchedIo().dirty) WebHost::syncFiles();
}

} // namespace

WebHost::Size WebHost::deviceSize() {
    int wh[2] = {640, 1136};
    urno_host_size(wh);
    return {wh[0], wh[1]};
}

void WebHost::install() {
    installTextRasterizer();
    Audio::instance().setDevice(WebAudioDevice::open());
    setBrowserOpener([](const std::string& url) { urno_host_open(url.c_str()); });
    PrivateFiles::setIo(&watchedIo());
}

void WebHost::syncFiles() {
    watchedIo().dirty = false;
    urno_host_sync();
}

void WebHost::run() {
    Loop& l = loop();
    Stage& stage = app().stage();
    l.renderer = std::make_unique<SoftwareRenderer>(stage.screenWidth(), stage.screenHeight());
    urno_host_start(stage.screenWidth(), stage.screenHeight());
    l.nextFrame = app().clock().launchMs();
    emscripten_set_main_loop(tick, 0, 0);
}

} // namespace rt

extern "C" {

EMSCRIPTEN_KEEPALIVE void urno_host_visibility(int visible) {
    using namespace rt;
    Loop& l = loop();
    if (static_cast<bool>(visible) == l.active) return;
    l.active = visible != 0;
    if (auto* a = WebAudioDevice::current()) a->setSuspended(!l.active);
    app().notify(visible ? Event::ACTIVATE : Event::DEACTIVATE);
    app().runPosted();
    // What the game saved on the way out reaches IndexedDB before the page goes.
    if (!visible) WebHost::syncFiles();
}

EMSCRIPTEN_KEEPALIVE void urno_host_sync_again() { rt::WebHost::syncFiles(); }

}

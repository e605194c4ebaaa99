#include "runtime/backend/web/WebHost.h"

#include <emscripten.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "runtime/app/Application.h"
#include "runtime/app/Host.h"
#include "runtime/app/Runtime.h"
#include "runtime/audio/Audio.h"
#include "runtime/backend/headless/HeadlessBackend.h"
#include "runtime/backend/web/WebAudioDevice.h"
#include "runtime/backend/web/WebPages.h"
#include "runtime/display/Stage.h"
#include "runtime/render/CanvasFrame.h"
#include "runtime/render/RenderList.h"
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
EM_JS(void, urno_host_start, (void* self, int dw, int dh), {
    var canvas = document.getElementById('screen');
    var box = document.getElementById('stage');
    canvas.width = dw;
    canvas.height = dh;
    var host = globalThis.urnoHost = {canvas: canvas, ctx: canvas.getContext('2d', {alpha: false}), events: [],
                                      image: null, dw: dw, dh: dh, down: -1, self: self};
    function fit() {
        var w = box.clientWidth, h = box.clientHeight;
        var s = Math.min(w / dw, h / dh);
        canvas.style.width = (dw * s) + 'px';
        canvas.style.height = (dh * s) + 'px';
        canvas.style.left = ((w - dw * s) / 2) + 'px';
        canvas.style.top = ((h - dh * s) / 2) + 'px';
    }
    fit();
    window.addEventListener('resize', function() { fit(); host.refitted = true; });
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

// The host the page runs, as its start told the page's half of it (the
// page's own calls into the module name no host); null before the start.
EM_JS(void*, urno_host_self, (), {
    var host = globalThis.urnoHost;
    return host && host.self ? host.self : 0;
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

// A rectangle of the frame put on the canvas, straight from the module's
// memory, no copy (a view made anew each time: the memory may have grown
// and moved); the rest of the canvas keeps what it showed.
EM_JS(void, urno_host_put, (const unsigned char* rgba, int w, int h, int x, int y, int rw, int rh), {
    var host = globalThis.urnoHost;
    host.ctx.putImageData(new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, w * h * 4), w, h), 0, 0, x, y, rw, rh);
    if (!host.firstFrame) {
        host.firstFrame = performance.now();
        document.dispatchEvent(new Event('urno-first-frame'));
    }
});

// True once after the canvas was fitted anew (the web views' frames follow it).
EM_JS(int, urno_host_refitted, (), {
    var host = globalThis.urnoHost;
    var r = host.refitted;
    host.refitted = false;
    return r ? 1 : 0;
});

// The web views' frames: shown where their sheets are drawn this frame, the
// others hidden (web/shell/webviews.js).
EM_JS(void, urno_frames_begin, (), { globalThis.urnoWebViews && globalThis.urnoWebViews.begin(); });
// The texts go over as functions, so a page is decoded from memory only if show asks for it.
EM_JS(void, urno_frame_show, (double id, double x, double y, double w, double h, int pageW, int pageH,
                              const char* html, const char* base), {
    if (!globalThis.urnoWebViews) return;
    globalThis.urnoWebViews.show(globalThis.urnoHost, id, x, y, w, h, pageW, pageH,
                                 function() { return UTF8ToString(html); }, function() { return UTF8ToString(base); });
});
EM_JS(void, urno_frames_end, (), { globalThis.urnoWebViews && globalThis.urnoWebViews.end(); });

// syncfs finishes later, so calls made during a run are merged: three of them lead to one further
// run, which picks up what they wanted saved.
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

// In a page the folder lives in IndexedDB: the room left is the browser's
// answer (navigator.storage.estimate, read by the page); -1 where it has none.
// clang-format off
EM_JS(double, urno_storage_free, (), {
    var t = globalThis.urnoTabs;
    return t && typeof t.free === 'number' ? t.free : -1;
});
// clang-format on

// Every write into the private folder marks it for the next sync.
class WatchedIo : public FileIo {
public:
    long write(int fd, const void* buf, size_t n) override {
        dirty = true;
        return FileIo::write(fd, buf, n);
    }
    std::optional<double> freeSpace(const char* dir) override {
        if (double free = urno_storage_free(); free >= 0) return free;
        return FileIo::freeSpace(dir);
    }
    bool dirty = false;
};

// A web view's frame as last placed over the canvas.
struct ShownFrame {
    uint64_t id;
    double x, y, w, h;
    int pageW, pageH;
    bool operator==(const ShownFrame&) const = default;
};

}  // namespace

struct WebHost::Page {
    Runtime* runtime = nullptr;  // the one install() was given
    WatchedIo io;
    std::shared_ptr<WebAudioDevice> audio;
    std::unique_ptr<CanvasFrame> canvas;
    std::vector<ShownFrame> frames, lastFrames;
    bool framesPlaced = false;
    bool active = true;
    Application& app() { return runtime->application(); }
};

WebHost::WebHost() : page_(std::make_unique<Page>()) {}
WebHost::~WebHost() = default;

WebHost* WebHost::ofPage() {
    return static_cast<WebHost*>(urno_host_self());
}

// The window's frame path: only the regions that changed are composed,
// converted and put; the web views' frames are moved only when one of
// them moved (or the canvas did).
void WebHost::present(Stage& stage) {
    Page& l = *page_;
    RenderList list;
    stage.renderTo(list);
    CanvasFrame& c = *l.canvas;
    for (const PixelRect& r : c.update(list))
        urno_host_put(c.rgba(), c.width(), c.height(), r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
    l.frames.clear();
    std::vector<const WebPageInfo*> pages;
    for (const DrawQuad& q : list.quads)
        if (const WebPageInfo* page = q.page ? webPageOf(q.page) : nullptr;
            page && page->width > 0 && page->height > 0) {
            l.frames.push_back({page->id, q.dx, q.dy, q.dw, q.dh, page->width, page->height});
            pages.push_back(page);
        }
    if (urno_host_refitted() == 0 && l.framesPlaced && l.frames == l.lastFrames) return;
    urno_frames_begin();
    for (size_t i = 0; i < l.frames.size(); ++i) {
        const ShownFrame& f = l.frames[i];
        urno_frame_show(static_cast<double>(f.id), f.x, f.y, f.w, f.h, f.pageW, f.pageH, pages[i]->html->c_str(),
                        pages[i]->baseUrl->c_str());
    }
    urno_frames_end();
    std::swap(l.frames, l.lastFrames);
    l.framesPlaced = true;
}

void WebHost::handleEvents() {
    Stage& stage = page_->app().stage();
    double xy[2];
    for (int kind; (kind = urno_host_event(xy)) >= 0;) {
        Point p = stage.screenToStage(xy[0], xy[1]);
        if (kind == 0) {
            if (page_->audio) page_->audio->unlock();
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

void WebHost::tick() {
    handleEvents();
    Application& app = page_->app();
    double now = app.clock().launchMs();
    // While the page's output does not run, sound still keeps real time.
    if (page_->audio) page_->audio->keepTime(now);
    app.pump(now);
    if (page_->io.dirty) syncFiles();
}

// The page as the game's host: frames on the canvas, addresses in a new tab.
void WebHost::install(Runtime& runtime) {
    page_->runtime = &runtime;
    installTextRasterizer(runtime);
    page_->audio = WebAudioDevice::open();
    runtime.audio().setDevice(page_->audio);
    runtime.files().setIo(&page_->io);
    runtime.application().setHost(this);
}

void WebHost::openUrl(const std::string& url) {
    urno_host_open(url.c_str());
}

// Width is fixed at 640 and height follows the box within 960 to 1536: 390 x 844 gives 1385, while
// a wide 1920 x 1080 gives 360, raised to 960.
WebHost::Size WebHost::deviceSize() {
    int wh[2] = {640, 1136};
    urno_host_size(wh);
    return {wh[0], wh[1]};
}

void WebHost::syncFiles() {
    page_->io.dirty = false;
    urno_host_sync();
}

void WebHost::setVisible(bool visible) {
    Page& l = *page_;
    if (visible == l.active) return;
    l.active = visible;
    Application& app = l.app();
    app.holdFrames(!l.active);
    if (l.audio) l.audio->setSuspended(!l.active);
    app.notify(visible ? Event::ACTIVATE : Event::DEACTIVATE);
    app.runPosted();
    // What the game saved on the way out reaches IndexedDB before the page goes.
    if (!visible) syncFiles();
}

void WebHost::run() {
    Stage& stage = page_->app().stage();
    page_->canvas = std::make_unique<CanvasFrame>(stage.screenWidth(), stage.screenHeight());
    urno_host_start(this, stage.screenWidth(), stage.screenHeight());
    emscripten_set_main_loop_arg([](void* self) { static_cast<WebHost*>(self)->tick(); }, this, 0, 0);
}

}  // namespace rt

extern "C" {

EMSCRIPTEN_KEEPALIVE void urno_host_visibility(int visible) {
    if (rt::WebHost* host = rt::WebHost::ofPage()) host->setVisible(visible != 0);
}

EMSCRIPTEN_KEEPALIVE void urno_host_sync_again() {
    if (rt::WebHost* host = rt::WebHost::ofPage()) host->syncFiles();
}
}

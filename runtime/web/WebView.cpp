/*
 * Loads web pages and shows them on the stage, with the parsing, layout and drawing handed to a
 * ChildJob. A load runs from loadURL through the page request to a Read step, which reports the
 * title and picture addresses, then the picture requests, then a Lay step, which reports links and
 * pixels; finish puts these on show. The load under way lives in incoming_ and the page on show in
 * shown_ and shownSource_, so the old page stands until the new one is complete. When the view's
 * size or scale changes, render starts a Relay step from the kept source. One step runs at a time:
 * startStep ends the one before, and pollStep passes the answer on.
 */
#include "runtime/web/WebView.h"

#include <cmath>
#include <cstring>
#include <stdexcept>

#include "runtime/app/Application.h"
#include "runtime/app/EventLog.h"
#include "runtime/app/Runtime.h"
#include "runtime/display/Stage.h"
#include "runtime/net/Http.h"
#include "runtime/text/TextLayout.h"
#include "runtime/web/ChildJob.h"
#include "runtime/web/HtmlPage.h"
#include "runtime/web/ImageDecoder.h"
#include "runtime/web/Overlay.h"
#include "runtime/web/WebViews.h"

namespace rt {

namespace {

constexpr int kLayerLevel = 10;
constexpr size_t kMaxPageBytes = 1024 * 1024;
constexpr size_t kMaxImageBytes = 1024 * 1024;
// Counts places in the page's list of pictures; addresses past the sixteenth are not fetched.
constexpr size_t kMaxImages = 16;
constexpr size_t kMaxImagePixels = 2048 * 2048;
// A drawn page larger than this (device pixels) is not drawn.
constexpr size_t kMaxDrawnPixels = 4096 * 4096;

// The helper's answers: little-endian lengths and bytes, read back with
// every length checked.
struct Writer {
    // Both sides must name the fields in the same order, since the bytes carry neither names nor
    // types.
    std::string out;
    void u32(uint32_t v) {
        // Lowest byte first: 0x0102 is written as 02 01 00 00.
        for (int i = 0; i < 4; ++i) out += char((v >> (8 * i)) & 0xFF);
    }
    void str(const std::string& s) {
        u32(uint32_t(s.size()));
        out += s;
    }
    void f64(double d) {
        // The bits are copied as they are, low half first, so a coordinate comes back exactly as
        // it was laid out.
        uint64_t v;
        std::memcpy(&v, &d, 8);
        u32(uint32_t(v));
        u32(uint32_t(v >> 32));
    }
};

// Reads what Writer wrote. A read past the end clears ok, which is never set again, so a caller
// can read a run of fields and check once at the end. Failed reads give zero or an empty string.
// It refers to the answer without copying it, so the answer must outlive the reader.
struct Reader {
    const std::string& in;
    size_t at = 0;
    bool ok = true;
    uint32_t u32() {
        if (at + 4 > in.size()) {
            ok = false;
            return 0;
        }
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t(static_cast<unsigned char>(in[at + i])) << (8 * i);
        at += 4;
        return v;
    }
    std::string str() {
        uint32_t n = u32();
        // Compared with what is left rather than as at + n, which could overflow; at never passes
        // the end, so the subtraction cannot wrap.
        if (!ok || n > in.size() - at) {
            ok = false;
            return {};
        }
        std::string s = in.substr(at, n);
        at += n;
        return s;
    }
    double f64() {
        uint64_t lo = u32(), hi = u32();
        uint64_t v = lo | (hi << 32);
        double d;
        std::memcpy(&d, &v, 8);
        return d;
    }
};

// The stage's layer of web views, made when the first view is shown. It
// keeps the overlays in front at every frame, since the game adds its own
// root to the stage after it has made its banners.
class WebLayer : public Overlay {
public:
    WebLayer() : Overlay(kLayerLevel) { name = "webViews"; }
    std::string className() const override { return "WebLayer"; }
    ListenerHandle keeper;
    // The enter-frame listener ends with the layer.
    ~WebLayer() override { keeper.remove(); }
};

// Finds the stage's layer or makes it, so all views on one stage share a single layer and a single
// enter-frame listener.
std::shared_ptr<WebLayer> layerOf(Application& app, Stage& stage) {
    for (auto& c : stage.children())
        if (auto l = std::dynamic_pointer_cast<WebLayer>(c)) return l;
    auto layer = std::make_shared<WebLayer>();
    layer->mouseEnabled = false;
    stage.addChild(layer);
    Stage* s = &stage;
    // Held weakly: a strong reference in the listener would keep the layer alive, and its
    // destructor, which removes the listener, would never run.
    std::weak_ptr<WebLayer> weak = layer;
    layer->keeper = app.addEnterFrame([s, weak] {
        auto l = weak.lock();
        // A layer taken off this stage leaves the stage's order alone.
        if (l && l->parent() == s) Overlay::keepOnTop(*s);
    });
    Overlay::keepOnTop(stage);
    return layer;
}

}  // namespace

// The drawn page: a leaf as large as the view port, so presses on the page
// stop here as they do on a native view.
class WebView::PageLeaf : public DisplayObject {
public:
    explicit PageLeaf(WebView* v) : view(v) { name = "page"; }
    // Not owning. detachSurface clears it, as something else may still hold the leaf after the
    // view is gone; a leaf without a view has empty bounds and draws nothing.
    WebView* view;
    Rect localBounds() const override {
        return view ? Rect{0, 0, view->viewPort_.width, view->viewPort_.height} : Rect{};
    }
    void render(RenderContext& ctx, const Transform2& t, float a, const ColorTransform& ct) override {
        if (!view || view->viewPort_.width <= 0 || view->viewPort_.height <= 0) return;
        Rect d = t.apply(localBounds());
        // Tested before asking the view for pixels, so a view wholly outside the clip starts no
        // new layout.
        if (d.x + d.width <= 0 || d.y + d.height <= 0 || d.x >= ctx.clipW || d.y >= ctx.clipH) return;
        // The vertical scale stands for both directions; its sign is dropped because a flipped
        // view still needs a positive drawing scale.
        auto pixels = view->render(std::abs(t.sy));
        DrawQuad q;
        if (pixels) {
            // A bare pointer: the view's shown_ is what keeps the sheet alive once this method
            // returns.
            q.page = pixels.get();
            q.sw = pixels->width();
            q.sh = pixels->height();
        } else {
            q.fill = 0xFFFFFFFF;  // a web view is white before its first page
        }
        q.dx = t.tx;
        q.dy = t.ty;
        // The size comes from the view port and not from the sheet, so a sheet drawn for an
        // earlier size is stretched to fit until the new one is ready.
        q.dw = view->viewPort_.width * t.sx;
        q.dh = view->viewPort_.height * t.sy;
        q.r = ct.r;
        q.g = ct.g;
        q.b = ct.b;
        q.a = ct.a * a;
        ctx.out->quads.push_back(q);
    }
    std::string className() const override { return "WebPage"; }
};

// An area over one link that takes its presses. Its size is fixed when made; rebuildLinks replaces
// the areas whenever the page or the view port changes.
class WebView::LinkArea : public DisplayObject {
public:
    LinkArea(WebView* v, std::string h, double w, double hh) : view(v), href(std::move(h)), w_(w), h_(hh) {}
    WebView* view;
    std::string href;
    Rect localBounds() const override { return {0, 0, w_, h_}; }
    std::string className() const override { return "WebLink"; }
    nlohmann::json fields() const override { return {{"href", href}}; }

private:
    double w_, h_;
};

// The view's sprite in the layer, holding the page leaf and the link areas. Its view pointer is
// set by attachSurface and cleared by detachSurface, after which it reports no fields.
class WebView::Surface : public Sprite {
public:
    std::string className() const override { return "WebView"; }
    nlohmann::json fields() const override {
        if (!view) return nlohmann::json::object();
        return {{"location", view->location_}, {"title", view->title_}, {"loading", view->loading()}};
    }
    WebView* view = nullptr;
};

// Callbacks given to the HTTP side hold alive_ weakly and check it before touching the view, so an
// answer that comes after the view's end is dropped.
WebView::WebView(Runtime& runtime) : runtime_(runtime), alive_(std::make_shared<bool>(true)) {
    name_ = runtime.webViews().nextName();
}

// The flag is cleared first, so that a callback set off by the teardown finds the view gone. The
// surface is detached as well, since others may still hold it.
WebView::~WebView() {
    *alive_ = false;
    cancelRequests();
    endStep();
    detachSurface();
}

void WebView::setName(const std::string& name) {
    name_ = name;
    if (surface_) surface_->name = name;
}

// Moves the view to another stage, or off the stage with nullptr. A load goes on regardless; just
// the surface is taken down and built again.
void WebView::setStage(Stage* stage) {
    if (disposed_) return;
    if (stage_ == stage) return;
    detachSurface();
    stage_ = stage;
    if (stage_) attachSurface();
}

// Moves the surface and cuts the links to the new port at once. The page itself is not laid out
// here: render notices the changed size when the view is next drawn.
void WebView::setViewPort(const Rect& r) {
    viewPort_ = r;
    if (surface_) {
        surface_->x = r.x;
        surface_->y = r.y;
        rebuildLinks();
    }
}

void WebView::attachSurface() {
    if (!stage_) return;
    auto layer = layerOf(runtime_.application(), *stage_);
    surface_ = std::make_shared<Surface>();
    surface_->view = this;
    surface_->name = name_;
    surface_->x = viewPort_.x;
    surface_->y = viewPort_.y;
    // The leaf must be the first child: rebuildLinks removes everything from index 1 on.
    surface_->addChild(std::make_shared<PageLeaf>(this));
    layer->addChild(surface_);
    layer_ = layer;
    rebuildLinks();
}

// Clears the pointers back to the view before letting go of the surface, because a listener or the
// display list may hold these objects longer than the view does.
void WebView::detachSurface() {
    if (!surface_) return;
    surface_->view = nullptr;
    for (auto& c : surface_->children()) {
        if (auto p = std::dynamic_pointer_cast<PageLeaf>(c)) p->view = nullptr;
        if (auto l = std::dynamic_pointer_cast<LinkArea>(c)) l->view = nullptr;
    }
    if (auto layer = std::dynamic_pointer_cast<DisplayObjectContainer>(layer_.lock()))
        layer->removeChild(surface_.get());
    layer_.reset();
    surface_.reset();
}

std::shared_ptr<DisplayObject> WebView::surface() const {
    return surface_;
}

// Replaces a load under way but leaves the page on show until the new one is finished. Throws on a
// disposed view and on addresses that are not http or https, in both cases before anything is
// changed.
void WebView::loadURL(const std::string& url) {
    if (disposed_) throw std::logic_error("the web view is disposed");
    if (!isWebUrl(url)) throw std::invalid_argument("only http and https pages are loaded");
    stop();
    location_ = url;
    runtime_.events().log("webview-load", {{"url", url}});
    HttpRequest req(url);
    req.anyStatus = true;  // error pages are pages too; the game judges them by their title
    req.maxBodyBytes = kMaxPageBytes;
    std::weak_ptr<bool> alive = alive_;
    pageRequest_ = runtime_.http().get(req, {nullptr,
                                             [this, alive](const HttpResponse& r) {
                                                 if (auto a = alive.lock(); a && *a) {
                                                     // Zeroed first: the request is over, so neither
                                                     // loading() nor cancelRequests should count it any
                                                     // more.
                                                     pageRequest_ = 0;
                                                     pageArrived(r.body, location_);
                                                 }
                                             },
                                             [this, alive](const std::string& message) {
                                                 if (auto a = alive.lock(); a && *a) {
                                                     pageRequest_ = 0;
                                                     fail(message);
                                                 }
                                             }});
}

void WebView::cancelRequests() {
    if (pageRequest_) runtime_.http().cancel(pageRequest_);
    pageRequest_ = 0;
    for (auto& [id, url] : imageRequests_) runtime_.http().cancel(id);
    imageRequests_.clear();
}

// Ends the load and any redraw, without an event. The page on show stays, and render starts a
// redraw again if one is still needed.
void WebView::stop() {
    cancelRequests();
    endStep();
    incoming_.reset();
}

// Final: setStage and followLink do nothing afterwards, and loadURL throws.
void WebView::dispose() {
    stop();
    detachSurface();
    stage_ = nullptr;
    shown_.reset();
    shownSource_.reset();
    disposed_ = true;
}

// A Relay step does not count, as it merely redraws a page that has already loaded.
bool WebView::loading() const {
    return pageRequest_ != 0 || !imageRequests_.empty() || step_ == Step::Read || step_ == Step::Lay;
}

void WebView::pageArrived(const std::string& body, const std::string& url) {
    incoming_ = std::make_shared<Source>();
    incoming_->body = body;
    incoming_->url = url;
    startStep(Step::Read, incoming_, 0, 0, 0);
}

// Takes one picture's answer, with null bytes for a failed one. A failure still counts as
// answered, so a missing picture cannot hold up the page; the last answer starts the layout.
void WebView::imageDone(const std::string& url, const std::string* bytes) {
    for (auto it = imageRequests_.begin(); it != imageRequests_.end(); ++it) {
        // Removes one entry per answer, so a picture listed twice is waited for twice.
        if (it->second == url) {
            imageRequests_.erase(it);
            break;
        }
    }
    if (!incoming_) return;
    if (bytes)
        for (auto& [u, b] : incoming_->images)
            if (u == url) b = *bytes;
    if (imageRequests_.empty()) layIncoming();
}

void WebView::layoutSize(int& w, int& h) const {
    // Rounded to whole pixels, as in render, so the two sizes compare equal: 319.6 x 50.2 becomes
    // 320 x 50.
    w = int(std::lround(viewPort_.width));
    h = int(std::lround(viewPort_.height));
    // A view not placed yet is laid out as wide as the stage; placing it
    // lays it out again.
    if (w <= 0 || h <= 0) {
        w = 640;
        h = 100;
    }
}

// The scale render was last asked for is the best guess, since a sheet drawn at it need not be
// drawn again when first shown. Before any drawing the stage's scale serves, and failing that 1.
double WebView::wantedScale() const {
    if (lastScale_ > 0) return lastScale_;
    return stage_ && stage_->scale() > 0 ? stage_->scale() : 1.0;
}

void WebView::layIncoming() {
    int w, h;
    layoutSize(w, h);
    startStep(Step::Lay, incoming_, w, h, wantedScale());
}

// Runs one step in a job and has it polled through a hold on the HTTP side. The work captures
// shared sources and plain values but never the view, so it does not depend on the view's later
// state.
void WebView::startStep(Step step, std::shared_ptr<const Source> source, int w, int h, double scale) {
    endStep();
    std::function<std::string()> work;
    // Filled by the work itself. It holds something here if the work ran in this process; what a
    // forked child writes to it stays in the child.
    std::shared_ptr<InProcess> stepKept;
    if (step == Step::Read) {
        TextRasterizer* text = runtime_.text();
        work = [source, text] {
            HtmlPage page(source->body, source->url, text);
            Writer out;
            // The order here is the one stepDone reads: title, count, addresses.
            out.str(page.title());
            out.u32(uint32_t(page.imageUrls().size()));
            for (auto& u : page.imageUrls()) out.str(u);
            return out.out;
        };
    } else {
        auto kept = std::make_shared<InProcess>();
        stepKept = kept;
        std::shared_ptr<ImageDecoder> decoder = runtime_.webViews().imageDecoder();
        TextRasterizer* text = runtime_.text();
        work = [source, w, h, scale, kept, decoder, text] {
            auto shared = std::make_shared<HtmlPage>(source->body, source->url, text);
            HtmlPage& page = *shared;
            // Pictures go in before the layout. Empty bytes mark one that could not be fetched.
            for (auto& [url, bytes] : source->images)
                page.setImage(url, bytes.empty() ? nullptr : decodeImage(decoder.get(), bytes, kMaxImagePixels));
            page.layout(w, h);
            Writer out;
            out.u32(uint32_t(page.links().size()));
            for (auto& l : page.links()) {
                out.str(l.href);
                out.f64(l.box.x);
                out.f64(l.box.y);
                out.f64(l.box.width);
                out.f64(l.box.height);
            }
            double s = scale;
            // Brings an oversized sheet down to the limit: 4096 x 4096 at scale 2 would be
            // 67108864 pixels, so s becomes sqrt(16777216 / 16777216) = 1. The scale asked for is
            // what gets recorded, not s; otherwise render would find the sheet stale at each
            // drawing.
            if (double(w) * h * s * s > double(kMaxDrawnPixels))
                s = std::sqrt(double(kMaxDrawnPixels) / (double(w) * h));
            auto px = page.draw(s);
            out.u32(uint32_t(px->width()));
            out.u32(uint32_t(px->height()));
            out.out.append(reinterpret_cast<const char*>(px->data()), size_t(px->width()) * px->height() * 4);
            kept->page = shared;
            kept->sheet = px;
            return out.out;
        };
    }
    // Set before the poll below, which may already complete the step and read these.
    step_ = step;
    stepW_ = w;
    stepH_ = h;
    stepScale_ = scale;
    stepKept_ = stepKept;
    job_ = std::make_unique<ChildJob>(work, runtime_.webViews().layoutBudget());
    std::weak_ptr<bool> alive = alive_;
    hold_ = runtime_.http().hold([this, alive] {
        if (auto a = alive.lock(); a && *a) pollStep();
    });
    pollStep();  // a job that could not start fails at once
}

// Does nothing harmful when no step is running. The step's size and scale are left in place,
// because stepDone and stepFailed read them after this call.
void WebView::endStep() {
    if (hold_) runtime_.http().release(hold_);
    hold_ = 0;
    job_.reset();  // ends a helper still at work
    stepKept_.reset();
    step_ = Step::None;
}

void WebView::pollStep() {
    if (!job_) return;
    ChildJob::State st = job_->poll();
    if (st == ChildJob::State::Running) return;
    Step step = step_;
    // Copied out, and the kept page moved out, before endStep destroys the job. The step is ended
    // before its answer is handled, so that the handling, or a listener it calls, can start the
    // next one.
    std::string answer = job_->result(), why = job_->why();
    std::shared_ptr<InProcess> kept = std::move(stepKept_);
    endStep();
    if (st == ChildJob::State::Done)
        stepDone(step, answer, kept.get());
    else
        stepFailed(step, why);
}

void WebView::stepDone(Step step, const std::string& answer, const InProcess* kept) {
    Reader in{answer};
    if (step == Step::Read) {
        if (!incoming_) return;
        incomingTitle_ = in.str();
        uint32_t n = in.u32();
        std::vector<std::string> wanted;
        // Stops at the first failed read, so a garbled count cannot make a long list.
        for (uint32_t i = 0; in.ok && i < n; ++i) wanted.push_back(in.str());
        if (!in.ok) return stepFailed(step, "a garbled answer");
        std::weak_ptr<bool> alive = alive_;
        for (size_t i = 0; i < wanted.size() && i < kMaxImages; ++i) {
            const std::string& img = wanted[i];
            HttpRequest req(img);
            req.maxBodyBytes = kMaxImageBytes;
            // An address the HTTP side refuses is skipped: it enters neither list, and the page is
            // laid out without it.
            try {
                uint64_t id = runtime_.http().get(req, {nullptr,
                                                        [this, alive, img](const HttpResponse& r) {
                                                            if (auto a = alive.lock(); a && *a) imageDone(img, &r.body);
                                                        },
                                                        [this, alive, img](const std::string&) {
                                                            if (auto a = alive.lock(); a && *a) imageDone(img, nullptr);
                                                        }});
                imageRequests_.emplace_back(id, img);
                // An empty place for the bytes, which imageDone fills.
                incoming_->images.emplace_back(img, std::string());
            } catch (const std::invalid_argument&) {
            }
        }
        // With no picture to wait for, imageDone will not be called, so the layout starts here.
        if (imageRequests_.empty()) layIncoming();
        return;
    }
    Drawn d;
    uint32_t n = in.u32();
    for (uint32_t i = 0; in.ok && i < n; ++i) {
        Link l;
        l.href = in.str();
        l.bounds.x = in.f64();
        l.bounds.y = in.f64();
        l.bounds.width = in.f64();
        l.bounds.height = in.f64();
        d.links.push_back(std::move(l));
    }
    uint32_t pw = in.u32(), ph = in.u32();
    size_t bytes = size_t(pw) * ph * 4;
    // The pixels must fill the rest of the answer exactly: a 640 x 100 sheet needs 256000 bytes,
    // no more and no less.
    if (!in.ok || pw == 0 || ph == 0 || size_t(pw) * ph > kMaxDrawnPixels || answer.size() - in.at != bytes)
        return stepFailed(step, "a garbled answer");
    // Work done in this process left its page and sheet behind, so they are shared instead of
    // copied out of the answer.
    if (kept && kept->sheet && kept->page) {
        d.pixels = kept->sheet;
        d.page = kept->page;
    } else {
        std::vector<uint32_t> px(size_t(pw) * ph);
        std::memcpy(px.data(), answer.data() + in.at, bytes);
        d.pixels = std::make_shared<PixelBuffer>(int(pw), int(ph), std::move(px));
    }
    d.width = stepW_;
    d.height = stepH_;
    d.scale = stepScale_;
    // A first layout ends the load with an event; a redraw swaps the drawing silently.
    if (step == Step::Lay) {
        finish(std::move(d));
    } else if (shown_) {
        *shown_ = std::move(d);
        rebuildLinks();
    }
}

void WebView::stepFailed(Step step, const std::string& why) {
    if (step == Step::Relay) {
        // Remembered so that render does not start the same failing job again at each drawing;
        // another size or scale is still tried.
        failedW_ = stepW_;
        failedH_ = stepH_;
        failedScale_ = stepScale_;
        return;  // the page drawn before stays
    }
    fail("the page could not be laid out: " + why);
}

void WebView::finish(Drawn drawn) {
    shownSource_ = std::move(incoming_);
    shown_ = std::make_unique<Drawn>(std::move(drawn));
    title_ = incomingTitle_;
    // The new page may succeed where the old one failed. Zero matches no size, as render turns
    // back before comparing empty ones.
    failedW_ = failedH_ = 0;
    rebuildLinks();
    auto alive = alive_;
    Event e(Event::COMPLETE);
    // Comes last, when title, links and pixels are all in place, because a listener may load
    // another page or destroy the view.
    dispatchEvent(e);
}

// Drops the load but not the page on show; location_ keeps the address that failed.
void WebView::fail(const std::string& message) {
    incoming_.reset();
    WebViewEvent e(WebViewEvent::ERROR, location_);
    e.message = message;
    dispatchEvent(e);
}

// Gives the latest drawing without waiting for a better one. A changed size or scale starts a
// Relay step if no other step is running, so a load's own steps are not cut short.
std::shared_ptr<PixelBuffer> WebView::render(double scale) {
    if (!shown_) return nullptr;
    int w = int(std::lround(viewPort_.width)), h = int(std::lround(viewPort_.height));
    if (w <= 0 || h <= 0) return nullptr;
    lastScale_ = scale;
    bool stale = w != shown_->width || h != shown_->height || std::abs(shown_->scale - scale) > 1e-6;
    bool failedHere = w == failedW_ && h == failedH_ && std::abs(failedScale_ - scale) <= 1e-6;
    // Drawn again elsewhere; until then the last drawing stands, stretched.
    if (stale && !failedHere && step_ == Step::None && shownSource_) startStep(Step::Relay, shownSource_, w, h, scale);
    // Read after startStep, which may already have put a new drawing in place.
    return shown_->pixels;
}

void WebView::rebuildLinks() {
    if (!surface_) return;
    while (surface_->numChildren() > 1) surface_->removeChildAt(1);
    int i = 0;
    for (auto& l : links()) {
        auto area = std::make_shared<LinkArea>(this, l.href, l.bounds.width, l.bounds.height);
        area->name = "link" + std::to_string(i++);
        // links() answers in stage coordinates while the surface sits at the view port's corner:
        // with the port at (20, 300), a link at (30, 310) goes to (10, 10).
        area->x = l.bounds.x - viewPort_.x;
        area->y = l.bounds.y - viewPort_.y;
        std::weak_ptr<bool> alive = alive_;
        // A bare pointer, since the area owns this listener and a shared one would keep the area
        // alive for ever.
        LinkArea* raw = area.get();
        area->addEventListener(Event::MOUSE_DOWN, [raw](Event&) {
            if (raw->view) raw->view->followLink(raw->href);
        });
        surface_->addChild(area);
    }
}

// The visible parts of the page's links in stage coordinates. With a 320 x 50 port at (0, 430), a
// 60 x 20 link at (300, 40) is cut to 20 x 10 and reported at (300, 470).
std::vector<WebView::Link> WebView::links() const {
    std::vector<Link> out;
    if (!shown_) return out;
    for (auto& l : shown_->links) {
        const Rect& b = l.bounds;
        // Only what shows inside the view port can be pressed.
        double x0 = std::max(0.0, b.x), y0 = std::max(0.0, b.y);
        double x1 = std::min(viewPort_.width, b.x + b.width), y1 = std::min(viewPort_.height, b.y + b.height);
        if (x1 <= x0 || y1 <= y0) continue;
        out.push_back({l.href, {viewPort_.x + x0, viewPort_.y + y0, x1 - x0, y1 - y0}});
    }
    return out;
}

// Presses at a stage position without going through the display list, so it works with no surface
// too. Where links overlap, the first in page order wins. True means a link was hit, even if a
// listener then prevented the change.
bool WebView::pressAt(double sx, double sy) {
    for (auto& l : links()) {
        if (l.bounds.contains(sx, sy)) {
            followLink(l.href);
            return true;
        }
    }
    return false;
}

void WebView::followLink(const std::string& href) {
    if (disposed_) return;
    // A strong copy of the flag, so it can still be read if the listener destroys the view.
    auto alive = alive_;
    WebViewEvent changing(WebViewEvent::LOCATION_CHANGING, href, true);
    dispatchEvent(changing);
    if (!*alive || disposed_ || changing.isDefaultPrevented()) return;
    // Checked after the event, so the game hears of these addresses too and may act on them
    // itself.
    if (!isWebUrl(href)) return;  // javascript:, file:, data: and the like go nowhere
    loadURL(href);
    WebViewEvent changed(WebViewEvent::LOCATION_CHANGE, href);
    dispatchEvent(changed);
}

}  // namespace rt

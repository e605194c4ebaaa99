#include "runtime/web/WebView.h"

#include <cmath>
#include <stdexcept>

#include "runtime/app/Application.h"
#include "runtime/app/EventLog.h"
#include "runtime/display/Stage.h"
#include "runtime/net/Http.h"
#include "runtime/web/HtmlPage.h"
#include "runtime/web/Overlay.h"
#include "runtime/web/PngDecoder.h"

namespace rt {

namespace {

constexpr int kLayerLevel = 10;
constexpr size_t kMaxPageBytes = 1024 * 1024;
constexpr size_t kMaxImageBytes = 1024 * 1024;
constexpr size_t kMaxImages = 16;

// The stage's layer of web views, made when the first view is shown. It
// keeps the overlays in front at every frame, since the game adds its own
// root to the stage after it has made its banners.
class WebLayer : public Overlay {
public:
    WebLayer() : Overlay(kLayerLevel) { name = "webViews"; }
    std::string className() const override { return "WebLayer"; }
    ListenerHandle keeper;
    ~WebLayer() override { keeper.remove(); }
};

std::shared_ptr<WebLayer> layerOf(Stage& stage) {
    for (auto& c : stage.children())
        if (auto l = std::dynamic_pointer_cast<WebLayer>(c)) return l;
    auto layer = std::make_shared<WebLayer>();
    layer->mouseEnabled = false;
    stage.addChild(layer);
    Stage* s = &stage;
    std::weak_ptr<WebLayer> weak = layer;
    layer->keeper = Application::instance().addEnterFrame([s, weak] {
        auto l = weak.lock();
        if (l && l->parent() == s) Overlay::keepOnTop(*s);
    });
    Overlay::keepOnTop(stage);
    return layer;
}

} // namespace

// The drawn page: a leaf as large as the view port, so presses on the page
// stop here as they do on a native view.
class WebView::PageLeaf : public DisplayObject {
public:
    explicit PageLeaf(WebView* v) : view(v) { name = "page"; }
    WebView* view;
    Rect localBounds() const override {
        return view ? Rect{0, 0, view->viewPort_.width, view->viewPort_.height} : Rect{};
    }
    void render(RenderContext& ctx, const Transform2& t, float a, const ColorTransform& ct) override {
        if (!view || view->viewPort_.width <= 0 || view->viewPort_.height <= 0) return;
        Rect d = t.apply(localBounds());
        if (d.x + d.width <= 0 || d.y + d.height <= 0 || d.x >= ctx.clipW || d.y >= ctx.clipH) return;
        auto pixels = view->render(std::abs(t.sy));
        DrawQuad q;
        if (pixels) {
            q.page = pixels.get();
            q.sw = pixels->width();
            q.sh = pixels->height();
        } else {
            q.fill = 0xFFFFFFFF; // a web view is white before its first page
        }
        q.dx = t.tx;
        q.dy = t.ty;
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

class WebView::Surface : public Sprite {
public:
    std::string className() const override { return "WebView"; }
    nlohmann::json fields() const override {
        if (!view) return nlohmann::json::object();
        return {{"location", view->location_}, {"title", view->title_}, {"loading", view->loading()}};
    }
    WebView* view = nullptr;
};

WebView::WebView() : alive_(std::make_shared<bool>(true)) {
    static int made = 0;
    name_ = "webView" + std::to_string(++made);
}

WebView::~WebView() {
    *alive_ = false;
    cancelRequests();
    detachSurface();
}

void WebView::setName(const std::string& name) {
    name_ = name;
    if (surface_) surface_->name = name;
}

void WebView::setStage(Stage* stage) {
    if (disposed_) return;
    if (stage_ == stage) return;
    detachSurface();
    stage_ = stage;
    if (stage_) attachSurface();
}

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
    auto layer = layerOf(*stage_);
    surface_ = std::make_shared<Surface>();
    surface_->view = this;
    surface_->name = name_;
    surface_->x = viewPort_.x;
    surface_->y = viewPort_.y;
    surface_->addChild(std::make_shared<PageLeaf>(this));
    layer->addChild(surface_);
    layer_ = layer;
    rebuildLinks();
}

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

std::shared_ptr<DisplayObject> WebView::surface() const { return surface_; }

void WebView::loadURL(const std::string& url) {
    if (disposed_) throw std::logic_error("the web view is disposed");
    if (!isWebUrl(url)) throw std::invalid_argument("only http and https pages are loaded");
    stop();
    location_ = url;
    logEvent("webview-load", {{"url", url}});
    HttpRequest req(url);
    req.anyStatus = true; // error pages are pages too; the game judges them by their title
    req.maxBodyBytes = kMaxPageBytes;
    std::weak_ptr<bool> alive = alive_;
    pageRequest_ = Http::instance().get(
        req, {nullptr,
              [this, alive](const HttpResponse& r) {
                  if (auto a = alive.lock(); a && *a) {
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
    if (pageRequest_) Http::instance().cancel(pageRequest_);
    pageRequest_ = 0;
    for (auto& [id, url] : imageRequests_) Http::instance().cancel(id);
    imageRequests_.clear();
}

void WebView::stop() {
    cancelRequests();
    incoming_.reset();
}

void WebView::dispose() {
    stop();
    detachSurface();
    stage_ = nullptr;
    page_.reset();
    drawn_.reset();
    disposed_ = true;
}

void WebView::pageArrived(const std::string& body, const std::string& url) {
    incoming_ = std::make_unique<HtmlPage>(body, url);
    incomingTitle_ = incoming_->title();
    std::weak_ptr<bool> alive = alive_;
    const auto& wanted = incoming_->imageUrls();
    for (size_t i = 0; i < wanted.size() && i < kMaxImages; ++i) {
        const std::string& img = wanted[i];
        HttpRequest req(img);
        req.maxBodyBytes = kMaxImageBytes;
        try {
            uint64_t id = Http::instance().get(
                req, {nullptr,
                      [this, alive, img](const HttpResponse& r) {
                          if (auto a = alive.lock(); a && *a) imageDone(img, &r.body);
                      },
                      [this, alive, img](const std::string&) {
                          if (auto a = alive.lock(); a && *a) imageDone(img, nullptr);
                      }});
            imageRequests_.emplace_back(id, img);
        } catch (const std::invalid_argument&) {
        }
    }
    if (imageRequests_.empty()) finish();
}

void WebView::imageDone(const std::string& url, const std::string* bytes) {
    for (auto it = imageRequests_.begin(); it != imageRequests_.end(); ++it) {
        if (it->second == url) {
            imageRequests_.erase(it);
            break;
        }
    }
    if (incoming_) incoming_->setImage(url, bytes ? decodePng(*bytes) : nullptr);
    if (imageRequests_.empty() && incoming_) finish();
}

void WebView::finish() {
    page_ = std::move(incoming_);
    title_ = incomingTitle_;
    drawn_.reset();
    laidW_ = laidH_ = 0;
    rebuildLinks();
    auto alive = alive_;
    Event e(Event::COMPLETE);
    dispatchEvent(e);
}

void WebView::fail(const std::string& message) {
    incoming_.reset();
    WebViewEvent e(WebViewEvent::ERROR, location_);
    e.message = message;
    dispatchEvent(e);
}

std::shared_ptr<PixelBuffer> WebView::render(double scale) {
    if (!page_) return nullptr;
    int w = int(std::lround(viewPort_.width)), h = int(std::lround(viewPort_.height));
    if (w <= 0 || h <= 0) return nullptr;
    if (w != laidW_ || h != laidH_) {
        page_->layout(w, h);
        laidW_ = w;
        laidH_ = h;
        drawn_.reset();
    }
    if (!drawn_ || std::abs(drawnScale_ - scale) > 1e-6) {
        drawn_ = page_->draw(scale);
        drawnScale_ = scale;
    }
    return drawn_;
}

void WebView::rebuildLinks() {
    if (!surface_) return;
    while (surface_->numChildren() > 1) surface_->removeChildAt(1);
    int i = 0;
    for (auto& l : links()) {
        auto area = std::make_shared<LinkArea>(this, l.href, l.bounds.width, l.bounds.height);
        area->name = "link" + std::to_string(i++);
        area->x = l.bounds.x - viewPort_.x;
        area->y = l.bounds.y - viewPort_.y;
        std::weak_ptr<bool> alive = alive_;
        LinkArea* raw = area.get();
        area->addEventListener(Event::MOUSE_DOWN, [raw](Event&) {
            if (raw->view) raw->view->followLink(raw->href);
        });
        surface_->addChild(area);
    }
}

std::vector<WebView::Link> WebView::links() const {
    std::vector<Link> out;
    if (!page_) return out;
    int w = int(std::lround(viewPort_.width)), h = int(std::lround(viewPort_.height));
    if (w <= 0 || h <= 0) return out;
    if (w != laidW_ || h != laidH_) {
        auto* self = const_cast<WebView*>(this);
        self->page_->layout(w, h);
        self->laidW_ = w;
        self->laidH_ = h;
        self->drawn_.reset();
    }
    for (auto& l : page_->links()) {
        Rect b{l.box.x, l.box.y, l.box.width, l.box.height};
        // Only what shows inside the view port can be pressed.
        double x0 = std::max(0.0, b.x), y0 = std::max(0.0, b.y);
        double x1 = std::min(viewPort_.width, b.x + b.width), y1 = std::min(viewPort_.height, b.y + b.height);
        if (x1 <= x0 || y1 <= y0) continue;
        out.push_back({l.href, {viewPort_.x + x0, viewPort_.y + y0, x1 - x0, y1 - y0}});
    }
    return out;
}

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
    auto alive = alive_;
    WebViewEvent changing(WebViewEvent::LOCATION_CHANGING, href, true);
    dispatchEvent(changing);
    if (!*alive || disposed_ || changing.isDefaultPrevented()) return;
    if (!isWebUrl(href)) return; // javascript:, file:, data: and the like go nowhere
    loadURL(href);
    WebViewEvent changed(WebViewEvent::LOCATION_CHANGE, href);
    dispatchEvent(changed);
}

} // namespace rt

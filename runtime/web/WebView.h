#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/display/Event.h"
#include "runtime/display/Geometry.h"

namespace rt {

class Runtime;
class Stage;
class DisplayObject;
class ChildJob;
class HtmlPage;
class PixelBuffer;

struct WebViewEvent : Event {
    // Before a link inside the page is followed; preventDefault() keeps the
    // page where it is.
    static constexpr const char* LOCATION_CHANGING = "locationChanging";
    // A followed link began to load.
    static constexpr const char* LOCATION_CHANGE = "locationChange";
    // The page could not be fetched (no answer, a cut connection).
    static constexpr const char* ERROR = "webViewError";
    // A page finished loading: Event::COMPLETE.

    WebViewEvent(std::string type, std::string location, bool cancelable = false)
        : Event(std::move(type)), location(std::move(location)), cancelable(cancelable) {}
    std::string location;
    std::string message;
    bool cancelable;
    void preventDefault() {
        if (cancelable) prevented_ = true;
    }
    bool isDefaultPrevented() const { return prevented_; }

private:
    bool prevented_ = false;
};

// A web view floating above the game, as a phone's native one does. Its view
// port is a rectangle in stage units; it shows only while attached to a
// stage. Pages are fetched with the HTTP facility and drawn with litehtml;
// the drawn page stands on the stage in the runtime's web layer
// (@stage.webViews.NAME), with one press area per link (NAME.link0, ...).
// Only http and https pages are loaded; a link anywhere else is refused.
// Every report arrives between frames.
//
// A page is read, its pictures decoded, laid out and drawn in a helper
// process (ChildJob), never on the game's thread: a page that crashes the
// layout or takes longer than its runtime's layout budget (WebViews) fails
// to load (an error report), as a page that cannot be fetched does. While
// that work is under way the HTTP facility counts as in flight, so the
// runner's settle waits for it and every pump takes its result.
class WebView : public EventDispatcher {
public:
    // A view whose pages come through `runtime`'s HTTP, shown on its stage.
    explicit WebView(Runtime& runtime);
    ~WebView() override;

    static bool isSupported() { return true; }

    // The name of its picture on the stage.
    void setName(const std::string& name);
    const std::string& name() const { return name_; }

    void setStage(Stage* stage);
    Stage* stage() const { return stage_; }
    void setViewPort(const Rect& r);
    const Rect& viewPort() const { return viewPort_; }

    // Starts loading; the page shown stays until the new one is complete.
    // Throws std::invalid_argument for an address that is not http or https,
    // std::logic_error once disposed.
    void loadURL(const std::string& url);
    // Abandons a load under way; it reports nothing.
    void stop();
    // Stops, takes the view off the stage for good.
    void dispose();
    bool disposed() const { return disposed_; }
    bool loading() const;

    const std::string& title() const { return title_; }
    const std::string& location() const { return location_; }

    // The links of the page shown, in stage coordinates.
    struct Link {
        std::string href;
        Rect bounds;
    };
    std::vector<Link> links() const;
    // A press on the page at a stage point, as the pointer does: on a link it
    // raises the location change. True when it hit a link.
    bool pressAt(double stageX, double stageY);

    // What stands on the stage for this view (null when not shown).
    std::shared_ptr<DisplayObject> surface() const;
    // The page drawn at `scale` device pixels per stage unit (tests, tools).
    std::shared_ptr<PixelBuffer> render(double scale);

    // Called by the view's surface.
    void followLink(const std::string& href);

private:
    class Surface;
    class PageLeaf;
    class LinkArea;
    // What a page is made from: kept so it can be laid out again at
    // another size or scale.
    struct Source {
        std::string body, url;
        std::vector<std::pair<std::string, std::string>> images;  // address, bytes (empty: none)
    };
    // A page as laid out and drawn.
    // A job that ran in this process (where a platform has no helper
    // processes) hands its page and picture back as they are: a platform
    // whose pages are shown by someone else knows its picture by identity.
    // A helper process's writes to it never come back, so it stays empty.
    struct InProcess {
        std::shared_ptr<HtmlPage> page;
        std::shared_ptr<PixelBuffer> sheet;
    };
    struct Drawn {
        std::vector<Link> links;  // CSS pixels from the view's top-left
        std::shared_ptr<PixelBuffer> pixels;
        std::shared_ptr<HtmlPage> page;  // what drew `pixels`, kept with it (in-process jobs only)
        int width = 0, height = 0;
        double scale = 0;
    };
    enum class Step { None, Read, Lay, Relay };

    void attachSurface();
    void detachSurface();
    void rebuildLinks();
    void pageArrived(const std::string& body, const std::string& url);
    void imageDone(const std::string& url, const std::string* bytes);
    void layIncoming();
    void startStep(Step step, std::shared_ptr<const Source> source, int w, int h, double scale);
    void pollStep();
    void endStep();
    void stepDone(Step step, const std::string& answer, const InProcess* kept);
    void stepFailed(Step step, const std::string& why);
    void finish(Drawn drawn);
    void fail(const std::string& message);
    void cancelRequests();
    void layoutSize(int& w, int& h) const;
    double wantedScale() const;

    std::string name_;
    Stage* stage_ = nullptr;
    Rect viewPort_{0, 0, 0, 0};
    bool disposed_ = false;
    std::string title_, location_;
    std::shared_ptr<const Source> shownSource_;
    std::unique_ptr<Drawn> shown_;
    std::shared_ptr<Source> incoming_;
    std::string incomingTitle_;
    uint64_t pageRequest_ = 0;
    std::vector<std::pair<uint64_t, std::string>> imageRequests_;
    std::unique_ptr<ChildJob> job_;
    std::shared_ptr<InProcess> stepKept_;
    Step step_ = Step::None;
    int stepW_ = 0, stepH_ = 0;
    double stepScale_ = 0;
    uint64_t hold_ = 0;
    // A relayout that failed is not tried again at the same size and scale.
    int failedW_ = 0, failedH_ = 0;
    double failedScale_ = 0;
    double lastScale_ = 0;
    std::shared_ptr<Surface> surface_;
    std::weak_ptr<DisplayObject> layer_;  // the stage's web layer may go first
    Runtime& runtime_;
    std::shared_ptr<bool> alive_;
};

}  // namespace rt

// Pages in the browser build. The browser itself shows a web view's page, in
// a frame of its own over the canvas (the host places it where the view's
// sheet is drawn; sandboxed, no scripts, as on the desktop; it takes no
// touches, so presses reach the game, whose link areas do what they do on
// the desktop). Here a page answers its title, and lays itself out once,
// hidden, in the document (its own shadow root, so its styles stay inside)
// to find its links' boxes (web/shell/webviews.js). Where there is no document (the runner under
// node) a page has no links. No pictures are fetched for it.
#include "runtime/web/HtmlPage.h"

#include <emscripten.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>

#include <nlohmann/json.hpp>

#include "runtime/backend/web/WebPages.h"

namespace rt {

namespace {

// clang-format off
// The links of `html` laid out in a view of w x h CSS pixels, as JSON
// [[href, x, y, w, h], ...] (hrefs resolved against base); null: no page
// script (the runner under node). The work is the page's (webviews.js).
EM_JS(char*, urno_page_links, (const char* html, const char* base, int w, int h), {
    if (typeof globalThis.urnoWebViews === "undefined") return 0;
    var s = JSON.stringify(globalThis.urnoWebViews.links(UTF8ToString(html), UTF8ToString(base), w, h));
    var n = lengthBytesUTF8(s) + 1, p = _malloc(n);
    stringToUTF8(s, p, n);
    return p;
});
// clang-format on

// Pages are told apart by the page's frames; an id is never used twice.
uint64_t nextId = 1;

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

}  // namespace

struct HtmlPage::Impl {
    uint64_t id = nextId++;
    std::shared_ptr<const std::string> html, baseUrl;
    std::string title;
    std::vector<std::string> images;
    std::vector<Link> links;
    int width = 0, height = 0;
};

HtmlPage::HtmlPage(const std::string& html, const std::string& baseUrl, TextRasterizer*)
    : impl_(std::make_unique<Impl>()) {
    impl_->html = std::make_shared<const std::string>(html);
    impl_->baseUrl = std::make_shared<const std::string>(baseUrl);
    std::string l = lower(html);
    size_t open = l.find("<title");
    if (open != std::string::npos) {
        size_t start = l.find('>', open);
        size_t end = start == std::string::npos ? std::string::npos : l.find("</title", start);
        if (end != std::string::npos) impl_->title = trim(html.substr(start + 1, end - start - 1));
    }
}

HtmlPage::~HtmlPage() = default;

const std::string& HtmlPage::title() const {
    return impl_->title;
}
const std::vector<std::string>& HtmlPage::imageUrls() const {
    return impl_->images;
}
void HtmlPage::setImage(const std::string&, std::shared_ptr<PixelBuffer>) {}

void HtmlPage::layout(int width, int height) {
    impl_->width = width;
    impl_->height = height;
    impl_->links.clear();
    char* json = urno_page_links(impl_->html->c_str(), impl_->baseUrl->c_str(), width, height);
    if (!json) return;
    auto j = nlohmann::json::parse(json, nullptr, false);
    std::free(json);
    if (!j.is_array()) return;
    for (const auto& l : j)
        if (l.is_array() && l.size() == 5 && l[0].is_string())
            impl_->links.push_back({l[0].get<std::string>(),
                                    {l[1].get<double>(), l[2].get<double>(), l[3].get<double>(), l[4].get<double>()}});
}

std::shared_ptr<PixelBuffer> HtmlPage::draw(double scale) {
    int w = std::max(1, static_cast<int>(impl_->width * scale + 0.5));
    int h = std::max(1, static_cast<int>(impl_->height * scale + 0.5));
    return std::make_shared<PageSheet>(
        w, h, WebPageInfo{impl_->id, impl_->html, impl_->baseUrl, impl_->width, impl_->height});
}

const std::vector<HtmlPage::Link>& HtmlPage::links() const {
    return impl_->links;
}

}  // namespace rt

// Pages in the browser build: the browser itself lays out and draws a web
// view's page, in a frame of its own over the canvas (WebViewFrames), so
// here a page only answers its title and stands on the stage as the white
// sheet a web view starts as. No pictures are fetched for it.
#include "runtime/web/HtmlPage.h"

#include <algorithm>
#include <cctype>

namespace rt {

struct HtmlPage::Impl {
    std::string title;
    std::vector<std::string> images;
    std::vector<Link> links;
    int width = 0, height = 0;
};

namespace {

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

} // namespace

HtmlPage::HtmlPage(const std::string& html, const std::string& baseUrl) : impl_(std::make_unique<Impl>()) {
    std::string l = lower(html);
    size_t open = l.find("<title");
    if (open != std::string::npos) {
        size_t start = l.find('>', open);
        size_t end = start == std::string::npos ? std::string::npos : l.find("</title", start);
        if (end != std::string::npos) impl_->title = trim(html.substr(start + 1, end - start - 1));
    }
}

HtmlPage::~HtmlPage() = default;

const std::string& HtmlPage::title() const { return impl_->title; }
const std::vector<std::string>& HtmlPage::imageUrls() const { return impl_->images; }
void HtmlPage::setImage(const std::string&, std::shared_ptr<PixelBuffer>) {}

void HtmlPage::layout(int width, int height) {
    impl_->width = width;
    impl_->height = height;
}

std::shared_ptr<PixelBuffer> HtmlPage::draw(double scale) {
    int w = std::max(1, static_cast<int>(impl_->width * scale + 0.5));
    int h = std::max(1, static_cast<int>(impl_->height * scale + 0.5));
    return std::make_shared<PixelBuffer>(w, h, 0xFFFFFFFFu);
}

const std::vector<HtmlPage::Link>& HtmlPage::links() const { return impl_->links; }

} // namespace rt

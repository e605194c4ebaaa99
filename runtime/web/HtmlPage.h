#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/display/Geometry.h"
#include "runtime/render/PixelBuffer.h"

namespace rt {

class TextRasterizer;

// How deep and how large a page's tree is as the HTML parser builds it
// (elements and the boxes of their texts).
struct PageTreeSize {
    int depth = 0;
    size_t boxes = 0;
};
PageTreeSize measurePageTree(const std::string& html);

// One HTML page, laid out by litehtml through a container of our own: text
// in the game's fonts (through the text rasterizer it is given: its web
// view's runtime's), boxes,
// borders, list marks and pictures. Lengths are CSS pixels, which the web
// view maps one to one onto stage units.
class HtmlPage {
public:
    // Without a rasterizer, text is measured on a plain grid and not drawn.
    HtmlPage(const std::string& html, const std::string& baseUrl, TextRasterizer* text = nullptr);
    ~HtmlPage();
    HtmlPage(const HtmlPage&) = delete;
    HtmlPage& operator=(const HtmlPage&) = delete;

    // The text of the page's <title>, blanks at both ends removed.
    const std::string& title() const;
    // Absolute addresses of the pictures the page asked for, in order.
    const std::vector<std::string>& imageUrls() const;
    // Hands a fetched picture to the page (nullptr: it could not be had).
    void setImage(const std::string& url, std::shared_ptr<PixelBuffer> picture);

    // Lays the page out for a view of width x height.
    void layout(int width, int height);
    // The page drawn at `scale` device pixels per CSS pixel, clipped to the
    // view, over white as a web view starts.
    std::shared_ptr<PixelBuffer> draw(double scale);

    struct Link {
        std::string href;  // resolved against the page's address
        Rect box;          // CSS pixels, from the view's top-left
    };
    // The page's links as laid out (layout first).
    const std::vector<Link>& links() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace rt

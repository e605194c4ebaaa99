#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "runtime/render/PixelBuffer.h"

namespace rt {

// The pages of the web views, for the host: a page's sheet on the stage is a
// picture of its own, so a quad of the frame that draws it says where the
// page's frame (an <iframe> over the canvas) goes.
struct WebPageInfo {
    uint64_t id = 0;
    std::shared_ptr<const std::string> html, baseUrl;
    int width = 0, height = 0;  // the view the page is laid out for, CSS pixels
};

// What a page draws: white pixels that know the page they stand for.
class PageSheet : public PixelBuffer {
public:
    PageSheet(int width, int height, WebPageInfo info)
        : PixelBuffer(width, height, 0xFFFFFFFFu), info_(std::move(info)) {}
    const WebPageInfo& info() const { return info_; }

private:
    WebPageInfo info_;
};

// The page whose sheet `picture` is, or null.
inline const WebPageInfo* webPageOf(const PixelBuffer* picture) {
    auto* sheet = dynamic_cast<const PageSheet*>(picture);
    return sheet ? &sheet->info() : nullptr;
}

}  // namespace rt

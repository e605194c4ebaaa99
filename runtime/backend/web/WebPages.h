#pragma once
#include <cstdint>
#include <string>

namespace rt {

class PixelBuffer;

// The pages of the web views, for the host: a page's sheet on the stage is a
// picture of its own, so a quad of the frame that draws it says where the
// page's frame (an <iframe> over the canvas) goes.
struct WebPageInfo {
    uint64_t id = 0;
    const std::string* html = nullptr;
    const std::string* baseUrl = nullptr;
    int width = 0, height = 0;  // the view the page is laid out for, CSS pixels
};
// The page whose sheet `picture` is, or null.
const WebPageInfo* webPageOf(const PixelBuffer* picture);

}  // namespace rt

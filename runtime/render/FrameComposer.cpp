/*
 * Redraws only the regions the diff reports for a render list, or the whole frame when one region
 * covers it. The next compose() overwrites the returned list.
 */
#include "runtime/render/FrameComposer.h"

namespace rt {

FrameComposer::FrameComposer(int width, int height) : renderer_(width, height) {}

const std::vector<PixelRect>& FrameComposer::compose(const RenderList& list) {
    regions_ = diff_.update(list, width(), height());
    const PixelRect all{0, 0, width(), height()};
    if (regions_.size() == 1 && regions_[0] == all)
        renderer_.draw(list);
    else
        for (const PixelRect& r : regions_) renderer_.drawRegion(list, r.x0, r.y0, r.x1, r.y1);
    return regions_;
}

}  // namespace rt

#pragma once
#include <vector>

#include "runtime/render/FrameDiff.h"
#include "runtime/render/PixelBuffer.h"
#include "runtime/render/RenderList.h"
#include "runtime/render/SoftwareRenderer.h"

namespace rt {

// The frame path every host shares: each frame is composed on the CPU into
// a picture kept from the last one, only where it can differ from it
// (FrameDiff); the host then sends and shows just those regions.
class FrameComposer {
public:
    FrameComposer(int width, int height);

    // Composes `list` and returns the regions drawn again: empty when the
    // frame is the same as the last one, the whole screen the first time
    // and after invalidate.
    const std::vector<PixelRect>& compose(const RenderList& list);
    void invalidate() { diff_.invalidate(); }

    const PixelBuffer& frame() const { return renderer_.target(); }
    int width() const { return renderer_.width(); }
    int height() const { return renderer_.height(); }

private:
    SoftwareRenderer renderer_;
    FrameDiff diff_;
    std::vector<PixelRect> regions_;
};

}  // namespace rt

#pragma once
#include <memory>
#include <vector>

#include "runtime/display/DisplayObjectContainer.h"

namespace rt {

// The root of the display list: a 640 x 960 design stage shown uniformly
// scaled to fit the device screen and centred ("show all"). Stage space
// outside 0..640 x 0..960 stays visible where the screen has room.
class Stage : public DisplayObjectContainer {
public:
    static constexpr double kWidth = 640;
    static constexpr double kHeight = 960;

    Stage();
    std::string className() const override { return "Stage"; }

    void setScreen(int widthPx, int heightPx);
    int screenWidth() const { return screenW_; }
    int screenHeight() const { return screenH_; }
    double scale() const { return scale_; }   // device pixels per stage unit
    double offsetX() const { return offX_; }  // device pixels
    double offsetY() const { return offY_; }
    Point screenToStage(double px, double py) const { return {(px - offX_) / scale_, (py - offY_) / scale_}; }

    // Flattens the whole list into device-pixel quads.
    void renderTo(RenderList& out);

    // Pointer input, in stage coordinates.
    void pointerDown(double sx, double sy);
    void pointerMove(double sx, double sy);
    void pointerUp(double sx, double sy);
    void pointerOut();
    // The wheel turned by `delta` notches (positive: scrolling up) with the
    // pointer at this stage point: a MOUSE_WHEEL to what is under it, bubbling.
    void pointerWheel(double sx, double sy, double delta);
    // The object a press at this stage point would reach.
    std::shared_ptr<DisplayObject> hitTarget(double sx, double sy);

private:
    void pointerEvent(const char* type, double sx, double sy);
    void updateHover(const std::shared_ptr<DisplayObject>& target, double sx, double sy);
    int screenW_ = 640, screenH_ = 960;
    double scale_ = 1, offX_ = 0, offY_ = 0;
    std::vector<std::weak_ptr<DisplayObject>> hover_;  // target first, then its ancestors
    double lastX_ = 0, lastY_ = 0;                     // where the pointer was last seen
};

}  // namespace rt

#pragma once
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "runtime/display/Event.h"
#include "runtime/display/Geometry.h"
#include "runtime/render/RenderList.h"

namespace rt {

class DisplayObjectContainer;
class Stage;

// What the renderer needs while walking the tree.
struct RenderContext {
    RenderList* out = nullptr;
    double pixelScale = 1;        // device pixels per stage unit
    double clipW = 0, clipH = 0;  // the device screen, for culling
};

class DisplayObject : public EventDispatcher, public std::enable_shared_from_this<DisplayObject> {
public:
    DisplayObject();
    ~DisplayObject() override;

    std::string name;
    double x = 0, y = 0;
    double scaleX = 1, scaleY = 1;  // negative mirrors
    double alpha = 1;
    bool visible = true;
    bool mouseEnabled = true;
    ColorTransform colorTransform;

    DisplayObjectContainer* parent() const { return parent_; }
    Stage* stage() const;
    bool onStage() const { return stage() != nullptr; }
    std::shared_ptr<DisplayObject> self() { return shared_from_this(); }

    // Transforms between this object's space and the stage's.
    Transform2 localTransform() const { return {scaleX, scaleY, x, y}; }
    Transform2 concatenatedTransform() const;  // local -> stage
    Point localToGlobal(Point p) const;
    Point globalToLocal(Point p) const;

    // Bounds of the content in this object's own coordinates.
    virtual Rect localBounds() const { return {}; }
    // Bounds in the coordinate space of `space` (nullptr: the stage).
    Rect getBounds(const DisplayObject* space = nullptr) const;
    double width() const { return getBounds(parentSpace()).width; }
    double height() const { return getBounds(parentSpace()).height; }

    // Hit test at a point in this object's local coordinates, by content.
    virtual bool hitLocal(double lx, double ly) const { return localBounds().contains(lx, ly); }

    // Flattens this object (already known visible) into the render list.
    virtual void render(RenderContext& ctx, const Transform2& toDevice, float alpha, const ColorTransform& ct) {}

    // Propagates through the display list: capture from the stage down to the
    // parent, target, then bubble back up when the event bubbles.
    bool dispatchEvent(Event& e) override;

    // For the scenario runner: the class name and the object's own state.
    virtual std::string className() const { return "DisplayObject"; }
    virtual nlohmann::json fields() const { return nlohmann::json::object(); }

    virtual bool isContainer() const { return false; }
    // Cheaper than a dynamic_cast in the per-frame walk over the display list.
    virtual bool isMovieClip() const { return false; }

protected:
    friend class DisplayObjectContainer;
    virtual void onAddedToStage() {}
    virtual void onRemovedFromStage() {}
    void notifyStage(bool added);

private:
    const DisplayObject* parentSpace() const;
    DisplayObjectContainer* parent_ = nullptr;
};

using DisplayObjectPtr = std::shared_ptr<DisplayObject>;

}  // namespace rt

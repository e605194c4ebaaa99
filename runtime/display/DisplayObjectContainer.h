#pragma once
#include <vector>

#include "runtime/display/DisplayObject.h"

namespace rt {

// Ordered children; later children draw in front. Children are owned by
// their parent (and by whoever else keeps them); a removed child lives on
// while referenced.
class DisplayObjectContainer : public DisplayObject {
public:
    DisplayObjectContainer() = default;
    // Children that outlive their container are left without a parent.
    ~DisplayObjectContainer() override;
    bool mouseChildren = true;

    DisplayObjectPtr addChild(DisplayObjectPtr child);
    DisplayObjectPtr addChildAt(DisplayObjectPtr child, int index);
    DisplayObjectPtr removeChild(const DisplayObjectPtr& child);
    DisplayObjectPtr removeChild(DisplayObject* child);
    DisplayObjectPtr removeChildAt(int index);
    void removeChildren();
    void setChildIndex(const DisplayObjectPtr& child, int index);
    int getChildIndex(const DisplayObject* child) const;
    bool contains(const DisplayObject* obj) const;  // itself or a descendant
    int numChildren() const { return static_cast<int>(children_.size()); }
    DisplayObjectPtr getChildAt(int index) const;
    DisplayObjectPtr getChildByName(const std::string& name) const;
    template <class T>
    std::shared_ptr<T> child(const std::string& name) const {
        return std::dynamic_pointer_cast<T>(getChildByName(name));
    }
    const std::vector<DisplayObjectPtr>& children() const { return children_; }

    Rect localBounds() const override;
    bool hitLocal(double lx, double ly) const override;
    void render(RenderContext& ctx, const Transform2& toDevice, float alpha, const ColorTransform& ct) override;
    std::string className() const override { return "Sprite"; }
    bool isContainer() const override { return true; }

protected:
    void onAddedToStage() override;
    void onRemovedFromStage() override;
    std::vector<DisplayObjectPtr> children_;
};

// A plain container.
class Sprite : public DisplayObjectContainer {};

}  // namespace rt

/*
 * Gathers the lookups and small display adjustments that the field's classes use. Finding art goes
 * through the library or the class registry, finding children through a parent container, and a
 * failed search gives null, false or an empty clip. setText builds on path, so one dotted string
 * reaches a nested text.
 */
#include "game/FieldArt.h"

#include "game/TextFit.h"
#include "runtime/display/ClassRegistry.h"
#include "runtime/library/Library.h"

namespace urno {

// On false the clip keeps the timeline it had.
bool FieldArt::bind(rt::MovieClip& clip, const std::string& symbol) {
    const rt::Library& lib = rt::Library::instance();
    if (!lib.hasClip(symbol)) return false;
    clip.setTimeline(&lib.clip(symbol), symbol);
    return true;
}

rt::MovieClipPtr FieldArt::newClip(const std::string& symbol) {
    if (rt::Library::instance().hasClip(symbol) || rt::ClassRegistry::instance().find(symbol))
        return rt::createClip(symbol);
    return std::make_shared<rt::MovieClip>();
}

std::shared_ptr<rt::BitmapData> FieldArt::picture(const std::string& name) {
    if (!rt::Library::instance().hasPicture(name)) return nullptr;
    return rt::BitmapData::fromLibrary(name);
}

rt::MovieClipPtr FieldArt::clipChild(const rt::DisplayObjectContainer* parent, const std::string& name) {
    return parent ? parent->child<rt::MovieClip>(name) : nullptr;
}

std::shared_ptr<rt::TextField> FieldArt::textChild(const rt::DisplayObjectContainer* parent, const std::string& name) {
    return parent ? parent->child<rt::TextField>(name) : nullptr;
}

std::shared_ptr<rt::DisplayObject> FieldArt::path(const rt::DisplayObjectContainer* parent,
                                                  const std::string& dottedPath) {
    std::shared_ptr<rt::DisplayObject> cur;
    const rt::DisplayObjectContainer* at = parent;
    size_t start = 0;
    // Each round resolves one part and steps into it: "menu_bar.game_btn.info_mark" takes three
    // rounds. A missing part, or a middle part that is no container, ends the walk with null.
    while (at) {
        size_t dot = dottedPath.find('.', start);
        std::string part = dottedPath.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        cur = at->getChildByName(part);
        if (!cur || dot == std::string::npos) return cur;
        at = cur->isContainer() ? static_cast<const rt::DisplayObjectContainer*>(cur.get()) : nullptr;
        start = dot + 1;
    }
    return nullptr;
}

void FieldArt::setText(const rt::DisplayObjectContainer* parent, const std::string& dottedPath,
                       const std::string& text) {
    fitText(std::dynamic_pointer_cast<rt::TextField>(path(parent, dottedPath)), text);
}

void FieldArt::setWidth(rt::DisplayObject& obj, double w) {
    rt::Rect b = obj.localBounds();
    // Measured in local bounds, so repeated calls do not build on each other: a width of 50 set to
    // 200 gives a scaleX of 4 each time. An empty object keeps its scale, which avoids dividing by
    // zero.
    if (b.width > 0) obj.scaleX = w / b.width;
}

// Replaces the position, so offsets belong after the call. Bounds at 0, 0 of 40 x 30 give x = -20
// and y = -15.
void FieldArt::centre(rt::Bitmap& bmp) {
    rt::Rect b = bmp.localBounds();
    bmp.x = -(b.x + b.width / 2);
    bmp.y = -(b.y + b.height / 2);
}

void FieldArt::toFront(rt::DisplayObjectContainer& parent, const std::shared_ptr<rt::DisplayObject>& child) {
    if (!child || child->parent() != &parent) return;
    parent.setChildIndex(child, parent.numChildren() - 1);
}

}  // namespace urno

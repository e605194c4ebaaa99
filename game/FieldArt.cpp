/*
 * Looks up clips, pictures and nested children by name and places or scales what it is given.
 * Unknown names and null parents end in null, false or an empty clip, so callers have to test the
 * pointers they get. setText builds on path, which walks down the children one name at a time.
 */
#include "game/FieldArt.h"

#include "game/TextFit.h"
#include "runtime/display/ClassRegistry.h"
#include "runtime/library/Library.h"

namespace urno {

bool FieldArt::bind(rt::MovieClip& clip, const std::string& symbol) {
    const rt::Library& lib = clip.symbols().library();
    if (!lib.hasClip(symbol)) return false;
    clip.setTimeline(&lib.clip(symbol), symbol);
    return true;
}

rt::MovieClipPtr FieldArt::newClip(const rt::Symbols& symbols, const std::string& symbol) {
    // A name may be known only as a registered class, so both places are asked before falling back
    // to an empty clip.
    if (symbols.library().hasClip(symbol) || symbols.classes().find(symbol)) return rt::createClip(symbols, symbol);
    return std::make_shared<rt::MovieClip>(symbols);
}

std::shared_ptr<rt::BitmapData> FieldArt::picture(const rt::Symbols& symbols, const std::string& name) {
    const rt::Library& lib = symbols.library();
    if (!lib.hasPicture(name)) return nullptr;
    return rt::BitmapData::fromLibrary(lib, name);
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
    while (at) {
        size_t dot = dottedPath.find('.', start);
        std::string part = dottedPath.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        cur = at->getChildByName(part);
        // Leaving here on the last part also matters for the step below: npos + 1 would wrap to 0
        // and start the path over. A middle part that is not a container ends the walk with null.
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
    // An object 50 wide set to 25 gets scale 0.5. Empty bounds keep their scale, which avoids
    // dividing by zero.
    if (b.width > 0) obj.scaleX = w / b.width;
}

void FieldArt::centre(rt::Bitmap& bmp) {
    rt::Rect b = bmp.localBounds();
    // A 40 by 30 picture starting at 0, 0 goes to -20, -15.
    bmp.x = -(b.x + b.width / 2);
    bmp.y = -(b.y + b.height / 2);
}

void FieldArt::toFront(rt::DisplayObjectContainer& parent, const std::shared_ptr<rt::DisplayObject>& child) {
    // setChildIndex is meant for the parent's own children, so a child living elsewhere is left
    // alone.
    if (!child || child->parent() != &parent) return;
    parent.setChildIndex(child, parent.numChildren() - 1);
}

}  // namespace urno

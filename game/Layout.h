#pragma once
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "runtime/display/Bitmap.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/Symbols.h"
#include "runtime/library/Library.h"

namespace urno::layout {

// Small helpers for the game screen's classes, which are all built from
// library layouts. Art that is missing never stops the game: a clip without
// its symbol has no frames, a missing child is a stand-in that is kept by
// the code but never put on the display, and a missing picture is null.

// Binds `mc` to the clip `symbol` of the library it was built from, when
// the library has it.
inline void bind(rt::MovieClip& mc, const std::string& symbol) {
    const auto& lib = mc.symbols().library();
    if (lib.hasClip(symbol)) mc.setTimeline(&lib.clip(symbol), symbol);
}

// A stand-in T for a child the layout lacks; a class that binds its own art
// is built from the symbols of the clip it stands in.
template <class T>
std::shared_ptr<T> standIn(const rt::DisplayObjectContainer& parent, const std::string& name) {
    std::shared_ptr<T> c;
    if constexpr (!std::is_default_constructible_v<T>) {
        auto* clip = dynamic_cast<const rt::MovieClip*>(&parent);
        if (!clip) throw std::logic_error("a stand-in for \"" + name + "\" needs a clip to build it");
        c = std::make_shared<T>(clip->symbols());
    } else {
        c = std::make_shared<T>();
    }
    c->name = name;
    return c;
}

// The laid-out child `name` as a T, or a detached stand-in.
template <class T>
std::shared_ptr<T> child(const rt::DisplayObjectContainer& parent, const std::string& name) {
    if (auto c = std::dynamic_pointer_cast<T>(parent.getChildByName(name))) return c;
    return standIn<T>(parent, name);
}

// The same, one level further down (`outer.inner`).
template <class T>
std::shared_ptr<T> child(const rt::DisplayObjectContainer& parent, const std::string& outer, const std::string& inner) {
    auto o = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(parent.getChildByName(outer));
    if (!o) return standIn<T>(parent, inner);
    return child<T>(*o, inner);
}

// The child `name` of `parent` when both exist, else null (for code that
// checks what the art provides instead of keeping a stand-in).
inline rt::DisplayObjectPtr childOf(const rt::DisplayObjectPtr& parent, const std::string& name) {
    auto c = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(parent);
    return c ? c->getChildByName(name) : nullptr;
}

inline void setVisible(const rt::DisplayObjectPtr& obj, bool v) {
    if (obj) obj->visible = v;
}

// A library picture, or null when the library has no such name.
inline std::shared_ptr<rt::BitmapData> picture(const rt::Symbols& symbols, const std::string& name) {
    const auto& lib = symbols.library();
    if (!lib.hasPicture(name)) return nullptr;
    return rt::BitmapData::fromLibrary(lib, name);
}

// Brings `obj` to the front of `parent`, when it is one of its children.
inline void raise(rt::DisplayObjectContainer& parent, const rt::DisplayObjectPtr& obj) {
    if (obj && obj->parent() == &parent) parent.setChildIndex(obj, parent.numChildren() - 1);
}

// Places a bitmap so that its picture is centred on its parent's origin.
inline void centre(rt::Bitmap& bm) {
    bm.x = 0;
    bm.y = 0;
    rt::Rect b = bm.localBounds();
    bm.x = -(b.x + b.width / 2);
    bm.y = -(b.y + b.height / 2);
}

// gotoAndStop / gotoAndPlay on something that may not be a clip.
inline void gotoAndStop(const rt::DisplayObjectPtr& o, int frame) {
    if (auto* mc = dynamic_cast<rt::MovieClip*>(o.get())) mc->gotoAndStop(frame);
}
inline void gotoAndPlay(const rt::DisplayObjectPtr& o, int frame) {
    if (auto* mc = dynamic_cast<rt::MovieClip*>(o.get())) mc->gotoAndPlay(frame);
}

}  // namespace urno::layout

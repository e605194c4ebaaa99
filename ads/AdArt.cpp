/*
 * Gives ad clips their library timeline or, when the library lacks the symbol, plain named
 * children, and scales objects to a wanted size.
 */
#include "ads/AdArt.h"

#include "runtime/display/MovieClip.h"
#include "runtime/display/Symbols.h"
#include "runtime/library/Library.h"

namespace urno {

void AdArt::bind(rt::MovieClip& clip, const std::string& symbol, std::initializer_list<const char*> children) {
    const rt::Library& lib = clip.symbols().library();
    if (lib.hasClip(symbol)) {
        clip.setTimeline(&lib.clip(symbol), symbol);
        return;
    }
    for (const char* n : children) part(clip, n);
}

std::shared_ptr<rt::MovieClip> AdArt::part(rt::MovieClip& clip, const std::string& name) {
    if (auto c = clip.child<rt::MovieClip>(name)) return c;
    auto c = std::make_shared<rt::MovieClip>();
    c->name = name;
    clip.addChild(c);
    return c;
}

void AdArt::setSize(rt::DisplayObject& obj, double w, double h) {
    rt::Rect b = obj.localBounds();
    // Bounds of 320 by 240 fitted to 640 by 120 give scales of 2 and 0.5; an axis of zero size
    // keeps its scale, which avoids a division by zero.
    if (b.width > 0) obj.scaleX = w / b.width;
    if (b.height > 0) obj.scaleY = h / b.height;
}

}  // namespace urno

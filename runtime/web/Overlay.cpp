#include "runtime/web/Overlay.h"

#include <algorithm>
#include <vector>

#include "runtime/display/Stage.h"

namespace rt {

void Overlay::keepOnTop(Stage& stage) {
    std::vector<std::shared_ptr<Overlay>> overlays;
    bool inOrder = true;
    int level = -1;
    bool seenOverlay = false;
    for (auto& child : stage.children()) {
        if (auto o = std::dynamic_pointer_cast<Overlay>(child)) {
            overlays.push_back(o);
            if (o->level() < level) inOrder = false;
            level = o->level();
            seenOverlay = true;
        } else if (seenOverlay) {
            inOrder = false;  // game content in front of an overlay
        }
    }
    if (inOrder) return;
    std::stable_sort(overlays.begin(), overlays.end(),
                     [](const auto& a, const auto& b) { return a->level() < b->level(); });
    // Each moved to the front in turn, lowest level first.
    int n = stage.numChildren();
    for (size_t i = 0; i < overlays.size(); ++i) stage.setChildIndex(overlays[i], n - 1);
}

}  // namespace rt

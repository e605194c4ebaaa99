#include "game/DepthSort.h"

#include <algorithm>

namespace urno {

void DepthSort::sortY(const std::vector<rt::DisplayObject*>& objList, rt::DisplayObjectContainer& parentMC) {
    struct Entry {
        rt::DisplayObject* obj;
        int index;
    };
    // Called every frame for every row on screen: keep the scratch space.
    thread_local std::vector<Entry> entries;
    thread_local std::vector<int> positions;
    entries.clear();
    positions.clear();
    for (auto* o : objList) {
        if (!o || o->parent() != &parentMC) continue;
        int i = parentMC.getChildIndex(o);
        entries.push_back({o, i});
        positions.push_back(i);
    }
    if (entries.size() < 2) return;
    std::sort(positions.begin(), positions.end());
    // Ties keep their present order, so standing still never reshuffles.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.obj->y != b.obj->y) return a.obj->y < b.obj->y;
        return a.index < b.index;
    });
    for (size_t k = 0; k < entries.size(); ++k) {
        rt::DisplayObject* want = entries[k].obj;
        int target = positions[k];
        int cur = parentMC.getChildIndex(want);
        if (cur == target) continue;
        // Swap with whoever holds the target place (a group member not yet
        // placed, since places below k are final): two moves that leave every
        // object between the two places where it was.
        auto other = parentMC.getChildAt(target);
        auto self = parentMC.getChildAt(cur);
        parentMC.setChildIndex(self, target);
        parentMC.setChildIndex(other, cur);
    }
}

}  // namespace urno

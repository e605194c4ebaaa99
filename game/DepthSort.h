#pragma once
#include <memory>
#include <vector>

#include "runtime/display/DisplayObjectContainer.h"

namespace urno {

// Depth order for groups of actors that walk about: the lower an object
// stands (the larger its y), the further in front it is drawn. The group
// keeps the set of drawing positions it already had, so whatever else lives
// in the same parent (backgrounds, effects, texts) stays where it is.
class DepthSort {
public:
    DepthSort() = delete;

    static void sortY(const std::vector<rt::DisplayObject*>& objList, rt::DisplayObjectContainer& parentMC);

    template <class T>
    static void sortY(const std::vector<std::shared_ptr<T>>& objList, rt::DisplayObjectContainer& parentMC) {
        std::vector<rt::DisplayObject*> raw;
        raw.reserve(objList.size());
        for (const auto& o : objList) raw.push_back(o.get());
        sortY(raw, parentMC);
    }
};

}  // namespace urno

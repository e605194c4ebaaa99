/*
 * Checks that sorting by y reorders a group of children only among the places the group already
 * holds in its parent. Each row of the table builds a fresh parent, sorts it and compares the
 * child names read in order.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/DepthSort.h"

using namespace urno;

namespace {

// Joins the names in child order, so the first letter is the child furthest back.
std::string order(const rt::DisplayObjectContainer& p) {
    std::string s;
    for (auto& c : p.children()) s += c->name;
    return s;
}

}  // namespace

TEST(DepthSort, LowerObjectsInFrontWithinTheGroupsOwnPlaces) {
    // columns: children (name:y, '*' = not in the group), expected order
    struct Row {
        std::vector<std::pair<std::string, double>> kids;
        const char* want;
    } rows[] = {
        {{{"a", 30}, {"b", 20}, {"c", 10}}, "cba"},
        {{{"a", 30}, {"X*", 0}, {"b", 20}, {"Y*", 0}, {"c", 10}}, "cXbYa"},
        {{{"Z*", 99}, {"a", 5}, {"b", 50}, {"c", 7}}, "Zacb"},
        {{{"a", 1}, {"b", 1}, {"c", 0}}, "cab"},  // ties keep their order
        {{{"a", -3}, {"X*", 0}, {"b", -3.5}}, "bXa"},
    };
    for (const auto& r : rows) {
        rt::Sprite parent;
        std::vector<std::shared_ptr<rt::Sprite>> group;
        for (auto& [n, y] : r.kids) {
            auto s = std::make_shared<rt::Sprite>();
            // The star only marks a child left out of the group. It is cut from the name, so the
            // expected text shows plain letters.
            bool outside = n.back() == '*';
            s->name = outside ? n.substr(0, n.size() - 1) : n;
            s->y = y;
            parent.addChild(s);
            if (!outside) group.push_back(s);
        }
        // In the second row a, b and c hold places 0, 2 and 4. Sorted by y they are c, b, a, while
        // X and Y keep places 1 and 3, which gives cXbYa.
        DepthSort::sortY(group, parent);
        EXPECT_EQ(order(parent), r.want);
        DepthSort::sortY(group, parent);  // sorted stays sorted
        EXPECT_EQ(order(parent), r.want);
    }
}

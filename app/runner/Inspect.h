#pragma once
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "runtime/display/DisplayObject.h"

namespace urno {

// A number as the runner prints it: integral values as integers, others as
// the shortest text that reads back to the same double; NaN as null.
nlohmann::json jsonNumber(double v);

// The runner's description of one object (see the runner's contract).
// Keys come out in the contract's order.
nlohmann::ordered_json describe(const rt::DisplayObject& obj, const std::string& path);
// The object and everything below it, children in drawing order.
nlohmann::ordered_json describeTree(const rt::DisplayObject& obj, const std::string& path);
// A json value with its keys kept in the order they come (for printing).
nlohmann::ordered_json ordered(const nlohmann::json& j);

// Follows ".NAME" steps from `root`; nullptr when a step is missing.
std::shared_ptr<rt::DisplayObject> followPath(std::shared_ptr<rt::DisplayObject> root, const std::string& rest);

// The object a path names: "@main", "@scene" or "@stage", then ".NAME"
// steps; `main` and `scene` are the game's root and current screen (either
// may be null), `stage` the runtime's stage. nullptr when there is no such object.
std::shared_ptr<rt::DisplayObject> findObject(const std::string& path, std::shared_ptr<rt::DisplayObject> main,
                                              std::shared_ptr<rt::DisplayObject> scene,
                                              std::shared_ptr<rt::DisplayObject> stage);

}  // namespace urno

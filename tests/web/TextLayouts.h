#pragma once
#include <string>

namespace rt {
class Runtime;
}

namespace urno_web_test {

// Every text of the runtime's library (each text placement of each clip's
// frames, once per text and style), laid out by its text layout at 1 pixel
// a unit, as JSON: [{"clip", "text", "size", "width", "wrap", "lines":
// [{"text", "x", "y", "width"}]}]. The desktop and the page print the same
// list, so the two font engines can be compared line by line.
std::string textLayoutsJson(rt::Runtime& runtime);

}  // namespace urno_web_test

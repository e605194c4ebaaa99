#pragma once
#include <string>

namespace rt {
class Library;
}

namespace urno_web_test {

// Every text of `library` (each text placement of each clip's frames, once
// per text and style), laid out by the installed text rasterizer at 1 pixel
// a unit, as JSON: [{"clip", "text", "size", "width", "wrap", "lines":
// [{"text", "x", "y", "width"}]}]. The desktop and the page print the same
// list, so the two font engines can be compared line by line.
std::string textLayoutsJson(const rt::Library& library);

}  // namespace urno_web_test

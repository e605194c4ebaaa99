/*
 * Walks the frames of the library's clips, passes each distinct non-empty text to the runtime's
 * text layout and returns the resulting lines as a JSON array, which stays empty when the runtime
 * has no text layout.
 */
#include "tests/web/TextLayouts.h"

#include <set>
#include <tuple>

#include <nlohmann/json.hpp>

#include "runtime/app/Runtime.h"
#include "runtime/library/Library.h"
#include "runtime/text/TextLayout.h"

namespace urno_web_test {

std::string textLayoutsJson(rt::Runtime& runtime) {
    rt::TextLayout* fonts = runtime.text();
    const rt::Library& library = runtime.library();
    nlohmann::json out = nlohmann::json::array();
    if (!fonts) return out.dump();
    std::set<std::tuple<std::string, double, double, bool, double>> seen;
    for (const auto& [name, clip] : library.clips())
        for (const auto& frame : clip.frames)
            for (const auto& p : frame.placements) {
                if (p.kind != rt::Placement::Kind::Text || p.text.empty()) continue;
                const rt::TextStyle& s = p.style;
                // A text held over many frames, or placed again with the same size, width,
                // wrapping and leading, is laid out once; insert() reports the repeat, and the
                // entry names the clip where it was met first.
                if (!seen.insert({p.text, s.size, s.width, s.wordWrap, s.leading}).second) continue;
                nlohmann::json lines = nlohmann::json::array();
                for (const auto& l : fonts->layout(p.text, s, 1.0))
                    lines.push_back({{"text", l.text}, {"x", l.x}, {"y", l.y}, {"width", l.width}});
                out.push_back({{"clip", name},
                               {"text", p.text},
                               {"size", s.size},
                               {"width", s.width},
                               {"height", s.height},
                               {"wrap", s.wordWrap},
                               {"lines", lines}});
            }
    return out.dump();
}

}  // namespace urno_web_test

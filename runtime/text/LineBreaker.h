#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace rt {

// Where a text's lines begin and end. Pure logic over code points and a
// width function, so it is tested without fonts.
//
// Explicit newlines (\n, \r, \r\n) always break, in any field, as in the
// runtime the game was written for (there `multiline` only governs typing).
// With wrapping on, a line breaks before the first character that would
// cross maxWidth: between any two Japanese characters, after a space in
// Latin text, and anywhere inside a Latin word too long for a line. Closing
// marks and small kana (、。」ー っ ...) never start a line; opening brackets
// never end one.
class LineBreaker {
public:
    struct Line {
        size_t begin = 0, end = 0;  // code points [begin, end), trailing spaces left out
    };
    // Width in pixels of code points [begin, end) set on one line.
    using Width = std::function<double(size_t begin, size_t end)>;

    static std::vector<Line> breakLines(const std::u32string& text, bool wrap, double maxWidth, const Width& width);

    // May a line break between these two characters (when wrapping)?
    static bool canBreakBetween(char32_t before, char32_t after);
    static bool isWide(char32_t c);

    // UTF-8 to code points; malformed bytes become U+FFFD.
    static std::u32string decode(const std::string& utf8);
    static std::string encode(const std::u32string& text, size_t begin, size_t end);
};

}  // namespace rt

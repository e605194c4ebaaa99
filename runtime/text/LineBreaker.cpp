/*
 * Splits a text of code points into index ranges, one for each line, and converts between UTF-8
 * and those code points. breakLines goes paragraph by paragraph, asks canBreakBetween where a line
 * may end and the caller's width function how much fits. The ranges index the decoded text, so a
 * caller decodes first, breaks, and passes a range to encode to get a line's bytes back.
 */
#include "runtime/text/LineBreaker.h"

#include <algorithm>

namespace rt {

namespace {

bool isSpace(char32_t c) {
    // The ideographic space U+3000 counts as a space although isWide also covers it, so it hangs
    // at a line's end like an ASCII one.
    return c == U' ' || c == U'\t' || c == U'\u3000';
}
bool isNewline(char32_t c) {
    return c == U'\n' || c == U'\r';
}

// Japanese line-start rules (kinsoku), the common short list.
bool noLineStart(char32_t c) {
    static const std::u32string marks =
        U"、。，．・：；？！ー－）」』】〕〉》〟’”｝］ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ々〜…‥,.:;!?)]}%";
    return marks.find(c) != std::u32string::npos;
}
bool noLineEnd(char32_t c) {
    static const std::u32string marks = U"（「『【〔〈《〝‘“｛［([{";
    return marks.find(c) != std::u32string::npos;
}

}  // namespace

bool LineBreaker::isWide(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) ||  // CJK radicals, kana, symbols, ideographs
           (c >= 0xF900 && c <= 0xFAFF) ||  // compatibility ideographs
           (c >= 0xFF00 && c <= 0xFFEF) ||  // full-width forms
           (c >= 0x20000 && c <= 0x3FFFF);  // ideographs beyond the BMP
}

// Prohibitions are tested before permissions. Between あ and 。 the answer is no although both are
// wide; between あ and b it is yes, as one wide side is enough; between a and b it is no, as
// neither is wide or a space.
bool LineBreaker::canBreakBetween(char32_t before, char32_t after) {
    if (isSpace(after)) return false;  // spaces hang at the end of the line
    if (noLineStart(after) || noLineEnd(before)) return false;
    if (isSpace(before)) return true;
    return isWide(before) || isWide(after);
}

// The newline characters belong to no line. An empty text gives one empty line, and "a" followed
// by a newline gives two, the second empty.
std::vector<LineBreaker::Line> LineBreaker::breakLines(const std::u32string& text, bool wrap, double maxWidth,
                                                       const Width& width) {
    std::vector<Line> lines;
    auto trimmed = [&](size_t b, size_t e) {
        while (e > b && isSpace(text[e - 1])) --e;
        return Line{b, e};
    };
    size_t p = 0;
    const size_t n = text.size();
    for (;;) {
        // One paragraph: [p, q).
        size_t q = p;
        while (q < n && !isNewline(text[q])) ++q;
        size_t start = p;
        if (wrap) {
            size_t lastBreak = start;  // the latest break opportunity; start: none yet
            // Line so far: [start, k); does text[k] still fit?
            for (size_t k = start + 1; k < q; ++k) {
                if (canBreakBetween(text[k - 1], text[k])) lastBreak = k;
                if (isSpace(text[k]) || width(start, k + 1) <= maxWidth) continue;  // spaces hang
                // With "ab cd", 10 pixels a character and maxWidth 40, the d would make 50. The
                // latest opportunity is index 3, after the space, so the first line is [0, 2) once
                // trimmed and the next one starts at the c.
                size_t cut = lastBreak > start ? lastBreak : k;  // else break the word: one character at least
                lines.push_back(trimmed(start, cut));
                start = cut;
                lastBreak = start;
                k = start;  // look again at what moved to the new line
            }
        }
        lines.push_back(trimmed(start, q));
        if (q >= n) break;
        // A \r\n pair is stepped over as one newline; taken singly it would add an empty line.
        p = q + ((text[q] == U'\r' && q + 1 < n && text[q + 1] == U'\n') ? 2 : 1);
    }
    return lines;
}

// A malformed sequence costs one U+FFFD and one byte, and reading resumes at the very next byte.
// The bytes E3 41 thus give U+FFFD and then A, so the letter is not swallowed by the broken lead
// byte.
std::u32string LineBreaker::decode(const std::string& s) {
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The high bits of the lead byte give the length: 110 for two bytes, 1110 for three, 11110
        // for four. 0 marks a byte that cannot lead, such as a stray continuation byte.
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        bool ok = len > 0 && i + static_cast<size_t>(len) <= n;
        for (int k = 1; ok && k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((cc & 0xC0) != 0x80)
                ok = false;
            else
                cp = cp << 6 | (cc & 0x3F);
        }
        // The smallest code point that each length may carry, indexed by len. It refuses overlong
        // forms: C0 80 would give 0, which is below 0x80.
        static const char32_t minimum[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (ok && (cp < minimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        if (!ok) {
            out.push_back(U'\uFFFD');
            ++i;
        } else {
            out.push_back(cp);
            i += static_cast<size_t>(len);
        }
    }
    return out;
}

// An end past the text is cut to its size, and a begin at or past the end gives an empty string.
// U+3042 is written as E3 81 82.
std::string LineBreaker::encode(const std::u32string& text, size_t begin, size_t end) {
    std::string out;
    end = std::min(end, text.size());
    for (size_t i = begin; i < end; ++i) {
        char32_t c = text[i];
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

}  // namespace rt

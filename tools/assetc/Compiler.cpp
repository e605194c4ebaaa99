/*
 * Turns text sources describing palettes, pixel pictures, text styles and animated clips into the
 * contents of a runtime library. Sources are gathered first; compile() then has them expanded into
 * lines, which parse() files as unresolved records by name. Palettes, styles and pictures are
 * resolved on demand by recursion, so a definition may follow its use. Rendered pictures are
 * packed into shared atlas pages, and clips are expanded into placements per frame. The order
 * counts: buildClip() checks names that parse() and the rendering loop collect, and checkCycles()
 * needs the clips already added. Bad input throws SourceError with its place.
 */
#include "tools/assetc/Compiler.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

namespace assetc {
namespace {

namespace fs = std::filesystem;

// A canvas stores an empty pixel as 0, while sources write it as '.' or a space; pixel rows treat
// all three alike and leave what lies below untouched.
bool isTransparent(char c) {
    return c == 0 || c == '.' || c == ' ';
}

// strtod stops at the first character it cannot use, so the end pointer must sit on the
// terminator; "12px" would otherwise pass as 12. The empty string needs its own test because there
// the end pointer is on the terminator too.
double toNum(const std::string& s, const Loc& loc, const std::string& what) {
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    if (s.empty() || !end || *end != 0) throw SourceError(loc, what + ": \"" + s + "\" is not a number");
    return v;
}

// Goes through toNum(), so "3.0" is accepted as 3 while "3.5" is refused.
int toInt(const std::string& s, const Loc& loc, const std::string& what) {
    double v = toNum(s, loc, what);
    if (v != std::floor(v)) throw SourceError(loc, what + ": \"" + s + "\" is not a whole number");
    return static_cast<int>(v);
}

// #rgb, #rrggbb or #rrggbbaa (alpha last, as in CSS) -> 0xAARRGGBB.
uint32_t toColor(const std::string& s, const Loc& loc) {
    auto bad = [&]() { return SourceError(loc, "\"" + s + "\" is not a colour (#rgb, #rrggbb or #rrggbbaa)"); };
    if (s.size() < 2 || s[0] != '#') throw bad();
    std::string h = s.substr(1);
    // The digits are checked up front because stoul accepts a leading sign or "0x" and stops
    // quietly at the first character that is no hex digit.
    for (char c : h)
        if (!std::isxdigit(static_cast<unsigned char>(c))) throw bad();
    // The short forms are widened step by step to eight digits: "f80" becomes "ff8800", then
    // "ff8800ff". Any other length is still not eight afterwards and is refused.
    if (h.size() == 3) h = std::string{h[0], h[0], h[1], h[1], h[2], h[2]};
    if (h.size() == 6) h += "ff";
    if (h.size() != 8) throw bad();
    uint32_t v = static_cast<uint32_t>(std::stoul(h, nullptr, 16));
    // Moves alpha from the lowest byte to the highest: "#11223380" is read as 0x11223380 and
    // returned as 0x80112233.
    return (v >> 8) | ((v & 0xFF) << 24);
}

// key=value words; a word without '=' is a flag with an empty value.
std::pair<std::string, std::string> keyVal(const std::string& w) {
    // Only the first '=' splits the word, so a value may hold further ones: "text=a=b" gives the
    // key "text" and the value "a=b".
    size_t eq = w.find('=');
    if (eq == std::string::npos) return {w, ""};
    return {w.substr(0, eq), unquote(w.substr(eq + 1))};
}

// Returns 0, the empty pixel, for '.', which lets a drawing statement erase. Whether the character
// is in a palette is left to the caller.
char colorChar(const std::string& w, const Loc& loc) {
    if (w.size() != 1) throw SourceError(loc, "\"" + w + "\" is not a palette character (one character)");
    return w[0] == '.' ? 0 : w[0];
}

// Maps tween progress t from 0..1 to 0..1, with both ends fixed, so a tween meets its keys
// exactly. Halfway, kind 1 gives 0.25, kind 2 gives 0.75 and kind 3 gives 0.5. The kinds are the
// numbers easeOf in buildClip() returns; 0 is linear.
double ease(int kind, double t) {
    switch (kind) {
        case 1:
            return t * t;  // in
        case 2:
            return 1 - (1 - t) * (1 - t);  // out
        case 3:
            return t < 0.5 ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);  // inout
        default:
            return t;
    }
}

// Tiny deterministic hash noise for "noise".
uint32_t hash3(uint32_t x, uint32_t y, uint32_t s) {
    // Unsigned arithmetic wraps around by definition, so the same position and seed give the same
    // value on each platform and the pictures stay reproducible.
    uint32_t h = x * 374761393u + y * 668265263u + s * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

}  // namespace

// Only hands the text to the preprocessor; nothing is parsed until compile() asks for the expanded
// lines, so sources must be added before that.
void Compiler::addSource(const std::string& name, const std::string& text) {
    pre_->addFile(name, text);
}

// Directory iteration has no defined order, so the paths are collected and sorted before they are
// added. Otherwise the order of the sources, and with it which of two duplicate definitions is
// reported, could differ between machines.
void Compiler::addDirectory(const std::string& dir) {
    std::vector<fs::path> files;
    for (auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file() && e.path().extension() == ".art") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (auto& p : files) {
        // Binary mode keeps the bytes as they are on disk, without the line-end translation some
        // platforms do.
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        addSource(p.lexically_normal().generic_string(), ss.str());
    }
}

// Returns the index of the "end" that closes a block whose first body line is at from. The opening
// line must sit just before it, since it is used for the error place. Only "track" nests, so a
// clip's inner "end" lines lower the depth without closing the clip.
size_t Compiler::blockEnd(const std::vector<Line>& lines, size_t from) const {
    // The caller has already passed the opening line, so one block is open from the start.
    int depth = 1;
    for (size_t i = from; i < lines.size(); ++i) {
        const std::string& t = lines[i].text;
        if (t[0] == '|') continue;
        std::string w = t.substr(0, t.find_first_of(" \t"));
        if (w == "track")
            ++depth;
        else if (w == "end" && --depth == 0)
            return i;
        else if (depth == 1 && (w == "picture" || w == "clip" || w == "palette") && i > from)
            throw SourceError(lines[i].loc, "\"" + w + "\" inside a block: is an \"end\" missing above?");
    }
    throw SourceError(lines[from - 1].loc, "block without \"end\"");
}

// Sorts the expanded lines into records without following any references. Bases, palettes and
// symbols are kept as plain names and looked up later, which is what makes forward references
// work. Duplicates are refused here, while the place of the first definition is still at hand.
void Compiler::parse(const std::vector<Line>& lines) {
    std::map<std::string, std::string> defaults;
    // Pictures and clips share one name table because a placement refers to either by the same
    // kind of symbol name. Palettes and styles are looked up separately and may reuse such names.
    auto claim = [&](const std::string& name, const Loc& loc) {
        auto it = names_.find(name);
        if (it != names_.end()) throw SourceError(loc, "\"" + name + "\" is already defined at " + it->second.str());
        names_[name] = loc;
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        // A new source file starts here; clearing the defaults keeps one file's settings from
        // reaching the next.
        if (l.text == kFileMark) {
            defaults.clear();
            continue;
        }
        auto w = splitWords(l.text, l.loc);
        const std::string& kw = w[0];
        if (kw == "defaults") {
            for (size_t k = 1; k < w.size(); ++k) {
                auto [key, val] = keyVal(w[k]);
                if (key != "palette" && key != "scale" && key != "origin")
                    throw SourceError(l.loc, "defaults takes palette=, scale= and origin=, not " + key);
                // Keys add up over several "defaults" lines, and a repeated key replaces the
                // earlier value for the pictures that follow.
                defaults[key] = val;
            }
        } else if (kw == "palette") {
            if (w.size() != 2 && !(w.size() == 4 && w[2] == "from"))
                throw SourceError(l.loc, "expected: palette NAME [from BASE]");
            if (palettes_.count(w[1]))
                throw SourceError(l.loc, "palette " + w[1] + " is already defined at " + palettes_[w[1]].loc.str());
            Palette p;
            p.loc = l.loc;
            if (w.size() == 4) p.base = w[3];
            size_t e = blockEnd(lines, i + 1);
            for (size_t k = i + 1; k < e; ++k) {
                auto pw = splitWords(lines[k].text, lines[k].loc);
                if (pw.size() % 2) throw SourceError(lines[k].loc, "expected pairs: CHAR #colour [CHAR #colour ...]");
                for (size_t j = 0; j < pw.size(); j += 2) {
                    if (pw[j].size() != 1 || isTransparent(pw[j][0]) || pw[j][0] == '|')
                        throw SourceError(
                            lines[k].loc,
                            "\"" + pw[j] + "\" cannot be a palette character ('.', ' ' and '|' are reserved)");
                    // Entries are only listed here. They are laid over the base palette in
                    // palette(), because the base may not have been parsed yet.
                    p.entries.push_back({pw[j][0], toColor(pw[j + 1], lines[k].loc)});
                }
            }
            palettes_[w[1]] = std::move(p);
            // Jumps to the "end" line, which the loop's own increment then skips; a plain step
            // would read the body as statements. Pictures and clips do the same.
            i = e;
        } else if (kw == "picture") {
            if (w.size() < 2) throw SourceError(l.loc, "picture needs a name");
            claim(w[1], l.loc);
            PictureSrc s;
            s.loc = l.loc;
            // Takes a snapshot, so a "defaults" line further down does not change pictures already
            // read.
            s.defaults = defaults;
            size_t k = 2;
            // "= BASE" makes a copy that is altered by options alone and has no body or "end".
            // "from BASE" starts with the base's pixels and goes on to draw its body over them.
            if (w.size() > 2 && w[2] == "=") {
                if (w.size() < 4) throw SourceError(l.loc, "expected: picture NAME = BASE [options]");
                s.copy = true;
                s.base = w[3];
                k = 4;
            } else if (w.size() > 2 && w[2] == "from") {
                if (w.size() < 4) throw SourceError(l.loc, "expected: picture NAME from BASE [options]");
                s.base = w[3];
                k = 4;
            }
            s.opts.assign(w.begin() + static_cast<long>(k), w.end());
            if (!s.copy) {
                size_t e = blockEnd(lines, i + 1);
                s.body.assign(lines.begin() + static_cast<long>(i) + 1, lines.begin() + static_cast<long>(e));
                i = e;
            }
            pictureSrc_[w[1]] = std::move(s);
        } else if (kw == "style") {
            if (w.size() < 2) throw SourceError(l.loc, "style needs a name");
            if (styles_.count(w[1]))
                throw SourceError(l.loc, "style " + w[1] + " is already defined at " + styles_[w[1]].loc.str());
            StyleSrc s;
            s.loc = l.loc;
            size_t k = 2;
            if (w.size() > 3 && w[2] == "from") s.base = w[3], k = 4;
            s.opts.assign(w.begin() + static_cast<long>(k), w.end());
            styles_[w[1]] = std::move(s);
        } else if (kw == "clip") {
            if (w.size() < 2) throw SourceError(l.loc, "clip needs a name");
            claim(w[1], l.loc);
            ClipSrc c;
            c.loc = l.loc;
            c.header.assign(w.begin() + 2, w.end());
            size_t e = blockEnd(lines, i + 1);
            c.body.assign(lines.begin() + static_cast<long>(i) + 1, lines.begin() + static_cast<long>(e));
            clipSrc_[w[1]] = std::move(c);
            i = e;
        } else if (kw == "end") {
            throw SourceError(l.loc, "\"end\" without a block");
        } else if (kw[0] == '|') {
            throw SourceError(l.loc, "pixel row outside a picture");
        } else {
            throw SourceError(l.loc, "unknown statement \"" + kw + "\"");
        }
    }
}

// Resolves a palette on first use and returns the finished one afterwards. The base is resolved
// first and copied, then the palette's own entries go on top, so they override inherited colours
// and a repeated character keeps its last colour.
Compiler::Palette& Compiler::palette(const std::string& name, const Loc& loc) {
    auto it = palettes_.find(name);
    if (it == palettes_.end()) throw SourceError(loc, "unknown palette " + name);
    Palette& p = it->second;
    if (p.resolved) return p;
    // Still being resolved further up the call chain means the bases form a loop, which would
    // recurse without end.
    if (p.resolving) throw SourceError(p.loc, "palette " + name + " inherits from itself");
    p.resolving = true;
    if (!p.base.empty()) {
        Palette& b = palette(p.base, p.loc);
        std::copy(std::begin(b.color), std::end(b.color), std::begin(p.color));
        std::copy(std::begin(b.defined), std::end(b.defined), std::begin(p.defined));
    }
    for (auto& [c, v] : p.entries) {
        p.color[static_cast<unsigned char>(c)] = v;
        p.defined[static_cast<unsigned char>(c)] = true;
    }
    p.resolving = false;
    p.resolved = true;
    return p;
}

// Applies options from left to right to the picture as it stands. In a header they run before the
// body, so flipx or map= there changes the pixels taken over from a base and not what the body
// draws later. drawOp() reuses this for size, flip, stamp and tile.
void Compiler::applyCopyOpts(Resolved& r, const std::vector<std::string>& opts, const Loc& loc, bool header) {
    for (auto& o : opts) {
        auto [k, v] = keyVal(o);
        if (k == "palette") {
            // Called only for its check, so that an unknown palette is reported at this option.
            palette(v, loc);
            r.palette = v;
        } else if (k == "scale") {
            r.scale = toNum(v, loc, "scale");
            if (r.scale <= 0) throw SourceError(loc, "scale must be positive");
        } else if (k == "origin") {
            r.origin = v;
        } else if (k == "size") {
            size_t x = v.find('x');
            if (x == std::string::npos) throw SourceError(loc, "size=WxH expected");
            int w = toInt(v.substr(0, x), loc, "size"), h = toInt(v.substr(x + 1), loc, "size");
            if (w <= 0 || h <= 0 || w > 4096 || h > 4096) throw SourceError(loc, "size out of range");
            // The new canvas keeps the part both sizes share, anchored at the top left: going from
            // 8x8 to 4x12 drops the right four columns and adds four empty rows below.
            Canvas c(w, h);
            for (int y = 0; y < std::min(h, r.canvas.h); ++y)
                for (int xx = 0; xx < std::min(w, r.canvas.w); ++xx) c.set(xx, y, r.canvas.at(xx, y));
            r.canvas = c;
        } else if (k == "private") {
            // drawn only to be stamped into other pictures: not in the library
        } else if (k == "flipx" || k == "flipy") {
            // Reads from the old canvas and writes to a copy; within one canvas the second half
            // would read pixels the first half had already replaced.
            Canvas c = r.canvas;
            for (int y = 0; y < c.h; ++y)
                for (int x = 0; x < c.w; ++x)
                    c.set(x, y, k == "flipx" ? r.canvas.at(c.w - 1 - x, y) : r.canvas.at(x, c.h - 1 - y));
            r.canvas = c;
        } else if (k == "map") {
            // map=ab,cd : a becomes b, c becomes d
            std::string m = v;
            std::stringstream ss(m);
            std::string pair;
            // All pairs are gathered before a pixel changes, and each pixel is looked up once.
            // That makes "map=ab,ba" a true swap rather than turning both characters into the same
            // one.
            std::map<char, char> tr;
            while (std::getline(ss, pair, ',')) {
                if (pair.size() != 2) throw SourceError(loc, "map=ab,cd expected (pairs of characters)");
                // Mapping to '.' stores 0 and so erases the character.
                tr[pair[0]] = pair[1] == '.' ? 0 : pair[1];
            }
            for (auto& c : r.canvas.px) {
                auto t = tr.find(c);
                if (t != tr.end()) c = t->second;
            }
        } else {
            throw SourceError(loc, "unknown picture option \"" + k + "\"" + (header ? "" : ""));
        }
    }
}

// Builds a picture's canvas on first use and keeps it for later callers. A base or a stamped
// picture is resolved by calling this again, so the order in the sources does not matter.
Compiler::Resolved& Compiler::resolvePicture(const std::string& name, const Loc& loc) {
    auto done = resolved_.find(name);
    if (done != resolved_.end()) return done->second;
    auto it = pictureSrc_.find(name);
    if (it == pictureSrc_.end()) throw SourceError(loc, "unknown picture " + name);
    const PictureSrc& s = it->second;
    // The mark stays set while the base and the body are worked through, so a picture that reaches
    // itself through a base, stamp or tile is caught here instead of recursing without end.
    if (resolving_[name]) throw SourceError(s.loc, "picture " + name + " uses itself");
    resolving_[name] = true;

    Resolved r;
    r.loc = s.loc;
    // Settings come in rising priority: file defaults, then everything the base has, then the
    // header options. A picture with a base therefore keeps the base's palette, scale and origin
    // unless its own header changes them.
    if (s.defaults.count("palette")) r.palette = s.defaults.at("palette");
    if (s.defaults.count("scale")) r.scale = toNum(s.defaults.at("scale"), s.loc, "scale");
    if (s.defaults.count("origin")) r.origin = s.defaults.at("origin");
    if (!s.base.empty()) {
        Resolved& b = resolvePicture(s.base, s.loc);
        r.canvas = b.canvas;
        r.palette = b.palette;
        r.scale = b.scale;
        r.origin = b.origin;
    }
    applyCopyOpts(r, s.opts, s.loc, true);
    if (r.palette.empty())
        throw SourceError(s.loc, "picture " + name + " has no palette (palette=NAME or defaults palette=NAME)");
    // Looks the palette up even if the body never uses a colour, so a wrong name coming from the
    // defaults is reported too.
    palette(r.palette, s.loc);

    if (r.canvas.w == 0) {
        // No size given: the pixel rows decide it.
        int gx = 0, gy = 0, row = 0, mw = 0, mh = 0;
        // A first pass that only measures. It must follow grid and row in the same way as the
        // drawing pass: after "grid 2 3", the row "|abc" reaches width 2 + 4 - 1 = 5 and height 3
        // + 0 + 1 = 4. Shapes such as rect add nothing, so a picture made only of them needs a
        // stated size.
        for (auto& l : s.body) {
            if (l.text[0] == '|') {
                mw = std::max(mw, gx + static_cast<int>(l.text.size()) - 1);
                mh = std::max(mh, gy + row + 1);
                ++row;
            } else {
                auto w = splitWords(l.text, l.loc);
                if (w[0] == "grid" && w.size() >= 3) {
                    gx = toInt(w[1], l.loc, "grid x");
                    gy = toInt(w[2], l.loc, "grid y");
                    row = 0;
                } else if (w[0] == "size" && w.size() == 3) {
                    mw = std::max(mw, toInt(w[1], l.loc, "size"));
                    mh = std::max(mh, toInt(w[2], l.loc, "size"));
                }
            }
        }
        if (mw <= 0 || mh <= 0) throw SourceError(s.loc, "picture " + name + " has no size (size=WxH or pixel rows)");
        r.canvas = Canvas(mw, mh);
    }
    // Starts over at the top left for the drawing pass. Pixel rows are handled here and statements
    // go to drawOp(), which moves these three when it meets "grid".
    int gx = 0, gy = 0, row = 0;
    for (auto& l : s.body) {
        if (l.text[0] == '|') {
            const Palette& p = palette(r.palette, l.loc);
            for (size_t k = 1; k < l.text.size(); ++k) {
                char c = l.text[k];
                if (isTransparent(c)) continue;
                if (!p.defined[static_cast<unsigned char>(c)])
                    throw SourceError(l.loc, "'" + std::string(1, c) + "' is not in palette " + r.palette);
                // Index 0 is the bar itself, so the first character after it lands in column gx.
                r.canvas.set(gx + static_cast<int>(k) - 1, gy + row, c);
            }
            ++row;
            continue;
        }
        auto w = splitWords(l.text, l.loc);
        drawOp(r, l, w, gx, gy, row);
    }
    // Cleared only after the body is drawn, since stamps inside the body can still lead back to
    // this picture.
    resolving_[name] = false;
    return resolved_[name] = std::move(r);
}

// Carries out one drawing statement on the canvas of r. Statements run in source order, each on
// the result of the one before, so an outline covers only what is already drawn. The grid position
// is passed by reference because "grid" sets it for the pixel rows that follow.
void Compiler::drawOp(Resolved& r, const Line& l, const std::vector<std::string>& w, int& gridX, int& gridY,
                      int& gridRow) {
    const Loc& loc = l.loc;
    Canvas& cv = r.canvas;
    const std::string& op = w[0];
    // The count includes the statement word itself: "rect X Y W H C" needs 6.
    auto need = [&](size_t n, const char* usage) {
        if (w.size() < n) throw SourceError(loc, std::string("expected: ") + usage);
    };
    auto I = [&](size_t k) { return toInt(w[k], loc, op); };
    auto D = [&](size_t k) { return toNum(w[k], loc, op); };
    // '.' comes back as 0 and skips the palette check, so statements that take a colour through
    // this can also clear pixels.
    auto C = [&](size_t k) {
        char c = colorChar(w[k], loc);
        if (c && !palette(r.palette, loc).defined[static_cast<unsigned char>(c)])
            throw SourceError(loc, "'" + w[k] + "' is not in palette " + r.palette);
        return c;
    };
    // Tests the centre of the pixel, hence the 0.5. With centre 2,2 and radius 2, pixel 0,1 gives
    // 0.5625 + 0.0625 = 0.625 and is inside, while pixel 0,0 gives 1.125 and is outside: a 4x4
    // disc without its corners. The tiny tolerance keeps pixels exactly on the rim from dropping
    // out through rounding.
    auto inCircle = [](double px, double py, double cx, double cy, double rx, double ry) {
        double dx = (px + 0.5 - cx) / rx, dy = (py + 0.5 - cy) / ry;
        return dx * dx + dy * dy <= 1.0 + 1e-9;
    };
    if (op == "grid") {
        need(3, "grid X Y");
        gridX = I(1), gridY = I(2), gridRow = 0;
    } else if (op == "size") {
        need(3, "size W H");
        applyCopyOpts(r, {"size=" + w[1] + "x" + w[2]}, loc, false);
    } else if (op == "fill") {
        need(2, "fill C");
        char c = C(1);
        std::fill(cv.px.begin(), cv.px.end(), c);
    } else if (op == "rect" || op == "frame") {
        need(6, "rect|frame X Y W H C [THICKNESS]");
        int x = I(1), y = I(2), ww = I(3), hh = I(4);
        char c = C(5);
        int t = w.size() > 6 ? I(6) : 1;
        for (int yy = y; yy < y + hh; ++yy)
            for (int xx = x; xx < x + ww; ++xx) {
                // A pixel belongs to the frame if it is less than t away from one of the sides, so
                // a thickness of half the size or more fills the whole rectangle. A width or
                // height of zero draws nothing.
                bool edge = xx < x + t || yy < y + t || xx >= x + ww - t || yy >= y + hh - t;
                if (op == "rect" || edge) cv.set(xx, yy, c);
            }
    } else if (op == "paint") {
        // Like rect, but only over pixels already drawn: shading inside a shape.
        need(6, "paint X Y W H C");
        int x = I(1), y = I(2), ww = I(3), hh = I(4);
        char c = C(5);
        // Besides empty pixels, those drawn with 'K' keep their character too.
        for (int yy = y; yy < y + hh; ++yy)
            for (int xx = x; xx < x + ww; ++xx)
                if (cv.at(xx, yy) && cv.at(xx, yy) != 'K') cv.set(xx, yy, c);
    } else if (op == "circle" || op == "ring" || op == "ellipse" || op == "oval") {
        bool ell = op == "ellipse" || op == "oval";
        bool filled = op == "circle" || op == "ellipse";
        need(ell ? 6 : 5, ell ? "ellipse|oval CX CY RX RY C" : "circle|ring CX CY R C");
        double cx = D(1), cy = D(2), rx = D(3), ry = ell ? D(4) : rx;
        char c = C(ell ? 5 : 4);
        if (rx <= 0 || ry <= 0) throw SourceError(loc, "radius must be positive");
        // The box is a pixel larger than the radius on each side, so rounding cannot cut the
        // shape; inCircle makes the actual choice.
        for (int y = static_cast<int>(std::floor(cy - ry)) - 1; y <= cy + ry + 1; ++y)
            for (int x = static_cast<int>(std::floor(cx - rx)) - 1; x <= cx + rx + 1; ++x) {
                if (!inCircle(x, y, cx, cy, rx, ry)) continue;
                if (!filled) {
                    // An outline pixel is one that is inside while at least one of its four direct
                    // neighbours is outside. For centre 2,2 and radius 2 that leaves 8 of the 12
                    // filled pixels, with a 2x2 hole in the middle.
                    bool edge = !inCircle(x - 1, y, cx, cy, rx, ry) || !inCircle(x + 1, y, cx, cy, rx, ry) ||
                                !inCircle(x, y - 1, cx, cy, rx, ry) || !inCircle(x, y + 1, cx, cy, rx, ry);
                    if (!edge) continue;
                }
                cv.set(x, y, c);
            }
    } else if (op == "line") {
        need(6, "line X0 Y0 X1 Y1 C");
        int x0 = I(1), y0 = I(2), x1 = I(3), y1 = I(4);
        char c = C(5);
        // Bresenham's line with dy kept negative, so a single error term serves all directions.
        // From 0,0 to 3,1 it starts with err = 3 - 1 = 2 and sets 0,0, 1,0, 2,1 and 3,1.
        int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1, dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
        int err = dx + dy;
        for (;;) {
            // Drawn before the end test, so both end points are included and a line of zero length
            // still sets one pixel.
            cv.set(x0, y0, c);
            if (x0 == x1 && y0 == y1) break;
            // Taken once before the two tests; the second must see the error as it was before the
            // first changed it, or diagonal steps would go wrong.
            int e2 = 2 * err;
            if (e2 >= dy) err += dy, x0 += sx;
            if (e2 <= dx) err += dx, y0 += sy;
        }
    } else if (op == "dot") {
        need(4, "dot X Y C [X Y C ...]");
        if ((w.size() - 1) % 3) throw SourceError(loc, "expected: dot X Y C [X Y C ...]");
        for (size_t k = 1; k < w.size(); k += 3) cv.set(I(k), I(k + 1), C(k + 2));
    } else if (op == "bands") {
        // Splits the rectangle into equal bands, one per character, stacked from top to bottom or,
        // with "h", from left to right.
        need(6, "bands X Y W H CHARS [h] [dither]");
        int x = I(1), y = I(2), ww = I(3), hh = I(4);
        std::string cs = w[5];
        bool horiz = false, dither = false;
        for (size_t k = 6; k < w.size(); ++k) {
            if (w[k] == "h")
                horiz = true;
            else if (w[k] == "v")
                horiz = false;
            else if (w[k] == "dither")
                dither = true;
            else
                throw SourceError(loc, "bands: unknown option " + w[k]);
        }
        // Checks each character and turns '.' into 0 before anything is drawn, so the loop below
        // can write the characters as they are.
        for (char& ch : cs) {
            std::string one(1, ch);
            ch = colorChar(one, loc);
            if (ch && !palette(r.palette, loc).defined[static_cast<unsigned char>(ch)])
                throw SourceError(loc, "'" + one + "' is not in palette " + r.palette);
        }
        int n = static_cast<int>(cs.size());
        int len = horiz ? ww : hh;
        for (int yy = 0; yy < hh; ++yy)
            for (int xx = 0; xx < ww; ++xx) {
                int along = horiz ? xx : yy, across = horiz ? yy : xx;
                // Integer division spreads the remainder over the bands: 8 lines and 3 characters
                // give bands of 3, 3 and 2 lines.
                int band = std::min(n - 1, along * n / len);
                // The last line of a band mixes in the next colour.
                if (dither && band + 1 < n && (along + 1) * n / len > band && ((across + along) & 1)) band += 1;
                cv.set(x + xx, y + yy, cs[static_cast<size_t>(band)]);
            }
    } else if (op == "dither") {
        need(7, "dither X Y W H A B");
        int x = I(1), y = I(2), ww = I(3), hh = I(4);
        char a = C(5), b = C(6);
        // The checkerboard is counted from the rectangle's own corner, so the top left pixel is A
        // wherever the rectangle lies.
        for (int yy = 0; yy < hh; ++yy)
            for (int xx = 0; xx < ww; ++xx) cv.set(x + xx, y + yy, ((xx + yy) & 1) ? b : a);
    } else if (op == "noise") {
        need(8, "noise X Y W H C DENSITY SEED");
        int x = I(1), y = I(2), ww = I(3), hh = I(4);
        char c = C(5);
        double d = D(6);
        uint32_t seed = static_cast<uint32_t>(I(7));
        // The low 16 bits of the hash are compared with the density scaled to 65536: at 0.25 a
        // pixel is set when they are below 16384. The hash takes coordinates within the rectangle,
        // so moving the rectangle moves the pattern along unchanged.
        for (int yy = 0; yy < hh; ++yy)
            for (int xx = 0; xx < ww; ++xx)
                if ((hash3(static_cast<uint32_t>(xx), static_cast<uint32_t>(yy), seed) & 0xFFFF) < d * 65536)
                    cv.set(x + xx, y + yy, c);
    } else if (op == "stamp" || op == "tile") {
        bool tile = op == "tile";
        need(tile ? 6 : 4, tile ? "tile PICTURE X Y W H [flipx] [flipy] [map=ab,cd]"
                                : "stamp PICTURE X Y [flipx] [flipy] [map=ab,cd]");
        Resolved src = resolvePicture(w[1], loc);  // copy: options change it
        int x = I(2), y = I(3);
        int tw = tile ? I(4) : 0, th = tile ? I(5) : 0;
        std::vector<std::string> opts(w.begin() + (tile ? 6 : 4), w.end());
        // applyCopyOpts() would accept more than this, so the options are limited here to those
        // that change the stamped pixels and not the picture's settings.
        for (auto& o : opts)
            if (keyVal(o).first != "flipx" && keyVal(o).first != "flipy" && keyVal(o).first != "map")
                throw SourceError(loc, op + ": unknown option " + o);
        applyCopyOpts(src, opts, loc, false);
        // Stamped characters are drawn in the colours of the receiving picture, not of their
        // source, and must exist in its palette. map= can translate those that do not.
        const Palette& p = palette(r.palette, loc);
        // Empty source pixels are skipped, so the stamp leaves what is under them. The limits cut
        // on the right and at the bottom only, because tiles start at the left and top edge of
        // their area.
        auto put = [&](int ox, int oy, int maxx, int maxy) {
            for (int yy = 0; yy < src.canvas.h; ++yy)
                for (int xx = 0; xx < src.canvas.w; ++xx) {
                    char c = src.canvas.at(xx, yy);
                    if (!c || ox + xx >= maxx || oy + yy >= maxy) continue;
                    if (!p.defined[static_cast<unsigned char>(c)])
                        throw SourceError(loc,
                                          "'" + std::string(1, c) + "' of " + w[1] + " is not in palette " + r.palette);
                    cv.set(ox + xx, oy + yy, c);
                }
        };
        // A stamp is placed once with limits far out of reach. Tiles repeat at the source's size
        // and are cut at the area's edge: a source 4 wide in an area 10 wide starts at columns 0,
        // 4 and 8, and the last copy shows 2 columns.
        if (!tile)
            put(x, y, 1 << 30, 1 << 30);
        else
            for (int yy = y; yy < y + th; yy += src.canvas.h)
                for (int xx = x; xx < x + tw; xx += src.canvas.w) put(xx, yy, x + tw, y + th);
    } else if (op == "outline") {
        need(2, "outline C [8]");
        char c = C(1);
        bool eight = w.size() > 2 && w[2] == "8";
        // New pixels go into a copy while the neighbours are read from the original; otherwise
        // each outline pixel would count as drawn and the outline would spread. The canvas does
        // not grow, so a shape touching its edge needs a pad first.
        Canvas o = cv;
        for (int y = 0; y < cv.h; ++y)
            for (int x = 0; x < cv.w; ++x) {
                if (cv.at(x, y)) continue;
                bool n = cv.at(x - 1, y) || cv.at(x + 1, y) || cv.at(x, y - 1) || cv.at(x, y + 1);
                if (eight)
                    n = n || cv.at(x - 1, y - 1) || cv.at(x + 1, y - 1) || cv.at(x - 1, y + 1) || cv.at(x + 1, y + 1);
                if (n) o.set(x, y, c);
            }
        cv = o;
    } else if (op == "shadow") {
        need(4, "shadow C DX DY");
        char c = C(1);
        int dx = I(2), dy = I(3);
        Canvas o = cv;
        // Each empty pixel looks back by the offset: with DX 1 and DY 2, a drawn pixel at 3,3
        // casts its shadow on 4,5. Drawn pixels stay, so the shadow lies behind the shape.
        for (int y = 0; y < cv.h; ++y)
            for (int x = 0; x < cv.w; ++x)
                if (!cv.at(x, y) && cv.at(x - dx, y - dy)) o.set(x, y, c);
        cv = o;
    } else if (op == "recolor") {
        need(3, "recolor A B [C D ...]");
        if ((w.size() - 1) % 2) throw SourceError(loc, "recolor takes pairs: A B [C D ...]");
        std::map<char, char> tr;
        // Only the new character has to be in the palette; the old one is merely searched for. As
        // with map=, each pixel is looked up once, so "recolor a b b a" swaps.
        for (size_t k = 1; k < w.size(); k += 2) tr[colorChar(w[k], loc)] = C(k + 1);
        for (auto& c : cv.px) {
            auto t = tr.find(c);
            if (t != tr.end()) c = t->second;
        }
    } else if (op == "flip") {
        need(2, "flip x|y");
        if (w[1] != "x" && w[1] != "y") throw SourceError(loc, "flip x or flip y");
        applyCopyOpts(r, {w[1] == "x" ? "flipx" : "flipy"}, loc, false);
    } else if (op == "mirror") {
        need(2, "mirror x|y");
        // Copies the left half onto the right, in place, which works because the half being read
        // is not written. At width 5 the loop starts at column 3, so 3 takes 1, 4 takes 0 and the
        // middle column stays.
        if (w[1] == "x") {
            for (int y = 0; y < cv.h; ++y)
                for (int x = (cv.w + 1) / 2; x < cv.w; ++x) cv.set(x, y, cv.at(cv.w - 1 - x, y));
        } else if (w[1] == "y") {
            for (int y = (cv.h + 1) / 2; y < cv.h; ++y)
                for (int x = 0; x < cv.w; ++x) cv.set(x, y, cv.at(x, cv.h - 1 - y));
        } else {
            throw SourceError(loc, "mirror x or mirror y");
        }
    } else if (op == "shift") {
        need(3, "shift DX DY");
        int dx = I(1), dy = I(2);
        // Starts from an empty canvas of the same size, so the area the picture moves out of is
        // left empty.
        Canvas o(cv.w, cv.h);
        for (int y = 0; y < cv.h; ++y)
            for (int x = 0; x < cv.w; ++x) o.set(x + dx, y + dy, cv.at(x, y));
        cv = o;
    } else if (op == "pad") {
        need(2, "pad N  or  pad LEFT TOP RIGHT BOTTOM");
        // A single number applies to all four sides; with four, the first is the left side and the
        // others are read below.
        int l0 = I(1), t = l0, rr = l0, b = l0;
        if (w.size() == 5)
            t = I(2), rr = I(3), b = I(4);
        else if (w.size() != 2)
            throw SourceError(loc, "expected: pad N  or  pad LEFT TOP RIGHT BOTTOM");
        Canvas o(cv.w + l0 + rr, cv.h + t + b);
        for (int y = 0; y < cv.h; ++y)
            for (int x = 0; x < cv.w; ++x) o.set(x + l0, y + t, cv.at(x, y));
        cv = o;
    } else if (op == "crop") {
        need(5, "crop X Y W H");
        int x = I(1), y = I(2), ww = I(3), hh = I(4);
        if (ww <= 0 || hh <= 0) throw SourceError(loc, "crop size must be positive");
        // The canvas itself shrinks to the new size, and X,Y of the old one becomes its 0,0; later
        // statements count from there.
        Canvas o(ww, hh);
        for (int yy = 0; yy < hh; ++yy)
            for (int xx = 0; xx < ww; ++xx) o.set(xx, yy, cv.at(x + xx, y + yy));
        cv = o;
    } else if (op == "scale2x") {
        // Doubles the canvas (each pixel becomes 2x2); the picture's scale halves.
        Canvas o(cv.w * 2, cv.h * 2);
        for (int y = 0; y < o.h; ++y)
            for (int x = 0; x < o.w; ++x) o.set(x, y, cv.at(x / 2, y / 2));
        cv = o;
        // Pixels times scale stays the same: 16 pixels at scale 1 become 32 at 0.5.
        r.scale /= 2;
    } else {
        throw SourceError(loc, "unknown drawing statement \"" + op + "\"");
    }
}

// Turns the characters of a resolved picture into colours and works out its origin. Empty pixels
// keep the 0 that resize() gave them, which is fully transparent.
Image Compiler::render(const std::string& name, Resolved& r) {
    const Palette& p = palette(r.palette, r.loc);
    Image img;
    img.w = r.canvas.w;
    img.h = r.canvas.h;
    img.scale = r.scale;
    img.argb.resize(r.canvas.px.size());
    for (size_t i = 0; i < r.canvas.px.size(); ++i) {
        char c = r.canvas.px[i];
        if (!c) continue;
        // Drawing already checked its own characters, but a copy can bring in a base's pixels
        // under another palette, and map= can introduce new characters, so the final canvas is
        // checked again.
        if (!p.defined[static_cast<unsigned char>(c)])
            throw SourceError(r.loc,
                              "picture " + name + ": '" + std::string(1, c) + "' is not in palette " + r.palette);
        img.argb[i] = p.color[static_cast<unsigned char>(c)];
    }
    // Named origins are worked out from the final canvas, after any pad, crop or size. For 16x24
    // pixels "center" gives 8,12 and "bottom" gives 8,24. Any other value is taken as X,Y.
    const std::string& o = r.origin;
    if (o == "center")
        img.originX = img.w / 2.0, img.originY = img.h / 2.0;
    else if (o == "bottom")
        img.originX = img.w / 2.0, img.originY = img.h;
    else if (o == "top")
        img.originX = img.w / 2.0, img.originY = 0;
    else if (o == "topleft")
        img.originX = 0, img.originY = 0;
    else {
        size_t c = o.find(',');
        if (c == std::string::npos) throw SourceError(r.loc, "origin=center|bottom|top|topleft|X,Y");
        img.originX = toNum(o.substr(0, c), r.loc, "origin");
        img.originY = toNum(o.substr(c + 1), r.loc, "origin");
    }
    return img;
}

// Sets one text style field; used for "style" statements and for properties given directly on a
// text placement. Colours drop their alpha byte. A bare "wrap" or "multiline" counts as on, and
// wrap sets multiline along with it, both when turned on and off, so with both given the later one
// decides multiline.
void Compiler::applyStyleOpt(rt::TextStyle& s, const std::string& k, const std::string& v, const Loc& loc) {
    if (k == "font")
        s.font = v;
    else if (k == "size")
        s.size = toNum(v, loc, k);
    else if (k == "color")
        s.color = toColor(v, loc) & 0xFFFFFF;
    else if (k == "align") {
        if (v == "left")
            s.align = rt::TextAlign::Left;
        else if (v == "center")
            s.align = rt::TextAlign::Center;
        else if (v == "right")
            s.align = rt::TextAlign::Right;
        else
            throw SourceError(loc, "align=left|center|right");
    } else if (k == "multiline")
        s.multiline = v.empty() || v == "1";
    else if (k == "wrap")
        s.wordWrap = s.multiline = v.empty() || v == "1";
    else if (k == "w")
        s.width = toNum(v, loc, k);
    else if (k == "h")
        s.height = toNum(v, loc, k);
    else if (k == "leading")
        s.leading = toNum(v, loc, k);
    else if (k == "outline")
        s.outline = toInt(v, loc, k);
    else if (k == "outlinecolor")
        s.outlineColor = toColor(v, loc) & 0xFFFFFF;
    else
        throw SourceError(loc, "unknown text style option \"" + k + "\"");
}

// Works like palette(): resolved on first use, with the base copied whole and the style's own
// options applied over it in order. The resolving mark turns a loop of bases into an error.
const rt::TextStyle& Compiler::style(const std::string& name, const Loc& loc) {
    auto it = styles_.find(name);
    if (it == styles_.end()) throw SourceError(loc, "unknown style " + name);
    StyleSrc& s = it->second;
    if (s.resolved) return s.style;
    if (s.resolving) throw SourceError(s.loc, "style " + name + " inherits from itself");
    s.resolving = true;
    if (!s.base.empty()) s.style = style(s.base, s.loc);
    for (auto& o : s.opts) {
        auto [k, v] = keyVal(o);
        applyStyleOpt(s.style, k, v, s.loc);
    }
    s.resolving = false;
    s.resolved = true;
    return s.style;
}

// Expands a clip source in two stages. First the body is read into tracks, labels and actions
// while the highest frame used is noted. Then, with the length known, each track is played out
// frame by frame into placements, and labels and actions are attached. Nothing is placed during
// reading, because the length is open until the last line.
rt::ClipDef Compiler::buildClip(const std::string& clipName, const ClipSrc& src) {
    using K = rt::Placement::Kind;
    // A point in a track: the frame, the properties that change there and how the frames before it
    // lead up to it. A key marked gone takes the placement away from that frame on.
    struct Key {
        int frame = 1;
        Loc loc;
        std::vector<std::pair<std::string, std::string>> props;
        int ease = -1;  // -1: no tween into this key
        bool gone = false;
    };
    // One placed thing over time. Its keys are in strictly rising frame order and there is at
    // least one; a one-line statement becomes a track with one or two keys.
    struct Track {
        Loc loc;
        rt::Placement base;
        std::vector<Key> keys;
    };
    std::vector<Track> tracks;
    std::map<int, std::vector<std::pair<Loc, std::vector<std::string>>>> actions;
    std::map<int, std::pair<Loc, std::string>> labels;
    // Zero means that no length was declared; the clip then ends at the last frame it uses.
    int frames = 0;
    for (auto& h : src.header) {
        auto [k, v] = keyVal(h);
        if (k == "frames")
            frames = toInt(v, src.loc, "frames");
        else
            throw SourceError(src.loc, "unknown clip option \"" + k + "\"");
    }
    // Follows the highest frame mentioned so far and becomes the clip's length, so an empty clip
    // still has one frame.
    int lastFrame = std::max(1, frames);

    auto parseFrame = [&](const std::string& s, const Loc& loc) {
        int f = toInt(s, loc, "frame");
        if (f < 1 || f > 100000) throw SourceError(loc, "frame " + s + " out of range (frames count from 1)");
        return f;
    };
    // Reads "@F" or "@F..G" into [f, g] (g = 0: to the end).
    auto parseSpan = [&](const std::string& w, const Loc& loc, int& f, int& g) {
        // "@3..7" gives f = 3 and g = 7, while "@3" gives f = 3 and g = 0. Zero can mark an open
        // end because frames count from 1.
        std::string s = w.substr(1);
        size_t d = s.find("..");
        if (d == std::string::npos)
            f = parseFrame(s, loc), g = 0;
        else {
            f = parseFrame(s.substr(0, d), loc);
            g = parseFrame(s.substr(d + 2), loc);
            if (g < f) throw SourceError(loc, "span ends before it starts");
        }
    };
    // Splits a track header / one-liner into its base placement, leaving props.
    auto header = [&](const std::vector<std::string>& w, const Loc& loc, size_t& k) {
        rt::Placement p;
        const std::string& kw = w[0];
        bool oneLine = kw != "track";
        size_t i = 1;
        // One-line statements name their kind with the first word. On a track line the kind is the
        // optional second word, so "track hero" places the symbol hero while "track text score"
        // makes a text. A symbol called "text" or "rect" therefore cannot follow "track" directly.
        std::string kind = oneLine ? kw : (w.size() > 1 && (w[1] == "text" || w[1] == "rect") ? w[1] : "place");
        if (!oneLine && kind != "place") i = 2;
        if (kind == "place") {
            if (w.size() <= i) throw SourceError(loc, "expected: " + kw + " SYMBOL [as NAME] ...");
            p.kind = K::Symbol;
            p.symbol = w[i++];
            if (i + 1 < w.size() + 0 && w[i] == "as") {
                p.name = w[i + 1];
                i += 2;
            }
        } else if (kind == "text") {
            if (w.size() <= i + 1 || w[i + 1][0] != '"')
                throw SourceError(
                    loc, "expected: " + std::string(oneLine ? "text" : "track text") + " NAME \"initial text\" ...");
            p.kind = K::Text;
            // "-" stands for a placement without a name; rects use it in the same way.
            p.name = w[i] == "-" ? "" : w[i];
            p.text = unquote(w[i + 1]);
            i += 2;
        } else {
            if (w.size() <= i)
                throw SourceError(loc, "expected: " + std::string(oneLine ? "rect" : "track rect") + " NAME ...");
            p.kind = K::Rect;
            p.name = w[i] == "-" ? "" : w[i];
            ++i;
        }
        // Tells the caller where the properties begin: for track text score "0" x=4 that is word
        // 4, the x=4.
        k = i;
        return p;
    };
    auto isEase = [](const std::string& w) { return !w.empty() && w[0] == '~'; };
    // The numbers returned are the kinds ease() takes; a bare "~" means linear.
    auto easeOf = [&](const std::string& w, const Loc& loc) {
        std::string e = w.substr(1);
        if (e.empty() || e == "linear") return 0;
        if (e == "in") return 1;
        if (e == "out") return 2;
        if (e == "inout") return 3;
        throw SourceError(loc, "tween ~linear, ~in, ~out or ~inout");
    };
    // Appends to the key's properties instead of replacing them. For track keys they come after
    // those of the track line, and since properties are applied in order, the key's own value
    // wins.
    auto keyFrom = [&](const std::vector<std::string>& w, size_t from, const Loc& loc, Key& key) {
        for (size_t j = from; j < w.size(); ++j) {
            if (isEase(w[j]))
                key.ease = easeOf(w[j], loc);
            else if (w[j] == "gone")
                key.gone = true;
            else
                key.props.push_back(keyVal(w[j]));
        }
    };

    for (size_t i = 0; i < src.body.size(); ++i) {
        const Line& l = src.body[i];
        auto w = splitWords(l.text, l.loc);
        const std::string& kw = w[0];
        if (kw == "frames") {
            if (w.size() != 2) throw SourceError(l.loc, "expected: frames N");
            frames = toInt(w[1], l.loc, "frames");
            lastFrame = std::max(lastFrame, frames);
        } else if (kw == "on") {
            if (w.size() < 3) throw SourceError(l.loc, "expected: on F[,F...] ACTION ...");
            std::stringstream ss(w[1]);
            std::string fs;
            // Each listed frame gets its own copy of the actions: "on 3,7 stop" stops at frames 3
            // and 7.
            while (std::getline(ss, fs, ',')) {
                int f = parseFrame(fs, l.loc);
                lastFrame = std::max(lastFrame, f);
                actions[f].push_back({l.loc, std::vector<std::string>(w.begin() + 2, w.end())});
            }
        } else if (kw == "label") {
            if (w.size() != 3) throw SourceError(l.loc, "expected: label F NAME");
            int f = parseFrame(w[1], l.loc);
            lastFrame = std::max(lastFrame, f);
            labels[f] = {l.loc, w[2]};
        } else if (kw == "place" || kw == "text" || kw == "rect") {
            Track t;
            t.loc = l.loc;
            size_t k;
            t.base = header(w, l.loc, k);
            Key key;
            key.loc = l.loc;
            int g = 0;
            std::vector<std::string> rest;
            // The span may stand anywhere among the properties, so it is picked out first and the
            // remaining words go to keyFrom. Without one the placement runs from frame 1 to the
            // end.
            for (size_t j = k; j < w.size(); ++j) {
                if (w[j][0] == '@')
                    parseSpan(w[j], l.loc, key.frame, g);
                else
                    rest.push_back(w[j]);
            }
            keyFrom(rest, 0, l.loc, key);
            if (key.ease >= 0) throw SourceError(l.loc, "a one-line " + kw + " has nothing to tween from; use a track");
            lastFrame = std::max(lastFrame, std::max(key.frame, g));
            t.keys.push_back(key);
            // A closed span gets a second key that removes the placement right after it: "@3..7"
            // shows it on 3 to 7 and is gone from 8. lastFrame was raised to 7 only, so this extra
            // key does not lengthen the clip.
            if (g) {
                Key end;
                end.loc = l.loc;
                end.frame = g + 1;
                end.gone = true;
                t.keys.push_back(end);
            }
            tracks.push_back(std::move(t));
        } else if (kw == "track") {
            Track t;
            t.loc = l.loc;
            size_t k;
            t.base = header(w, l.loc, k);
            // Options on the track line apply to every key.
            Key defaults;
            keyFrom(w, k, l.loc, defaults);
            if (defaults.ease >= 0 || defaults.gone) throw SourceError(l.loc, "tweens and gone belong on @ keys");
            size_t e = i + 1;
            for (; e < src.body.size(); ++e) {
                const Line& kl = src.body[e];
                auto kw2 = splitWords(kl.text, kl.loc);
                if (kw2[0] == "end") break;
                if (kw2[0][0] != '@') throw SourceError(kl.loc, "expected a key \"@F ...\" or \"end\" in a track");
                Key key;
                key.loc = kl.loc;
                int g;
                parseSpan(kw2[0], kl.loc, key.frame, g);
                if (g) throw SourceError(kl.loc, "a key is one frame (@F); end an appearance with \"@F gone\"");
                // The track line's properties are repeated at each key, so x= there sets x back at
                // every key that does not give its own. Put a value on the first key instead if it
                // should merely be the start.
                key.props = defaults.props;
                keyFrom(kw2, 1, kl.loc, key);
                // Strictly rising frames are needed later: the search for the current key walks
                // forward, and a tween divides by the distance between two keys.
                if (!t.keys.empty() && key.frame <= t.keys.back().frame)
                    throw SourceError(kl.loc, "keys must come in frame order (frame " + std::to_string(key.frame) +
                                                  " after " + std::to_string(t.keys.back().frame) + ")");
                if (t.keys.empty() && key.ease >= 0)
                    throw SourceError(kl.loc, "the first key has nothing to tween from");
                lastFrame = std::max(lastFrame, key.frame);
                t.keys.push_back(std::move(key));
            }
            if (e >= src.body.size()) throw SourceError(l.loc, "track without \"end\"");
            if (t.keys.empty()) throw SourceError(l.loc, "track without keys");
            tracks.push_back(std::move(t));
            // Continues after the track's "end", whose keys have been read here.
            i = e;
        } else {
            throw SourceError(l.loc, "unknown clip statement \"" + kw + "\"");
        }
    }
    // A declared length is a limit as well as a length: using fewer frames pads the clip up to it,
    // using more is an error.
    if (frames && lastFrame > frames)
        throw SourceError(src.loc, "clip " + clipName + " declares " + std::to_string(frames) +
                                       " frames but uses frame " + std::to_string(lastFrame));
    const int n = lastFrame;

    // Sets one property on a placement. Names common to all kinds come first, then those of one
    // kind. For a text, whatever is left is tried as a style option, so w=, h= and color= mean
    // different fields for rects and texts. flipx forces a negative scale instead of negating it,
    // so repeating it at later keys does not flip back.
    auto applyProp = [&](rt::Placement& p, const std::string& k, const std::string& v, const Loc& loc) {
        auto num = [&]() { return toNum(v, loc, k); };
        if (k == "x")
            p.x = num();
        else if (k == "y")
            p.y = num();
        else if (k == "sx")
            p.scaleX = num();
        else if (k == "sy")
            p.scaleY = num();
        else if (k == "scale")
            p.scaleX = p.scaleY = num();
        else if (k == "flipx")
            p.scaleX = -std::fabs(p.scaleX);
        else if (k == "alpha")
            p.alpha = num();
        else if (k == "visible")
            p.visible = v.empty() || v == "1";
        else if (k == "hidden")
            p.visible = false;
        else if (k == "frame") {
            p.frame = toInt(v, loc, k);
            if (p.frame < 0) throw SourceError(loc, "frame must be 0 (play) or a frame number");
        } else if (k == "mouse")
            p.mouseEnabled = v.empty() || v == "1";
        else if (k == "tint") {
            std::stringstream ss(v);
            std::string part;
            // Starts at full strength, so leaving out the fourth value keeps alpha at 1:
            // "tint=1,0.5,0.5" gives 1, 0.5, 0.5, 1.
            float c[4] = {1, 1, 1, 1};
            int j = 0;
            while (std::getline(ss, part, ',')) {
                if (j == 4) throw SourceError(loc, "tint=R,G,B[,A]");
                c[j++] = static_cast<float>(toNum(part, loc, "tint"));
            }
            if (j < 3) throw SourceError(loc, "tint=R,G,B[,A]");
            std::copy(c, c + 4, p.color);
        } else if (k == "sym") {
            if (p.kind != K::Symbol) throw SourceError(loc, "sym= is for symbol tracks");
            p.symbol = v;
        } else if (k == "text") {
            if (p.kind != K::Text) throw SourceError(loc, "text= is for text tracks");
            p.text = v;
        } else if (k == "style") {
            if (p.kind != K::Text) throw SourceError(loc, "style= is for text tracks");
            // Replaces the whole text style, including fields set earlier by single options.
            p.style = style(v, loc);
        } else if (p.kind == K::Rect && (k == "w" || k == "h" || k == "color")) {
            if (k == "w")
                p.w = num();
            else if (k == "h")
                p.h = num();
            else
                p.argb = toColor(v, loc);
        } else if (p.kind == K::Text) {
            applyStyleOpt(p.style, k, v, loc);
        } else {
            throw SourceError(loc, "unknown property \"" + k + "\"");
        }
    };

    rt::ClipDef def;
    def.frames.resize(static_cast<size_t>(n));
    // Ids are unique within the clip and start at 1, as 0 marks a track that is not showing.
    int nextId = 1;
    // Placements are appended track by track, so within a frame they follow the order of the
    // statements in the source.
    for (auto& t : tracks) {
        // The state at each key.
        std::vector<rt::Placement> states;
        rt::Placement cur = t.base;
        for (auto& k : t.keys) {
            // Each key starts from the state of the one before, so a key lists only what changes.
            rt::Placement s = cur;
            // "style" first, so that size= or color= next to it refine it.
            for (auto& [pk, pv] : k.props)
                if (pk == "style") applyProp(s, pk, pv, k.loc);
            for (auto& [pk, pv] : k.props)
                if (pk != "style") applyProp(s, pk, pv, k.loc);
            // names_ holds pictures and clips alike and was filled by parse(), so a clip can place
            // one that is built later.
            if (s.kind == K::Symbol && !names_.count(s.symbol)) throw SourceError(k.loc, "unknown symbol " + s.symbol);
            if (s.kind == K::Symbol && privateNames_.count(s.symbol))
                throw SourceError(k.loc, s.symbol + " is private (only for stamping)");
            // Only the first key is held to this, since later keys inherit its size.
            if (s.kind == K::Rect && k.ease < 0 && !k.gone && (s.w <= 0 || s.h <= 0) && &k == &t.keys.front())
                throw SourceError(k.loc, "a rect needs w= and h=");
            states.push_back(s);
            cur = s;
        }
        int id = 0;
        std::string idSymbol;
        // Before its first key a track places nothing. From there on it looks up, for each frame,
        // the last key at or before that frame.
        for (int f = t.keys.front().frame; f <= n; ++f) {
            size_t i = 0;
            while (i + 1 < t.keys.size() && t.keys[i + 1].frame <= f) ++i;
            if (t.keys[i].gone) {
                // Dropping the id means a later key that brings the placement back gets a new one
                // and counts as a new appearance.
                id = 0;
                continue;
            }
            rt::Placement p = states[i];
            // The easing belongs to the key being approached, so the next key decides. A key's own
            // frame uses its exact state. A next key that is gone is not tweened into; the
            // placement holds until it disappears.
            if (i + 1 < t.keys.size() && t.keys[i + 1].ease >= 0 && !t.keys[i + 1].gone && f > t.keys[i].frame) {
                const rt::Placement& b = states[i + 1];
                // With x=0 at frame 1 and x=8 ~in at frame 5, frame 3 has progress 2 / 4 = 0.5,
                // eased to 0.25, so x is 2. Only numeric fields are mixed; text, style and symbol
                // keep the earlier key's value until the next key's frame.
                double u = ease(t.keys[i + 1].ease,
                                double(f - t.keys[i].frame) / double(t.keys[i + 1].frame - t.keys[i].frame));
                auto mix = [u](double a, double c) { return a + (c - a) * u; };
                p.x = mix(p.x, b.x);
                p.y = mix(p.y, b.y);
                p.scaleX = mix(p.scaleX, b.scaleX);
                p.scaleY = mix(p.scaleY, b.scaleY);
                p.alpha = mix(p.alpha, b.alpha);
                for (int c = 0; c < 4; ++c) p.color[c] = static_cast<float>(mix(p.color[c], b.color[c]));
                p.w = mix(p.w, b.w);
                p.h = mix(p.h, b.h);
            }
            // The id stays the same while the placement goes on showing and changes with its
            // symbol, so the frames tell a moved placement from a replaced one.
            if (!id || (p.kind == K::Symbol && p.symbol != idSymbol)) id = nextId++, idSymbol = p.symbol;
            p.id = id;
            def.frames[static_cast<size_t>(f - 1)].placements.push_back(std::move(p));
        }
    }
    // Filled before the actions are read, so a goto may name any label of the clip, also one
    // further on.
    std::map<std::string, int> labelFrames;
    for (auto& [f, l] : labels) {
        if (labelFrames.count(l.second)) throw SourceError(l.first, "label " + l.second + " used twice");
        labelFrames[l.second] = f;
        def.frames[static_cast<size_t>(f - 1)].label = l.second;
    }
    for (auto& [f, list] : actions) {
        for (auto& [loc, words] : list) {
            // Each word is one action, kept in the order written, after those of earlier "on"
            // lines for the same frame.
            for (auto& word : words) {
                auto [k, v] = keyVal(word);
                rt::FrameAction a;
                using A = rt::FrameAction::Kind;
                auto target = [&, &v = v, &loc = loc]() {  // clang 14 cannot capture structured bindings itself
                    // A label is tried first and a frame number second, so a label spelled like a
                    // number wins. The result counts from 1 in both cases.
                    auto it = labelFrames.find(v);
                    int t = it != labelFrames.end() ? it->second : parseFrame(v, loc);
                    if (t > n)
                        throw SourceError(loc,
                                          "goto frame " + v + " beyond the clip's " + std::to_string(n) + " frames");
                    return t;
                };
                if (k == "stop")
                    a.kind = A::Stop;
                else if (k == "play")
                    a.kind = A::Play;
                else if (k == "hide")
                    a.kind = A::Hide;
                else if (k == "show")
                    a.kind = A::Show;
                else if (k == "remove")
                    a.kind = A::Remove;
                else if (k == "goto")
                    a.kind = A::GotoPlay, a.value = target();
                else if (k == "gotostop")
                    a.kind = A::GotoStop, a.value = target();
                else if (k == "x")
                    a.kind = A::SetX, a.value = toNum(v, loc, "x");
                else if (k == "y")
                    a.kind = A::SetY, a.value = toNum(v, loc, "y");
                else
                    throw SourceError(
                        loc, "unknown frame action \"" + k + "\" (stop play hide show remove goto= gotostop= x= y=)");
                def.frames[static_cast<size_t>(f - 1)].actions.push_back(a);
            }
        }
    }
    return def;
}

// Refuses clips that contain themselves, directly or through others, as they would nest without
// end. It is a depth-first walk over the symbol placements; pictures contain nothing and are not
// followed.
void Compiler::checkCycles(const rt::Library& lib) {
    std::map<std::string, int> state;  // 1 visiting, 2 done
    std::function<void(const std::string&)> visit = [&](const std::string& name) {
        int& s = state[name];
        if (s == 2) return;
        // Meeting a clip that is still being visited means the current path has come back to it.
        // Reaching a finished clip again is fine: two clips may share a third.
        if (s == 1) throw SourceError(clipSrc_[name].loc, "clip " + name + " contains itself");
        s = 1;
        for (auto& fr : lib.clip(name).frames)
            for (auto& p : fr.placements)
                if (p.kind == rt::Placement::Kind::Symbol && lib.hasClip(p.symbol)) visit(p.symbol);
        state[name] = 2;
    };
    for (auto& [name, c] : lib.clips()) visit(name);
}

// Runs the whole build. Pictures are rendered and packed before the clips, because buildClip()
// needs to know the private names, and the cycle check comes last, because it looks clips up in
// the library.
void Compiler::compile(rt::Library& out) {
    parse(pre_->expandAll());
    // Palettes and styles are all resolved here, used or not, so that a mistake in an unused one
    // is reported as well.
    for (auto& [name, p] : palettes_) palette(name, p.loc);
    for (auto& [name, s] : styles_) style(name, s.loc);
    for (auto& [name, src] : pictureSrc_) {
        Image img = render(name, resolvePicture(name, src.loc));
        // Private pictures are still rendered above, which checks them, but they get no atlas
        // space and no library entry.
        if (std::find(src.opts.begin(), src.opts.end(), "private") != src.opts.end()) {
            privateNames_.insert(name);
            continue;
        }
        images_[name] = std::move(img);
    }

    // Pack into pages: tallest first, shelves left to right, 1 pixel apart.
    std::vector<std::string> order;
    for (auto& [name, img] : images_) {
        // Two pixels are reserved for the empty border on both sides, so a picture that passes
        // fits on a fresh page.
        if (img.w + 2 > pageSize || img.h + 2 > pageSize)
            throw SourceError(pictureSrc_[name].loc, "picture " + name + " is larger than an atlas page (" +
                                                         std::to_string(pageSize - 2) + " pixels)");
        order.push_back(name);
    }
    // Similar heights end up side by side, which wastes little space on a shelf. The stable sort
    // keeps equal heights in their previous order.
    std::stable_sort(order.begin(), order.end(),
                     [&](const std::string& a, const std::string& b) { return images_[a].h > images_[b].h; });
    struct Page {
        std::vector<uint32_t> px;
        int usedH = 0;
    };
    std::vector<Page> pages;
    struct Slot {
        int page, x, y;
    };
    std::map<std::string, Slot> slots;
    std::map<size_t, std::vector<std::string>> byHash;  // identical pictures share pixels
    // The next free column, the top and the height of the shelf being filled. They apply to the
    // last page only; earlier pages are not returned to.
    int shelfX = 0, shelfY = 0, shelfH = 0;
    for (auto& name : order) {
        const Image& img = images_[name];
        // The hash only narrows the search, and the comparison below decides, so a collision
        // cannot merge different pictures. Scale and origin are not compared, as each name keeps
        // its own in its PictureDef.
        size_t hsh = std::hash<std::string_view>{}(
                         std::string_view(reinterpret_cast<const char*>(img.argb.data()), img.argb.size() * 4)) ^
                     (size_t(img.w) << 20);
        bool shared = false;
        for (auto& other : byHash[hsh]) {
            const Image& o = images_[other];
            if (o.w == img.w && o.h == img.h && o.argb == img.argb) {
                slots[name] = slots[other];
                shared = true;
                break;
            }
        }
        if (shared) continue;
        byHash[hsh].push_back(name);
        if (pages.empty()) pages.push_back({std::vector<uint32_t>(size_t(pageSize) * pageSize, 0), 0});
        // On a page 64 wide, pictures 30 wide and 10 high go to x = 1 and 32; the third would need
        // 62 + 31 = 93 columns, so it opens a shelf at 0 + 11 + 1 = 12. The height is tested only
        // afterwards, against the new shelf.
        if (shelfX + img.w + 1 > pageSize) shelfY += shelfH + 1, shelfX = 0, shelfH = 0;
        if (shelfY + img.h + 1 > pageSize) {
            pages.push_back({std::vector<uint32_t>(size_t(pageSize) * pageSize, 0), 0});
            shelfX = shelfY = shelfH = 0;
        }
        // Taken after a page may have been added, since growing the vector would leave an earlier
        // reference dangling.
        Page& pg = pages.back();
        int x = shelfX + 1, y = shelfY + 1;
        for (int yy = 0; yy < img.h; ++yy)
            std::copy(img.argb.begin() + long(yy) * img.w, img.argb.begin() + long(yy + 1) * img.w,
                      pg.px.begin() + long(y + yy) * pageSize + x);
        slots[name] = {int(pages.size()) - 1, x, y};
        shelfX += img.w + 1;
        shelfH = std::max(shelfH, img.h + 1);
        pg.usedH = std::max(pg.usedH, y + img.h + 1);
    }
    std::vector<std::shared_ptr<rt::PixelBuffer>> bufs;
    for (auto& pg : pages) {
        // Cuts off the unused rows at the bottom. The width stays, so the positions in the slots
        // remain valid.
        pg.px.resize(size_t(pageSize) * pg.usedH);
        bufs.push_back(std::make_shared<rt::PixelBuffer>(pageSize, pg.usedH, std::move(pg.px)));
    }
    // Each name gets its own entry, also when its pixels are shared; pictures on one page hold the
    // same buffer through the shared pointer.
    for (auto& [name, img] : images_) {
        const Slot& s = slots[name];
        rt::PictureDef d;
        d.page = bufs[size_t(s.page)];
        d.x = s.x, d.y = s.y, d.w = img.w, d.h = img.h;
        d.scale = img.scale;
        d.originX = img.originX, d.originY = img.originY;
        out.addPicture(name, d);
    }
    for (auto& [name, src] : clipSrc_) out.addClip(name, buildClip(name, src));
    checkCycles(out);
}

}  // namespace assetc

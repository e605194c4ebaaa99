#pragma once
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "runtime/library/Library.h"
#include "tools/assetc/Preprocessor.h"

namespace assetc {

// A picture as the compiler draws it: one palette character per pixel
// (0 = transparent), so that palette swaps and recolours stay cheap.
struct Canvas {
    int w = 0, h = 0;
    std::vector<char> px;
    Canvas() = default;
    Canvas(int w_, int h_) : w(w_), h(h_), px(static_cast<size_t>(w_) * h_, 0) {}
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
    char at(int x, int y) const { return inside(x, y) ? px[static_cast<size_t>(y) * w + x] : 0; }
    void set(int x, int y, char c) {
        if (inside(x, y)) px[static_cast<size_t>(y) * w + x] = c;
    }
};

// A drawn picture before packing: pixels and placement data.
struct Image {
    int w = 0, h = 0;
    std::vector<uint32_t> argb;
    double scale = 1, originX = 0, originY = 0;
};

// Compiles the text sources of the library (see assets/README.md) into an
// rt::Library: pictures packed into atlas pages, clips expanded frame by frame.
class Compiler {
public:
    // Adds one source file's text; `name` is how errors refer to it.
    void addSource(const std::string& name, const std::string& text);
    // Adds every *.art file below `dir` (sorted, so builds are reproducible).
    void addDirectory(const std::string& dir);
    // Compiles everything added. Throws SourceError on malformed input.
    void compile(rt::Library& out);

    // After compile(): the drawn pictures by name, unpacked (for the PNG export).
    const std::map<std::string, Image>& images() const { return images_; }
    int pageSize = 1024;

private:
    struct Palette {
        Loc loc;
        std::string base;
        std::vector<std::pair<char, uint32_t>> entries;
        bool resolved = false, resolving = false;
        uint32_t color[256] = {};
        bool defined[256] = {};
    };
    struct PictureSrc {
        Loc loc;
        std::string base;
        bool copy = false;              // "picture A = B ..." (no body)
        std::vector<std::string> opts;  // header words after the name / base
        std::vector<Line> body;
        std::map<std::string, std::string> defaults;  // the file's "defaults"
    };
    struct Resolved {
        Canvas canvas;
        std::string palette;
        double scale = 1;
        std::string origin = "0,0";
        Loc loc;
    };
    struct StyleSrc {
        Loc loc;
        std::string base;
        std::vector<std::string> opts;
        bool resolved = false, resolving = false;
        rt::TextStyle style;
    };
    struct ClipSrc {
        Loc loc;
        std::vector<std::string> header;
        std::vector<Line> body;
    };

    void parse(const std::vector<Line>& lines);
    size_t blockEnd(const std::vector<Line>& lines, size_t from) const;
    Palette& palette(const std::string& name, const Loc& loc);
    Resolved& resolvePicture(const std::string& name, const Loc& loc);
    void drawOp(Resolved& r, const Line& l, const std::vector<std::string>& w, int& gridX, int& gridY, int& gridRow);
    void applyCopyOpts(Resolved& r, const std::vector<std::string>& opts, const Loc& loc, bool header);
    Image render(const std::string& name, Resolved& r);
    const rt::TextStyle& style(const std::string& name, const Loc& loc);
    void applyStyleOpt(rt::TextStyle& s, const std::string& key, const std::string& val, const Loc& loc);
    rt::ClipDef buildClip(const std::string& name, const ClipSrc& src);
    void checkCycles(const rt::Library& lib);

    std::unique_ptr<Preprocessor> pre_ = std::make_unique<Preprocessor>();
    std::map<std::string, Palette> palettes_;
    std::map<std::string, PictureSrc> pictureSrc_;
    std::map<std::string, Resolved> resolved_;
    std::map<std::string, bool> resolving_;
    std::map<std::string, StyleSrc> styles_;
    std::map<std::string, ClipSrc> clipSrc_;
    std::map<std::string, Loc> names_;  // every symbol name, for duplicates
    std::map<std::string, Image> images_;
    std::set<std::string> privateNames_;
};

}  // namespace assetc

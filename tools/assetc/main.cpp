// assetc: compiles the library sources (assets/art/**/*.art) into the built
// library, and renders symbols to PNG for looking at the art.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <regex>
#include <string>
#include <vector>

#include "runtime/library/LibraryFile.h"
#include "tools/assetc/Compiler.h"
#include "tools/assetc/Png.h"
#include "tools/assetc/Preview.h"

namespace fs = std::filesystem;

namespace {

// The built-in help. It goes to stderr with exit status 2 when an option is unknown or lacks its
// value or when there is nothing to compile or load, and to stdout with status 0 for --help.
const char* kUsage =
    "usage: assetc [--src DIR]... [--lib DIR] [--out DIR] [actions]\n"
    "  --src DIR          compile every *.art file below DIR (repeatable)\n"
    "  --lib DIR          load an already built library instead\n"
    "  --out DIR          write DIR/library.bin\n"
    "actions (after compiling or loading):\n"
    "  --list             print every symbol name with its kind\n"
    "  --dump NAME        print a clip frame by frame\n"
    "  --render NAME --png FILE [--frame N] [--zoom Z] [--box X,Y,W,H] [--bg #rrggbb[aa]]\n"
    "                     draw a picture or clip (stage units, Z pixels per unit)\n"
    "  --frames A,B,...  with --render: several frames side by side\n"
    "  --hide N1,N2       with --render: do not draw instances of these names\n"
    "  --sheet FILE [--match REGEX] [--cell N] [--frame N]\n"
    "                     contact sheet of the matching symbols\n"
    "  --export NAME --png FILE [--size N]\n"
    "                     a picture's own pixels, enlarged by whole steps to about N pixels\n";

// Turns the command line's rrggbb[aa] order into the alpha-first 0xAARRGGBB pixels used throughout
// this tool. Six digits get an opaque alpha appended, then the low byte moves to the top: #102030
// becomes 0x102030ff and returns as 0xFF102030.
uint32_t parseBg(const std::string& s) {
    std::string h = s.substr(s[0] == '#' ? 1 : 0);
    if (h.size() == 6) h += "ff";
    uint32_t v = static_cast<uint32_t>(std::stoul(h, nullptr, 16));
    return (v >> 8) | ((v & 0xFF) << 24);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> srcs;
    std::string lib, out, render, png, dump, sheet, match = ".*", exportName;
    int frame = 1, cell = 160, exportSize = 256;
    double zoom = 1;
    bool list = false, haveBox = false;
    std::vector<std::string> hide;
    std::vector<int> frameList;
    assetc::Preview::Box box;
    // Zero is fully transparent, and the contact sheet also reads it as "no background given".
    uint32_t bg = 0;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Captures i by reference, so taking a value also steps the argument loop past it. Each
        // call consumes one more argument.
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::cerr << "assetc: " << a << " needs a value\n" << kUsage;
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--src")
            srcs.push_back(next());
        else if (a == "--lib")
            lib = next();
        else if (a == "--out")
            out = next();
        else if (a == "--list")
            list = true;
        else if (a == "--dump")
            dump = next();
        else if (a == "--render")
            render = next();
        else if (a == "--png")
            png = next();
        else if (a == "--frame")
            frame = std::stoi(next());
        else if (a == "--frames") {
            std::string v = next();
            size_t b = 0;
            // The bound includes v.size() so that the last piece, which has no comma after it, is
            // still taken. For "1,5,9" b runs 0, 2, 4 and then 6, which ends the loop.
            while (b <= v.size()) {
                size_t e = v.find(',', b);
                if (e == std::string::npos) e = v.size();
                frameList.push_back(std::stoi(v.substr(b, e - b)));
                b = e + 1;
            }
        } else if (a == "--zoom")
            zoom = std::stod(next());
        else if (a == "--bg")
            bg = parseBg(next());
        else if (a == "--sheet")
            sheet = next();
        else if (a == "--match")
            match = next();
        else if (a == "--cell")
            cell = std::stoi(next());
        else if (a == "--export")
            exportName = next();
        else if (a == "--size")
            exportSize = std::stoi(next());
        else if (a == "--hide") {
            std::string v = next();
            size_t b = 0;
            // Splits like --frames, but an empty piece is kept as an empty name: "a," gives "a"
            // and "".
            while (b <= v.size()) {
                size_t e = v.find(',', b);
                if (e == std::string::npos) e = v.size();
                hide.push_back(v.substr(b, e - b));
                b = e + 1;
            }
        } else if (a == "--box") {
            std::string v = next();
            // All four numbers must parse. Only then is haveBox set, which makes this box replace
            // the measured bounds in --render.
            if (std::sscanf(v.c_str(), "%lf,%lf,%lf,%lf", &box.x, &box.y, &box.w, &box.h) != 4) {
                std::cerr << "assetc: --box X,Y,W,H\n";
                return 2;
            }
            haveBox = true;
        } else if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        } else {
            std::cerr << "assetc: unknown argument " << a << "\n" << kUsage;
            return 2;
        }
    }
    // Filled once, either from sources or from a built library, and then read by every action
    // below. When both --src and --lib are given, the sources win and --lib is not opened.
    rt::Library library;
    assetc::Compiler compiler;
    try {
        if (!srcs.empty()) {
            // Every directory is handed to the one compiler before the single compile call, so
            // repeated --src options build one library together.
            for (auto& s : srcs) compiler.addDirectory(s);
            compiler.compile(library);
        } else if (!lib.empty()) {
            library.load(lib);
        } else {
            std::cerr << kUsage;
            return 2;
        }
        // Written before any action runs, so a later failure, such as an unknown symbol in
        // --render, still leaves the new library on disk.
        if (!out.empty()) {
            fs::create_directories(out);
            rt::writeLibraryFile((fs::path(out) / rt::kLibraryFileName).string(), library);
        }
    } catch (const std::exception& e) {
        std::cerr << "error: " << e.what() << "\n";
        return 1;
    }

    // The actions are independent and may be combined in one run. They go in the fixed order
    // below, whatever their order on the command line, and the first exception skips the rest.
    try {
        if (list) {
            for (auto& [n, p] : library.pictures())
                std::cout << "picture " << n << " " << p.w << "x" << p.h << " scale " << p.scale << "\n";
            for (auto& [n, c] : library.clips()) std::cout << "clip " << n << " " << c.frames.size() << " frames\n";
        }
        if (!dump.empty()) {
            const rt::ClipDef& c = library.clip(dump);
            for (size_t f = 0; f < c.frames.size(); ++f) {
                // Frames are stored from 0 but printed from 1, the numbering that --frame uses
                // too.
                const auto& fr = c.frames[f];
                std::cout << "frame " << f + 1 << (fr.label.empty() ? "" : " label " + fr.label);
                for (auto& a : fr.actions) std::cout << " action" << int(a.kind) << "(" << a.value << ")";
                std::cout << "\n";
                for (auto& p : fr.placements) {
                    // Name, hidden state and frame are printed only when they differ from empty,
                    // visible and 0, which keeps ordinary placements short.
                    std::cout << "  #" << p.id << " "
                              << (p.kind == rt::Placement::Kind::Symbol ? p.symbol
                                  : p.kind == rt::Placement::Kind::Text ? "text"
                                                                        : "rect")
                              << (p.name.empty() ? "" : " as " + p.name) << " x=" << p.x << " y=" << p.y
                              << " sx=" << p.scaleX << " sy=" << p.scaleY << " alpha=" << p.alpha
                              << (p.visible ? "" : " hidden") << (p.frame ? " frame=" + std::to_string(p.frame) : "");
                    if (p.kind == rt::Placement::Kind::Text) std::cout << " \"" << p.text << "\"";
                    std::cout << "\n";
                }
            }
        }
        assetc::Preview preview(library);
        // The same preview draws --render and the sheet's cells, so the hidden names hold for
        // both.
        preview.hidden = hide;
        if (!render.empty()) {
            if (png.empty()) throw std::runtime_error("--render needs --png FILE");
            if (!library.has(render)) throw rt::MissingSymbol(render);
            // --frame counts only when --frames gave no list. From here on there is at least one
            // entry, which the frameList[0] below relies on.
            if (frameList.empty()) frameList.push_back(frame);
            // several frames side by side, each in the same box
            assetc::Preview::Box b = haveBox ? box : preview.bounds(render, frameList[0]);
            // Catches an empty first frame as well as a --box without a positive width and height,
            // before any pixels are sized from it.
            if (b.w <= 0 || b.h <= 0)
                throw std::runtime_error(render + " draws nothing on frame " + std::to_string(frameList[0]));
            int w = 0, h = 0;
            std::vector<std::vector<uint32_t>> parts;
            // Each call overwrites w and h. All parts share one box and zoom, so the last pair
            // stands for every part in the layout below.
            for (int f : frameList) parts.push_back(preview.render(render, f, b, zoom, bg, w, h));
            int gap = parts.size() > 1 ? 4 : 0;
            // Gaps lie only between parts, so the last one is taken off again: three parts 100
            // wide give 3 * 104 - 4 = 308. A single part has gap 0 and keeps its own width.
            int W = int(parts.size()) * (w + gap) - gap;
            // Opaque magenta, which stays visible only in the gaps because the parts cover
            // everything else.
            std::vector<uint32_t> px(size_t(W) * h, 0xFFFF00FFu);
            for (size_t i = 0; i < parts.size(); ++i)
                for (int y = 0; y < h; ++y)
                    std::copy(parts[i].begin() + long(y) * w, parts[i].begin() + long(y + 1) * w,
                              px.begin() + long(y) * W + long(i) * (w + gap));
            w = W;
            assetc::writePng(png, w, h, px);
            std::cout << png << ": " << w << "x" << h << " (box " << b.x << "," << b.y << "," << b.w << "," << b.h
                      << ")\n";
        }
        if (!sheet.empty()) {
            // The expression must match the whole name: "btn" does not select "btn_ok", but
            // "btn.*" does.
            std::regex re(match);
            std::vector<std::string> names;
            for (auto& [n, p] : library.pictures())
                if (std::regex_match(n, re)) names.push_back(n);
            for (auto& [n, c] : library.clips())
                if (std::regex_match(n, re)) names.push_back(n);
            if (names.empty()) throw std::runtime_error("no symbol matches " + match);
            // As many columns as fit in 1600 pixels, but no more than there are names and at least
            // one for very large cells. With cells of 160 and 23 names that is 10 columns, and
            // rounding up gives 3 rows.
            int cols = std::max(1, std::min<int>(static_cast<int>(names.size()), 1600 / cell));
            int rows = (static_cast<int>(names.size()) + cols - 1) / cols;
            int labelH = 18;
            int W = cols * cell, H = rows * (cell + labelH);
            std::vector<uint32_t> all(static_cast<size_t>(W) * H, bg ? bg : 0xFF303040u);
            // A copy, so that the temporary label clip never enters the library that the preview
            // and --export read.
            rt::Library labels = library;  // a label clip per cell
            for (size_t i = 0; i < names.size(); ++i) {
                // Top left corner of the cell, filled row by row. With 10 columns of 160, index 13
                // lands at cx 480, cy 178, since each row is the cell plus its label strip.
                int cx = static_cast<int>(i) % cols * cell, cy = static_cast<int>(i) / cols * (cell + labelH);
                // A checkerboard of 8-pixel squares, drawn first so that transparent parts of the
                // art can be told from dark ones.
                for (int y = 0; y < cell; ++y)
                    for (int x = 0; x < cell; ++x)
                        if (((x / 8) + (y / 8)) & 1) all[size_t(cy + y) * W + cx + x] = 0xFF3C3C4Cu;
                assetc::Preview::Box b = preview.bounds(names[i], frame);
                // A symbol that draws nothing on this frame keeps its bare checkerboard and still
                // gets its label.
                if (b.w > 0 && b.h > 0) {
                    // The largest scale that fits with 8 pixels to spare. Enlargements are cut to
                    // whole steps so pixels stay even, while reductions stay fractional: in a cell
                    // of 160, art 40x30 gives 3.8 and is drawn at 3, and art 304 wide is drawn at
                    // 0.5.
                    double z = std::min((cell - 8) / b.w, (cell - 8) / b.h);
                    if (z >= 1) z = std::floor(z);
                    int w, h;
                    // Rendered on a transparent background, so the loop below can blend it over
                    // the checkerboard.
                    auto px = preview.render(names[i], frame, b, z, 0, w, h);
                    int ox = cx + (cell - w) / 2, oy = cy + (cell - h) / 2;
                    for (int y = 0; y < h; ++y)
                        for (int x = 0; x < w; ++x) {
                            uint32_t s = px[size_t(y) * w + x];
                            uint32_t a = s >> 24;
                            if (!a) continue;
                            uint32_t& d = all[size_t(oy + y) * W + ox + x];
                            // Blends one colour channel by the source alpha and puts it back at
                            // its shift. Source 200 over 60 at alpha 128 gives (200 * 128 + 60 *
                            // 127) / 255 = 130.
                            auto mix = [&](int sh) {
                                return ((((s >> sh) & 255) * a + ((d >> sh) & 255) * (255 - a)) / 255) << sh;
                            };
                            d = 0xFF000000u | mix(16) | mix(8) | mix(0);
                        }
                }
                // The label is drawn by the same renderer as the art, as a one-frame clip holding
                // a single centred text as wide as the cell.
                rt::ClipDef lc;
                lc.frames.resize(1);
                rt::Placement t;
                t.kind = rt::Placement::Kind::Text;
                t.text = names[i];
                t.style.size = 12;
                t.style.width = cell;
                t.style.height = labelH;
                t.style.align = rt::TextAlign::Center;
                lc.frames[0].placements.push_back(t);
                labels.addClip("__label", lc);
                assetc::Preview lp(labels);
                int w, h;
                auto px = lp.render("__label", 1, {0, 0, double(cell), double(labelH)}, 1, 0xFF202028u, w, h);
                // The label has an opaque background, so it is copied without blending into the
                // strip just below the cell.
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) all[size_t(cy + cell + y) * W + cx + x] = px[size_t(y) * w + x];
            }
            assetc::writePng(sheet, W, H, all);
            std::cout << sheet << ": " << names.size() << " symbols\n";
        }
        if (!exportName.empty()) {
            if (png.empty()) throw std::runtime_error("--export needs --png FILE");
            const rt::PictureDef& p = library.picture(exportName);
            // Whole-step enlargement, centred on an exactly N x N square.
            int k = std::max(1, exportSize / std::max(p.w, p.h));
            // A picture larger than the requested size is never shrunk: k stays 1 and the canvas
            // grows to hold it. For 100x60 at size 256, k is 2, the canvas is 256x256 and the
            // offsets are 28 and 68.
            int W = std::max(exportSize, p.w * k), H = std::max(exportSize, p.h * k);
            int ox = (W - p.w * k) / 2, oy = (H - p.h * k) / 2;
            std::vector<uint32_t> px(static_cast<size_t>(W) * H, 0);
            // Dividing by k repeats each source pixel as a k by k block with no smoothing. p.x and
            // p.y shift the lookup to where the picture sits on its page, and the margin stays
            // transparent.
            for (int y = 0; y < p.h * k; ++y)
                for (int x = 0; x < p.w * k; ++x)
                    px[size_t(y + oy) * W + x + ox] = p.page->pixel(p.x + x / k, p.y + y / k);
            assetc::writePng(png, W, H, px);
        }
    } catch (const std::exception& e) {
        std::cerr << "error: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

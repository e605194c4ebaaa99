/*
 * Converts a Library to and from one binary file laid out as header, strings, pages, pictures,
 * styles and clips. Names and texts are stored once in the string table and styles once in theirs,
 * and the other sections refer to them by index. The writer builds sections in memory because
 * later ones still add to tables that stand earlier in the file. The reader goes through the bytes
 * once, in order, checking lengths and indexes as it goes. Both functions must therefore list the
 * same fields in the same order and width.
 */
#include "runtime/library/LibraryFile.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <stdexcept>
#include <vector>

#include "runtime/library/Library.h"

namespace rt {
namespace {

constexpr char kMagic[8] = {'U', 'R', 'N', 'O', 'L', 'I', 'B', '1'};
// Raise this whenever the layout or the meaning of a stored value changes: the reader accepts this
// exact number only, and fields carry no tags by which it could notice a difference.
constexpr uint32_t kVersion = 2;
// Stands for "no string" or "no style" where an index is expected, since 0 is a valid index.
constexpr uint32_t kNone = 0xFFFFFFFFu;

// Appends values as their raw bytes in the machine's own byte order, with no padding between
// fields. T must be trivially copyable.
class Writer {
public:
    std::vector<char> buf;
    template <class T>
    void put(T v) {
        const char* p = reinterpret_cast<const char*>(&v);
        buf.insert(buf.end(), p, p + sizeof v);
    }
    void u8(uint8_t v) { put(v); }
    void u32(uint32_t v) { put(v); }
    void i32(int32_t v) { put(v); }
    void f64(double v) { put(v); }
    void f32(float v) { put(v); }
    void bytes(const void* p, size_t n) {
        const char* c = static_cast<const char*>(p);
        buf.insert(buf.end(), c, c + n);
    }
};

// A cursor over the loaded bytes. It keeps a reference to the buffer, which must outlive it, and
// p_ never passes the end of that buffer.
class Reader {
public:
    Reader(const std::vector<char>& b, const std::string& path) : b_(b), path_(path) {}
    template <class T>
    T get() {
        need(sizeof(T));
        T v;
        // Fields follow one another without alignment, since single bytes are mixed in, so the
        // value is copied out rather than read through a cast pointer.
        std::memcpy(&v, b_.data() + p_, sizeof v);
        p_ += sizeof v;
        return v;
    }
    uint8_t u8() { return get<uint8_t>(); }
    uint32_t u32() { return get<uint32_t>(); }
    int32_t i32() { return get<int32_t>(); }
    double f64() { return get<double>(); }
    float f32() { return get<float>(); }
    // Returns a pointer into the buffer, not a copy.
    const char* take(size_t n) {
        need(n);
        const char* p = b_.data() + p_;
        p_ += n;
        return p;
    }
    // Reads an element count and rejects one that the remaining bytes cannot hold, before the
    // caller allocates for it. minBytesEach is a lower bound on one element's stored size: with
    // 100 bytes left and 48 each, 2 passes and 3 fails.
    uint32_t count(size_t minBytesEach) {
        uint32_t n = u32();
        if (minBytesEach && n > (b_.size() - p_) / minBytesEach) fail();
        return n;
    }
    [[noreturn]] void fail() { throw std::runtime_error(path_ + ": the library file is damaged or cut short"); }

private:
    void need(size_t n) {
        // Subtracting keeps a huge n from wrapping around, as p_ + n could.
        if (b_.size() - p_ < n) fail();
    }
    const std::vector<char>& b_;
    std::string path_;
    size_t p_ = 0;
};

}  // namespace

void writeLibraryFile(const std::string& path, const Library& lib) {
    Writer w;
    std::vector<std::string> strings;
    std::map<std::string, uint32_t> stringIds;
    // Returns the string's index, adding it on first use. Everything that goes through here must
    // do so before the table is written out.
    auto str = [&](const std::string& s) {
        auto it = stringIds.find(s);
        if (it != stringIds.end()) return it->second;
        uint32_t id = static_cast<uint32_t>(strings.size());
        strings.push_back(s);
        stringIds[s] = id;
        return id;
    };
    std::vector<const PixelBuffer*> pages;
    std::map<const PixelBuffer*, uint32_t> pageIds;
    // Pictures may share a page, so pages are told apart by address and numbered on first sight. A
    // picture without a page stops the write before any file is touched.
    for (auto& [name, p] : lib.pictures()) {
        if (!p.page) throw std::runtime_error("picture " + name + " has no page");
        if (!pageIds.count(p.page.get())) {
            pageIds[p.page.get()] = static_cast<uint32_t>(pages.size());
            pages.push_back(p.page.get());
        }
    }
    std::vector<TextStyle> styles;
    auto styleId = [&](const TextStyle& s) {
        for (size_t i = 0; i < styles.size(); ++i)
            if (styles[i] == s) return static_cast<uint32_t>(i);
        styles.push_back(s);
        return static_cast<uint32_t>(styles.size() - 1);
    };

    // Body first (it fills the string table), then header + strings + body.
    Writer body;
    body.u32(static_cast<uint32_t>(pages.size()));
    for (auto* pg : pages) {
        body.u32(static_cast<uint32_t>(pg->width()));
        body.u32(static_cast<uint32_t>(pg->height()));
        // Pixel art is mostly runs of one colour (transparency above all):
        // words of (run flag | count), then one pixel for a run or `count`
        // pixels as they are.
        const uint32_t* px = pg->data();
        size_t n = static_cast<size_t>(pg->width()) * pg->height();
        Writer packed;
        size_t i = 0;
        while (i < n) {
            // A run takes 8 bytes and plain pixels 4 each, so a run pays from 3 pixels on. A A A A
            // B C C C becomes 0x80000004 A, then 1 B, then 0x80000003 C.
            size_t run = 1;
            while (i + run < n && px[i + run] == px[i] && run < 0x7FFFFFFF) ++run;
            if (run >= 3) {
                packed.u32(0x80000000u | static_cast<uint32_t>(run));
                packed.u32(px[i]);
                i += run;
                continue;
            }
            size_t lit = 0;
            while (i + lit < n && lit < 0x7FFFFFFF) {
                // Looks just far enough ahead to see whether a run of 3 starts here, which ends
                // the plain stretch. The test above has ruled that out for the first pixel, so lit
                // is at least 1 and the outer loop advances.
                size_t r = 1;
                while (i + lit + r < n && r < 3 && px[i + lit + r] == px[i + lit]) ++r;
                if (r >= 3) break;
                lit += r;
            }
            packed.u32(static_cast<uint32_t>(lit));
            packed.bytes(px + i, lit * 4);
            i += lit;
        }
        // The packed size comes first so that the reader can bound its unpacking.
        body.u32(static_cast<uint32_t>(packed.buf.size()));
        body.bytes(packed.buf.data(), packed.buf.size());
    }
    body.u32(static_cast<uint32_t>(lib.pictures().size()));
    for (auto& [name, p] : lib.pictures()) {
        body.u32(str(name));
        body.u32(pageIds[p.page.get()]);
        body.i32(p.x), body.i32(p.y), body.i32(p.w), body.i32(p.h);
        body.f64(p.scale), body.f64(p.originX), body.f64(p.originY);
    }
    // Clips get their own buffer because writing placements fills the style table, which has to
    // precede them in the file.
    Writer clips;
    clips.u32(static_cast<uint32_t>(lib.clips().size()));
    for (auto& [name, c] : lib.clips()) {
        clips.u32(str(name));
        clips.u32(static_cast<uint32_t>(c.frames.size()));
        for (auto& f : c.frames) {
            clips.u32(f.label.empty() ? kNone : str(f.label));
            clips.u32(static_cast<uint32_t>(f.actions.size()));
            // Kinds are stored as their enumerator numbers, so reordering an enum changes what
            // existing files mean.
            for (auto& a : f.actions) clips.u8(static_cast<uint8_t>(a.kind)), clips.f64(a.value);
            clips.u32(static_cast<uint32_t>(f.placements.size()));
            for (auto& p : f.placements) {
                clips.u32(static_cast<uint32_t>(p.id));
                clips.u8(static_cast<uint8_t>(p.kind));
                clips.u32(str(p.symbol));
                clips.u32(str(p.name));
                clips.f64(p.x), clips.f64(p.y), clips.f64(p.scaleX), clips.f64(p.scaleY), clips.f64(p.alpha);
                clips.u8(p.visible ? 1 : 0);
                for (float c : p.color) clips.f32(c);
                clips.i32(p.frame);
                // Text and style are kept for text placements only; for other kinds they read back
                // as an empty text and a default style.
                clips.u32(p.kind == Placement::Kind::Text ? str(p.text) : kNone);
                clips.u32(p.kind == Placement::Kind::Text ? styleId(p.style) : kNone);
                clips.u8(p.mouseEnabled ? 1 : 0);
                clips.f64(p.w), clips.f64(p.h);
                clips.u32(p.argb);
            }
        }
    }
    // Fonts must enter the string table before it is written below. The later str(s.font) calls
    // then only find existing indexes.
    for (auto& s : styles) str(s.font);

    w.bytes(kMagic, sizeof kMagic);
    w.u32(kVersion);
    w.u32(static_cast<uint32_t>(strings.size()));
    for (auto& s : strings) w.u32(static_cast<uint32_t>(s.size())), w.bytes(s.data(), s.size());
    w.bytes(body.buf.data(), body.buf.size());
    w.u32(static_cast<uint32_t>(styles.size()));
    for (auto& s : styles) {
        w.u32(str(s.font));
        w.f64(s.size);
        w.u32(s.color);
        w.u8(static_cast<uint8_t>(s.align));
        w.u8(s.multiline ? 1 : 0);
        w.u8(s.wordWrap ? 1 : 0);
        w.f64(s.width), w.f64(s.height), w.f64(s.leading);
        w.i32(s.outline);
        w.u32(s.outlineColor);
    }
    w.bytes(clips.buf.data(), clips.buf.size());

    // The data goes to a temporary name beside the target, and an error thrown before the rename
    // leaves the existing library in place. The inner block closes the stream before the rename.
    std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) throw std::runtime_error(path + ": cannot write");
        out.write(w.buf.data(), static_cast<std::streamsize>(w.buf.size()));
        if (!out) throw std::runtime_error(path + ": cannot write");
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) throw std::runtime_error(path + ": cannot write");
}

// Entries are added to lib as they are read, so a failure part way leaves the earlier ones
// registered.
void readLibraryFile(const std::string& path, Library& lib) {
    std::vector<char> buf;
    {
        // Opening at the end makes tellg return the file's size.
        std::ifstream in(path, std::ios::binary | std::ios::ate);
        if (!in) throw std::runtime_error(path + ": no built library here (run the build, or set URNO_ASSETS)");
        auto size = in.tellg();
        buf.resize(static_cast<size_t>(size));
        in.seekg(0);
        in.read(buf.data(), size);
        if (!in) throw std::runtime_error(path + ": cannot read the library file");
    }
    Reader r(buf, path);
    if (std::memcmp(r.take(sizeof kMagic), kMagic, sizeof kMagic) != 0)
        throw std::runtime_error(path + ": not a library file");
    if (r.u32() != kVersion) throw std::runtime_error(path + ": library file of another version; rebuild the assets");
    std::vector<std::string> strings(r.count(4));
    for (auto& s : strings) {
        uint32_t n = r.u32();
        s.assign(r.take(n), n);
    }
    // The strings vector no longer grows from here on, so the returned references stay valid
    // during the load.
    auto str = [&](uint32_t id) -> const std::string& {
        static const std::string empty;
        if (id == kNone) return empty;
        if (id >= strings.size()) r.fail();
        return strings[id];
    };
    std::vector<std::shared_ptr<PixelBuffer>> pages(r.count(8));
    for (auto& pg : pages) {
        uint32_t w = r.u32(), h = r.u32();
        // The limit comes before the allocation and keeps both sizes within int for the
        // PixelBuffer.
        if (w > 16384 || h > 16384) r.fail();
        size_t n = size_t(w) * h;
        uint32_t bytes = r.u32();
        const char* in = r.take(bytes);
        const char* end = in + bytes;
        std::vector<uint32_t> px(n);
        size_t at = 0;
        while (in < end) {
            if (end - in < 4) r.fail();
            uint32_t word;
            std::memcpy(&word, in, 4);
            in += 4;
            size_t count = word & 0x7FFFFFFFu;
            // at never exceeds n, so the subtraction cannot wrap. With 8 pixels in the page and 6
            // filled, a count of 2 fits and 3 fails.
            if (count > n - at) r.fail();
            if (word & 0x80000000u) {
                if (end - in < 4) r.fail();
                uint32_t v;
                std::memcpy(&v, in, 4);
                in += 4;
                std::fill_n(px.begin() + static_cast<long>(at), count, v);
            } else {
                if (static_cast<size_t>(end - in) < count * 4) r.fail();
                std::memcpy(px.data() + at, in, count * 4);
                in += count * 4;
            }
            at += count;
        }
        // The packed words must fill the page exactly; a short page counts as damage.
        if (at != n) r.fail();
        pg = std::make_shared<PixelBuffer>(static_cast<int>(w), static_cast<int>(h), std::move(px));
    }
    // One picture takes 48 bytes: two indexes (8), four integers (16) and three doubles (24).
    uint32_t np = r.count(48);
    for (uint32_t i = 0; i < np; ++i) {
        const std::string& name = str(r.u32());
        uint32_t page = r.u32();
        if (page >= pages.size()) r.fail();
        PictureDef d;
        // Pictures of one page share its buffer, which lives as long as any of them does.
        d.page = pages[page];
        d.x = r.i32(), d.y = r.i32(), d.w = r.i32(), d.h = r.i32();
        d.scale = r.f64(), d.originX = r.f64(), d.originY = r.f64();
        if (d.x < 0 || d.y < 0 || d.w < 0 || d.h < 0 || d.x + d.w > d.page->width() || d.y + d.h > d.page->height())
            r.fail();
        lib.addPicture(name, std::move(d));
    }
    std::vector<TextStyle> styles(r.count(40));
    for (auto& s : styles) {
        s.font = str(r.u32());
        s.size = r.f64();
        s.color = r.u32();
        uint8_t a = r.u8();
        if (a > 2) r.fail();
        s.align = static_cast<TextAlign>(a);
        s.multiline = r.u8() != 0;
        s.wordWrap = r.u8() != 0;
        s.width = r.f64(), s.height = r.f64(), s.leading = r.f64();
        s.outline = r.i32();
        s.outlineColor = r.u32();
    }
    uint32_t nc = r.count(8);
    for (uint32_t i = 0; i < nc; ++i) {
        const std::string& name = str(r.u32());
        ClipDef c;
        c.frames.resize(r.count(12));
        for (auto& f : c.frames) {
            f.label = str(r.u32());
            f.actions.resize(r.count(9));
            for (auto& a : f.actions) {
                uint8_t k = r.u8();
                // SetY has to stay the last enumerator, or this bound must move with the new last
                // one, because the number is cast straight to the enum.
                if (k > static_cast<uint8_t>(FrameAction::Kind::SetY)) r.fail();
                a.kind = static_cast<FrameAction::Kind>(k);
                a.value = r.f64();
            }
            // A placement really takes 103 bytes; 80 is only a floor for the count check. Adding
            // fields keeps it valid, but removing enough of them would make it reject good files.
            f.placements.resize(r.count(80));
            for (auto& p : f.placements) {
                p.id = static_cast<int>(r.u32());
                uint8_t k = r.u8();
                if (k > 2) r.fail();
                p.kind = static_cast<Placement::Kind>(k);
                p.symbol = str(r.u32());
                p.name = str(r.u32());
                p.x = r.f64(), p.y = r.f64(), p.scaleX = r.f64(), p.scaleY = r.f64(), p.alpha = r.f64();
                p.visible = r.u8() != 0;
                for (float& col : p.color) col = r.f32();
                p.frame = r.i32();
                p.text = str(r.u32());
                uint32_t st = r.u32();
                // Without a style index the placement keeps its default style; otherwise it gets
                // its own copy from the table read earlier.
                if (st != kNone) {
                    if (st >= styles.size()) r.fail();
                    p.style = styles[st];
                }
                p.mouseEnabled = r.u8() != 0;
                p.w = r.f64(), p.h = r.f64();
                p.argb = r.u32();
            }
        }
        lib.addClip(name, std::move(c));
    }
}

}  // namespace rt

// The library from text source to loaded symbols: compile a small source,
// write it, load it back, and look at pictures and clips as the display list
// will see them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "runtime/library/Library.h"
#include "runtime/library/LibraryFile.h"
#include "tools/assetc/Compiler.h"

namespace fs = std::filesystem;

namespace {

// A folder of its own for one test, removed when the object goes out of scope, also after a failed
// ASSERT. Pass it by reference: a copy would delete the folder when it dies.
class TempDir {
public:
    TempDir() {
        path_ = fs::temp_directory_path() /
                ("urno_library_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter_++));
        fs::create_directories(path_);
    }
    ~TempDir() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
    // Shared by all instances. The process id keeps parallel test programs apart, and the counter
    // separates folders made within one program.
    static inline int counter_ = 0;
};

// Compiles `src` (as file "test.art"), writes the library and loads it again.
rt::Library build(const std::string& src, const TempDir& dir) {
    // Goes through a real file on purpose, so a test sees what the writer and the loader keep, not
    // just what the compiler produced. Files put into `dir` beforehand, such as sounds.json, are
    // there when load() runs. A SourceError is not caught and fails the test.
    assetc::Compiler c;
    c.addSource("test.art", src);
    rt::Library compiled;
    c.compile(compiled);
    rt::writeLibraryFile((dir.path() / rt::kLibraryFileName).string(), compiled);
    rt::Library loaded;
    loaded.load(dir.path().string());
    return loaded;
}

// Reads one pixel in the picture's own coordinates. The picture is an area of a larger page, hence
// the offset by p.x and p.y. Keep x and y inside its width and height, or the pixel comes from
// elsewhere on the page.
uint32_t px(const rt::Library& lib, const std::string& pic, int x, int y) {
    const rt::PictureDef& p = lib.picture(pic);
    return p.page->pixel(p.x + x, p.y + y);
}

// Returns the compiler's message for a faulty source. Only SourceError is caught, so another
// exception still fails the test. The text for a clean compile matches none of the expected
// messages.
std::string errorOf(const std::string& src) {
    assetc::Compiler c;
    c.addSource("bad.art", src);
    rt::Library lib;
    try {
        c.compile(lib);
    } catch (const assetc::SourceError& e) {
        return e.what();
    }
    return "(no error)";
}

// Colours are written as red, green, blue and an optional alpha, so B is blue at alpha 0x80.
// `swapped` changes R and takes the other letters from `base`.
const char* kPalette = R"(
palette base
  K #000000  W #ffffff
  R #ff0000  B #0000ff80
end
palette swapped from base
  R #00ff00
end
)";

}  // namespace

TEST(LibraryTest, PixelRowsBecomeStraightAlphaArgb) {
    TempDir d;
    auto lib = build(std::string(kPalette) + R"(
picture Dot palette=base scale=4 origin=center
  |.K.
  |KRB
end
)",
                     d);
    ASSERT_TRUE(lib.hasPicture("Dot"));
    const rt::PictureDef& p = lib.picture("Dot");
    EXPECT_EQ(p.w, 3);
    EXPECT_EQ(p.h, 2);
    EXPECT_EQ(p.scale, 4);
    // The centre is measured in the picture's own pixels, before scaling: 3 / 2 = 1.5 and 2 / 2 =
    // 1, whatever the scale of 4.
    EXPECT_EQ(p.originX, 1.5);
    EXPECT_EQ(p.originY, 1);
    // columns: x, y, expected ARGB
    struct {
        int x, y;
        uint32_t argb;
    } cases[] = {
        {0, 0, 0x00000000}, {1, 0, 0xFF000000}, {0, 1, 0xFF000000}, {1, 1, 0xFFFF0000}, {2, 1, 0x800000FF},
    };
    // B is written #0000ff80 and arrives as 0x800000FF: alpha moves to the front, and blue stays
    // at FF because it is not multiplied by alpha. The dot gives a fully transparent pixel.
    for (auto& c : cases) EXPECT_EQ(px(lib, "Dot", c.x, c.y), c.argb) << c.x << "," << c.y;
}

TEST(LibraryTest, DrawingStatementsPaletteSwapsAndStamps) {
    TempDir d;
    auto lib = build(std::string(kPalette) + R"(
defaults palette=base scale=2
picture Box size=6x4
  fill W
  frame 0 0 6 4 K
  rect 2 1 1 2 R
  mirror x
end
picture GreenBox = Box palette=swapped
picture FlippedBox = Box flipy map=RB
picture Ring size=8x8
  ring 4 4 4 R
end
picture Stamped size=8x4
  stamp Box 1 0 map=KR
  outline B
end
)",
                     d);
    // Box: white inside a black frame, red column at x 2 mirrored to x 3.
    EXPECT_EQ(px(lib, "Box", 0, 0), 0xFF000000u);
    EXPECT_EQ(px(lib, "Box", 1, 1), 0xFFFFFFFFu);
    EXPECT_EQ(px(lib, "Box", 2, 1), 0xFFFF0000u);
    EXPECT_EQ(px(lib, "Box", 3, 2), 0xFFFF0000u);
    // Box names neither palette nor scale itself. Both come from the `defaults` statement.
    EXPECT_EQ(lib.picture("Box").scale, 2);
    // The same pixel that is red in Box: its letter R is looked up in `swapped`, where it is
    // green.
    EXPECT_EQ(px(lib, "GreenBox", 2, 1), 0xFF00FF00u);
    // `map=RB` replaces the letter R by B, so the red column turns into half transparent blue.
    EXPECT_EQ(px(lib, "FlippedBox", 3, 1), 0x800000FFu);
    // The ring is hollow.
    EXPECT_EQ(px(lib, "Ring", 4, 4), 0u);
    // The centre is 4,4 and the radius 4, so the point straight above the centre lies on row 0.
    EXPECT_EQ(px(lib, "Ring", 4, 0), 0xFFFF0000u);
    // Stamped: the box's frame recoloured red at x 1..6, blue outline at x 0 and 7.
    EXPECT_EQ(px(lib, "Stamped", 1, 0), 0xFFFF0000u);
    EXPECT_EQ(px(lib, "Stamped", 0, 1), 0x800000FFu);
    EXPECT_EQ(px(lib, "Stamped", 7, 2), 0x800000FFu);
}

TEST(LibraryTest, GeneratorsMakeNumberedSets) {
    TempDir d;
    auto lib = build(std::string(kPalette) + R"(
let cols = K W R
macro Swatch n c
picture Swatch${n} palette=base
  |${c}${c}
end
endmacro
for i in 0..2
call Swatch ${i} ${cols[i]}
next
)",
                     d);
    // The range 0..2 includes its end, so the macro runs three times, and `cols[i]` picks K, W and
    // R in turn. Swatch3 must not appear.
    EXPECT_EQ(px(lib, "Swatch0", 1, 0), 0xFF000000u);
    EXPECT_EQ(px(lib, "Swatch1", 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(px(lib, "Swatch2", 0, 0), 0xFFFF0000u);
    EXPECT_FALSE(lib.has("Swatch3"));
}

TEST(LibraryTest, ClipsExpandTweensKeepIdentityAndCarryActions) {
    TempDir d;
    auto lib = build(std::string(kPalette) + R"(
picture P palette=base
  |K
end
style label size=20 color=#ffcc00 align=center w=100 h=24 outline=2
clip Inner
  on 1 stop
  place P
end
clip Anim frames=10
  on 1 stop hide
  on 2 show
  on 10 x=5000 goto=start
  label 3 start
  rect dim w=64 h=32 color=#00000080
  track P as mover
    @2 x=0 alpha=0
    @6 x=100 alpha=1 ~linear
    @8 gone
    @9 x=7
  end
  track Inner as eased
    @1 y=0
    @5 y=100 ~in
  end
  text caption "ゆうしゃ" style=label x=10 @4..5
end
)",
                     d);
    const rt::ClipDef& c = lib.clip("Anim");
    ASSERT_EQ(c.frames.size(), 10u);
    // Finds a placement by name on a frame counted from 1, or gives nullptr when the name is not
    // there. The pointer leads into `c` and is valid as long as `lib` lives.
    auto find = [&](int frame, const std::string& name) -> const rt::Placement* {
        for (auto& p : c.frames[static_cast<size_t>(frame - 1)].placements)
            if (p.name == name) return &p;
        return nullptr;
    };
    // Linear tween from frame 2 to 6: frame, x, alpha.
    struct {
        int frame;
        double x, alpha;
    } lin[] = {{2, 0, 0}, {3, 25, 0.25}, {4, 50, 0.5}, {6, 100, 1}, {7, 100, 1}};
    // The keys are x 0 on frame 2 and x 100 on frame 6. Frame 3 is a quarter of the way, giving 25
    // and alpha 0.25. Frame 7 has no key and holds the last values until `gone` on frame 8.
    for (auto& k : lin) {
        auto* p = find(k.frame, "mover");
        ASSERT_NE(p, nullptr) << k.frame;
        EXPECT_DOUBLE_EQ(p->x, k.x) << k.frame;
        EXPECT_DOUBLE_EQ(p->alpha, k.alpha) << k.frame;
    }
    // A track places nothing before its first key, nor on the frame where it is gone.
    EXPECT_EQ(find(1, "mover"), nullptr);
    EXPECT_EQ(find(8, "mover"), nullptr);
    // Same object through the tween; a new one after it was gone.
    EXPECT_EQ(find(2, "mover")->id, find(7, "mover")->id);
    EXPECT_NE(find(9, "mover")->id, find(7, "mover")->id);
    // Ease-in: (t^2) * 100 at t = 0.5 on frame 3.
    EXPECT_DOUBLE_EQ(find(3, "eased")->y, 25);
    EXPECT_EQ(find(3, "eased")->symbol, "Inner");
    // Back to front: the rect first.
    EXPECT_EQ(c.frames[0].placements.front().kind, rt::Placement::Kind::Rect);
    // #00000080 is black at alpha 0x80, stored with the alpha in front.
    EXPECT_EQ(c.frames[0].placements.front().argb, 0x80000000u);
    EXPECT_EQ(c.frames[0].placements.front().w, 64);
    // The text exists on frames 4 and 5 only, with its style.
    EXPECT_EQ(find(3, "caption"), nullptr);
    ASSERT_NE(find(4, "caption"), nullptr);
    EXPECT_EQ(find(6, "caption"), nullptr);
    const rt::Placement& t = *find(5, "caption");
    EXPECT_EQ(t.kind, rt::Placement::Kind::Text);
    EXPECT_EQ(t.text, "ゆうしゃ");
    EXPECT_EQ(t.style.size, 20);
    // A text colour is kept as plain RGB with no alpha byte, unlike the `argb` of the rectangle
    // above.
    EXPECT_EQ(t.style.color, 0xFFCC00u);
    EXPECT_EQ(t.style.align, rt::TextAlign::Center);
    EXPECT_EQ(t.style.outline, 2);
    EXPECT_EQ(t.x, 10);
    // Frames that act by themselves, and a label.
    using A = rt::FrameAction::Kind;
    ASSERT_EQ(c.frames[0].actions.size(), 2u);
    // Actions on a frame keep the order in which the source lists them, here "stop hide".
    EXPECT_EQ(c.frames[0].actions[0].kind, A::Stop);
    EXPECT_EQ(c.frames[0].actions[1].kind, A::Hide);
    EXPECT_EQ(c.frames[1].actions[0].kind, A::Show);
    ASSERT_EQ(c.frames[9].actions.size(), 2u);
    EXPECT_EQ(c.frames[9].actions[0].kind, A::SetX);
    EXPECT_EQ(c.frames[9].actions[0].value, 5000);
    // `goto=start` is stored as a number, not as a name: the label `start` sits on frame 3, so the
    // value is 3.
    EXPECT_EQ(c.frames[9].actions[1].kind, A::GotoPlay);
    EXPECT_EQ(c.frames[9].actions[1].value, 3);
    EXPECT_EQ(c.frames[2].label, "start");
}

TEST(LibraryTest, MalformedSourcesNameFileAndLine) {
    // columns: source, expected start of the message
    struct {
        const char* src;
        const char* msg;
    } cases[] = {
        {"palette p\n  K #000000\nend\npicture A palette=p\n  |KX\nend\n", "bad.art:5: 'X' is not in palette p"},
        {"palette p\n  K #00000\nend\n", "bad.art:2: \"#00000\" is not a colour"},
        {"picture A palette=nope\n  |K\nend\n", "bad.art:1: unknown palette nope"},
        {"clip C\n  place Nothing\nend\n", "bad.art:2: unknown symbol Nothing"},
        {"clip C\n  track X\n    @3 x=1\n    @2 x=2\n  end\nend\n", "bad.art:"},
        {"clip C\n  on 1 explode\nend\n", "bad.art:2: unknown frame action \"explode\""},
        {"wibble\n", "bad.art:1: unknown statement \"wibble\""},
        {"palette p\n  K #000\nend\npicture A palette=p\n  |K\n", "bad.art:4: block without \"end\""},
        {"for i in 0..2\nlet x = ${i +}\nnext\n", "bad.art:2: in ${i +}"},
        {"clip C\nend\nclip C\nend\n", "bad.art:3: \"C\" is already defined at bad.art:1"},
        {"clip A\n  place B\nend\nclip B\n  place A\nend\n", "bad.art:"},
    };
    for (auto& c : cases) {
        std::string e = errorOf(c.src);
        // rfind with position 0 tries the start of the string alone, so this asks whether the
        // message begins with `msg`. What follows may differ.
        EXPECT_EQ(e.rfind(c.msg, 0), 0u) << "got: " << e << "\nfor:\n" << c.src;
    }
}

TEST(LibraryTest, MissingSymbolsAnswerFalseAndThrowNamingTheSymbol) {
    TempDir d;
    auto lib = build(std::string(kPalette) + "picture IMG_Open0 palette=base\n  |K\nend\n", d);
    // Numbered sets are read until a name is missing.
    int n = 0;
    while (lib.has("IMG_Open" + std::to_string(n))) ++n;
    // The loop finds IMG_Open0, misses IMG_Open1 and stops, so n is the size of the set.
    EXPECT_EQ(n, 1);
    try {
        lib.clip("MainUrnoMC9");
        FAIL() << "no throw";
    } catch (const rt::MissingSymbol& e) {
        EXPECT_EQ(e.symbol, "MainUrnoMC9");
        EXPECT_NE(std::string(e.what()).find("MainUrnoMC9"), std::string::npos);
    }
    // Pictures and sounds answer an unknown name with the same exception as clips.
    EXPECT_THROW(lib.picture("IMG_Open1"), rt::MissingSymbol);
    EXPECT_THROW(lib.sound("ClickSound"), rt::MissingSymbol);
}

TEST(LibraryTest, SoundsJsonGivesAbsoluteFiles) {
    TempDir d;
    {
        // Written before build(), whose load() reads it from the same folder. The stream is a
        // temporary, so the file is flushed and closed at the end of this statement.
        std::ofstream(d.path() / "sounds.json")
            << R"({"clickSound": {"file": "sound/clickSound.wav", "lengthMs": 123.5, "sampleRate": 44100, "channels": 1}})";
    }
    auto lib = build(kPalette, d);
    ASSERT_TRUE(lib.has("clickSound"));
    const rt::SoundDef& s = lib.sound("clickSound");
    // The JSON path is relative to the library folder. The expected path is normalised too, as the
    // two are compared as plain strings.
    EXPECT_EQ(s.file, (fs::absolute(d.path()) / "sound/clickSound.wav").lexically_normal().string());
    EXPECT_EQ(s.lengthMs, 123.5);
    EXPECT_EQ(s.sampleRate, 44100);
    EXPECT_EQ(s.channels, 1);
}

TEST(LibraryTest, BrokenLibraryFilesAreReportedByName) {
    TempDir d;
    rt::Library lib;
    try {
        // The folder is still empty, so load() must fail, and its message has to name the absent
        // file.
        lib.load(d.path().string());
        FAIL() << "no throw";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("library.bin"), std::string::npos);
    }
    // Only the file left on disk matters here, so the returned library is dropped.
    build(std::string(kPalette) + "picture A palette=base\n  |K\nend\n", d);
    fs::path f = d.path() / rt::kLibraryFileName;
    // Half a file still begins correctly, so the loader has to notice that the data ends too
    // early.
    fs::resize_file(f, fs::file_size(f) / 2);
    rt::Library cut;
    EXPECT_THROW(cut.load(d.path().string()), std::runtime_error);
}

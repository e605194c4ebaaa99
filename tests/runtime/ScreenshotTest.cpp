/*
 * Draws a small scene without a window and checks the result at two levels. The first test renders
 * the stage into a list, draws it in software and reads pixels back, also watching how often the
 * text is rendered. The second goes through the scenario runner and examines the PNG file its
 * screenshot command leaves. Both build their scene with testScene.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/runner/ScenarioRunner.h"
#include "runtime/app/Application.h"
#include "runtime/app/Runtime.h"
#include "runtime/backend/headless/HeadlessBackend.h"
#include "runtime/display/Bitmap.h"
#include "runtime/display/Symbols.h"
#include "runtime/display/TextField.h"
#include "runtime/render/SoftwareRenderer.h"

using namespace rt;

namespace {

// A test scene: a picture and a line of Japanese text with digits.
std::shared_ptr<Sprite> testScene(rt::Runtime& runtime, std::shared_ptr<TextField>& text) {
    auto root = std::make_shared<Sprite>();
    root->name = "root";
    auto pic = std::make_shared<Bitmap>(BitmapData::solid(64, 64, 0xFF3060C0));
    pic->name = "pic";
    pic->x = 20;
    pic->y = 20;
    root->addChild(pic);
    TextStyle st;
    st.size = 28;
    st.width = 400;
    st.height = 40;
    st.color = 0xFFFFFF;
    // The field is handed back through the reference so that a test can change it and read its
    // render count. It takes the rasterizer from the runtime's symbols, so the backend has to be
    // installed before this runs.
    text = std::make_shared<TextField>("あやしい洞窟:1,234個", st, runtime.symbols().text());
    text->name = "label";
    text->x = 100;
    text->y = 300;
    root->addChild(text);
    return root;
}

// Counts pixels inside the rectangle (device pixels) that differ from `bg`.
int inked(const PixelBuffer& img, int x0, int y0, int w, int h, uint32_t bg) {
    // The masks drop the top byte, so a difference in alpha alone does not count as ink. Nothing
    // clips the rectangle here; callers pass one that lies inside the image.
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) != (bg & 0xFFFFFF)) ++n;
    return n;
}

}  // namespace

TEST(Screenshot, HeadlessFrameDrawsThePictureAndTheText) {
    rt::Runtime runtime;
    HeadlessBackend::install(runtime);
    Stage& stage = runtime.application().stage();
    stage.setScreen(640, 1136);
    std::shared_ptr<TextField> text;
    stage.addChild(testScene(runtime, text));
    RenderList list;
    stage.renderTo(list);
    SoftwareRenderer r(640, 1136);
    r.draw(list);
    const PixelBuffer& img = r.target();
    // Stage space starts 88 pixels down on a 640 x 1136 screen.
    EXPECT_EQ(img.pixel(20 + 10, 88 + 20 + 10) & 0xFFFFFF, 0x3060C0u);
    int ink = inked(img, 100, 88 + 300, 400, 40, list.clearColor);
    EXPECT_GT(ink, 300) << "the text's area holds drawn pixels";
    // The field covers device rows 388 to 427 (88 + 300, 40 high). This area starts at 448, clear
    // of it.
    EXPECT_EQ(inked(img, 100, 88 + 360, 400, 40, list.clearColor), 0) << "nothing below the text";
    // Drawn again unchanged: the text's pixels are not made again.
    int made = text->renderCount();
    stage.renderTo(list);
    r.draw(list);
    EXPECT_EQ(text->renderCount(), made);
    text->setText("あやしい洞窟:1,235個");
    stage.renderTo(list);
    // One more render for the new string, and it has happened by the time the list is built, with
    // no draw in between.
    EXPECT_EQ(text->renderCount(), made + 1);
}

TEST(Screenshot, RunnerWritesAPngOfTheDeviceScreen) {
    rt::Runtime runtime;
    HeadlessBackend::install(runtime);
    auto file = std::filesystem::temp_directory_path() / "urno_runner_shot.png";
    // A file left by an earlier run would otherwise pass the checks even if this run wrote none.
    std::filesystem::remove(file);
    std::ostringstream out, err;
    urno::RunnerHooks hooks;
    hooks.start = [&runtime] {
        std::shared_ptr<TextField> t;
        auto root = testScene(runtime, t);
        runtime.application().stage().addChild(root);
        return std::static_pointer_cast<DisplayObject>(root);
    };
    {
        urno::ScenarioRunner runner(runtime, hooks, {}, out);
        int status = runner.runScript(
            "screen 640 1136\nstart\nframes 2\nscreenshot " + file.string() + "\nprint @main.label\n", err);
        ASSERT_EQ(status, 0) << err.str();
    }
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(bytes.size(), 100u);
    // The PNG signature starts with a byte that is not a letter, so the name is at bytes 1 to 3.
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    // Width and height from the header: 640 x 1136.
    auto be32 = [&](size_t at) {
        // Each char goes through uint8_t first, because a signed char of 0x80 or more would spread
        // its sign over the higher bits. 640 is 0x0280, so its low byte is such a case.
        return (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) << 24) |
               (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 16) |
               (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 8) | static_cast<uint8_t>(bytes[at + 3]);
    };
    EXPECT_EQ(be32(16), 640u);
    EXPECT_EQ(be32(20), 1136u);
    // The whole output parses as one value because the label's print is the one command here that
    // writes a line.
    auto j = nlohmann::json::parse(out.str());
    EXPECT_EQ(j["text"], "あやしい洞窟:1,234個");
    EXPECT_EQ(j["textColor"], "#FFFFFF");
    std::filesystem::remove(file);
}

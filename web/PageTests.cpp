// The test page's own hooks (build/web-test: the page with the program
// urno-page-test), never in the shipped page: the browser tests inspect the
// running game and compare its texts with the desktop's, and the bench sets up
// the busiest game screen.
#include <emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "app/Boot.h"
#include "app/GameRegistry.h"
#include "app/runner/Inspect.h"
#include "core/Main.h"
#include "runtime/app/Application.h"
#include "runtime/app/Runtime.h"
#include "runtime/display/Stage.h"
#include "tests/web/FrameBench.h"
#include "tests/web/TextLayouts.h"
#include "web/Page.h"

namespace {

char* copyOut(const std::string& s) {
    char* out = static_cast<char*>(std::malloc(s.size() + 1));
    std::copy(s.begin(), s.end(), out);
    out[s.size()] = 0;
    return out;
}

}  // namespace

extern "C" {

// For the browser tests (read only): "main" gives the game's fields as the
// runner prints them; "@main.PATH", "@scene.PATH" and "@stage.PATH" an object as the runner
// describes it, with the centre of its bounds in device pixels ("screen").
// "null" when there is no such object.
EMSCRIPTEN_KEEPALIVE char* urno_page_inspect(const char* path) {
    std::string p = path, json = "null";
    if (p == "main") {
        urno::Main* m = urno::Main::getInstance();
        json = m ? m->fields().dump() : "null";
    } else {
        std::shared_ptr<rt::DisplayObject> main;
        if (urno::Main* m = urno::Main::getInstance()) main = m->shared_from_this();
        rt::Application& app = urno_web::page().runtime.application();
        if (auto obj = urno::findObject(p, main, urno::currentScene(), app.stagePtr())) {
            auto j = urno::describe(*obj, p);
            rt::Rect b = obj->getBounds(nullptr);
            rt::Stage& stage = app.stage();
            rt::Point o = stage.screenToStage(0, 0), one = stage.screenToStage(1, 1);
            j["screen"] = {(b.x + b.width / 2 - o.x) / (one.x - o.x), (b.y + b.height / 2 - o.y) / (one.y - o.y)};
            json = j.dump();
        }
    }
    return copyOut(json);
}

// For the frame bench: the busiest game screen (as urno-frame-bench sets up).
EMSCRIPTEN_KEEPALIVE void urno_bench_fill() {
    urno_web_test::fillGameScreen();
}

// For the browser tests: every text of the library as the page lays it out.
EMSCRIPTEN_KEEPALIVE char* urno_page_text_layouts() {
    return copyOut(urno_web_test::textLayoutsJson(urno_web::page().runtime));
}
}

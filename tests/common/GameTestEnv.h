#pragma once
// What the screen tests share: art built by hand from frames, children and
// sizes, a fresh private folder per test, and the whole game launched by Main
// on a virtual clock that the tests step frame by frame.
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "ads/VideoRewardsPlusAdxOnly.h"
#include "core/Main.h"
#include "runtime/app/Application.h"
#include "runtime/app/Clock.h"
#include "runtime/app/Random.h"
#include "runtime/app/Runtime.h"
#include "runtime/library/Library.h"
#include "runtime/storage/PrivateFiles.h"
#include "runtime/storage/SharedObjectStore.h"
#include "store/MyFileObject.h"

namespace urnotest {

inline rt::Placement place(int id, const std::string& symbol, const std::string& name, double x = 0, double y = 0,
                           int frame = 0) {
    rt::Placement p;
    p.id = id;
    p.kind = rt::Placement::Kind::Symbol;
    p.symbol = symbol;
    p.name = name;
    p.x = x;
    p.y = y;
    p.frame = frame;
    return p;
}

inline rt::Placement rect(int id, const std::string& name, double w, double h, double x = 0, double y = 0) {
    rt::Placement p;
    p.id = id;
    p.kind = rt::Placement::Kind::Rect;
    p.name = name;
    p.x = x;
    p.y = y;
    p.w = w;
    p.h = h;
    return p;
}

inline rt::Placement text(int id, const std::string& name, double x = 0, double y = 0) {
    rt::Placement p;
    p.id = id;
    p.kind = rt::Placement::Kind::Text;
    p.name = name;
    p.x = x;
    p.y = y;
    return p;
}

using K = rt::FrameAction::Kind;

// A clip of `frames` frames, each holding `placements`; `actions` by frame.
inline rt::ClipDef clip(int frames, std::vector<rt::Placement> placements = {},
                        std::map<int, std::vector<rt::FrameAction>> actions = {}) {
    rt::ClipDef d;
    d.frames.resize(static_cast<size_t>(frames));
    for (int f = 1; f <= frames; ++f) {
        d.frames[static_cast<size_t>(f - 1)].placements = placements;
        if (auto it = actions.find(f); it != actions.end()) d.frames[static_cast<size_t>(f - 1)].actions = it->second;
    }
    return d;
}

// The middle of an object's bounds on the stage, where a finger would land.
inline rt::Point centre(const rt::DisplayObject& o) {
    rt::Rect b = o.getBounds(nullptr);
    return {b.x + b.width / 2, b.y + b.height / 2};
}

// An empty folder of its own under the temp directory, for one test.
inline std::filesystem::path freshDir(const std::string& area) {
    static int n = 0;
    auto dir = std::filesystem::temp_directory_path() /
               ("urno-" + area + "-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// The game in `dir` on a virtual clock: a fixture derives from this next to
// ::testing::Test and calls resetWorld() and cleanUp() around each test.
class GameTestEnv {
protected:
    // Back to nothing: no game, no store, a new application on a new clock,
    // the same random numbers every time.
    void resetWorld() {
        if (main && main->parent()) main->parent()->removeChild(main.get());
        main.reset();
        // The video rewards live for the process and hold the runtime they
        // were made with: each test's runtime gets its own.
        urno::VideoRewardsPlusAdxOnly::resetInstance();
        MyFileObject::resetAll();
        runtime.closeSharedObjects();
        runtime.files().setFolder(dir);
        newApplication();
        rt::seedRandom(7);
    }
    // Ends the running game as quitting would, keeping the folder, and
    // starts a new application on a new clock.
    void restartApplication() {
        if (main && main->parent()) main->parent()->removeChild(main.get());
        main.reset();
        MyFileObject::resetAll();
        runtime.closeSharedObjects();
        newApplication();
    }
    void cleanUp() {
        resetWorld();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // Launches the game on a device screen of w x h pixels, with the screens
    // `host` makes.
    void launchGame(int w, int h, std::unique_ptr<urno::MainHost> host) {
        auto& dev = runtime.application().device();
        dev.screenWidth = w;
        dev.screenHeight = h;
        dev.os = "Linux";
        runtime.application().stage().setScreen(w, h);
        main = urno::Main::launch(runtime, std::move(host));
    }
    // n frames at the game's 24 a second.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            ++frameNo;
            clock->setNow(frameNo * 1000.0 / 24);
            runtime.application().runFrame();
        }
    }
    rt::Stage& stage() { return runtime.application().stage(); }
    rt::Point centre(const rt::DisplayObject& o) { return urnotest::centre(o); }

    // First, so that it outlives the game it runs.
    rt::Runtime runtime;
    std::filesystem::path dir;
    std::shared_ptr<rt::VirtualClock> clock;
    std::shared_ptr<urno::Main> main;
    long long frameNo = 0;

private:
    void newApplication() {
        runtime.renewApplication();
        clock = std::make_shared<rt::VirtualClock>();
        runtime.application().setClock(clock);
    }
};

}  // namespace urnotest

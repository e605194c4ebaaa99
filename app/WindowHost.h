#pragma once
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_map>

#include "app/DesktopKeys.h"
#include "app/Options.h"

namespace rt {
class Runtime;
class Application;
class SdlHost;
struct RenderList;
}  // namespace rt

namespace urno {

// The game in a window, in real time: pointer input and focus become the
// runtime's events, timers fire on the real clock, frames run at the
// game's rate and are drawn to the window, sound goes to the audio device.
class WindowHost {
public:
    WindowHost(rt::Runtime& runtime, const Options& o);
    ~WindowHost();
    // Plays until the window closes or the game ends the process.
    int run();
    // For the scenario runner in a window: draw the frame just run and wait
    // until real time has caught up with the frame period.
    void presentPaced();
    // A message box for what stops the game before its window opens.
    static void tellPlayer(const std::string& message);

private:
    void handleEvents();
    void counted(const rt::RenderList& list);
    void reportCosts() const;
    rt::Application& app() const;
    rt::Runtime& runtime_;
    std::unique_ptr<rt::SdlHost> host_;
    bool quit_ = false;
    int exitCode_ = 0;
    double nextPresent_ = 0;
    bool firstFrame_ = true;
    bool pointerHeld_ = false;  // the mouse button (or finger) is down
    HeldSpace space_;
    void tapWhileSpaceHeld();
    // What the frames cost the window, for scripts/bench.sh window.
    void countDrawnOneByOne(const rt::RenderList& list);
    bool bench_ = std::getenv("URNO_BENCH") != nullptr;
    long long frames_ = 0, drawCalls_ = 0, uploads_ = 0, uploadBytes_ = 0, presents_ = 0;
    long long oneByOneDraws_ = 0, oneByOneUploads_ = 0, oneByOneBytes_ = 0;
    std::unordered_map<uint64_t, uint32_t> sentVersions_;
};

}  // namespace urno

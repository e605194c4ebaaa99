#pragma once
#include <memory>
#include <string>

#include "runtime/app/Host.h"

namespace rt {

class Runtime;
class Stage;

// The game in a browser page: the web counterpart of the desktop window.
// The frame is drawn by the software renderer at the emulated device's size
// (640 pixels wide, the viewport's aspect) on the window's frame path: only
// the regions that changed are composed and put on the page's <canvas>,
// nothing when nothing changed; the canvas is scaled show-all with crisp
// pixels inside the safe area.
// Pointer events (mouse, pen, one finger) arrive in device pixels; a hidden
// page (visibilitychange, pagehide) deactivates the game and a visible one
// activates it; frames run at the game's rate from requestAnimationFrame,
// timers on the real clock (Date.now() for the wall clock). The private
// folder lives on IndexedDB and is written back after every tick that
// changed a file, and at once when the page is hidden.
class WebHost final : public Host {
public:
    struct Size {
        int width = 640, height = 1136;
    };
    // The device size for this page's viewport (a phone in portrait).
    static Size deviceSize();
    // The host the page runs (the page's own calls into the module, and the
    // page's menus, reach it through this); null before run().
    static WebHost* ofPage();

    WebHost();
    ~WebHost() override;

    // Installs the page's services: text through the canvas, sound through
    // Web Audio, the opener window.open, file writes watched for syncing,
    // into `runtime`, which the frame loop then drives.
    void install(Runtime& runtime) override;
    void present(Stage& stage) override;
    void openUrl(const std::string& url) override;
    // Starts the frame loop (never returns to the caller's caller: the
    // browser drives it from then on). The host must outlive main().
    void run();
    // Writes the private folder back to IndexedDB now (asynchronous).
    void syncFiles();
    // The page was shown or hidden: the game is activated or deactivated.
    void setVisible(bool visible);

private:
    struct Page;
    void handleEvents();
    void tick();
    std::unique_ptr<Page> page_;
};

}  // namespace rt

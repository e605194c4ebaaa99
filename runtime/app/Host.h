#pragma once
#include <string>

namespace rt {

class Runtime;
class Stage;

// What a platform gives the game; everything else is the runtime's own.
// One implementation per platform, each wholly inside its backend folder
// (runtime/backend/sdl, web, headless). The host also brings the services
// the runtime cannot make by itself: it installs them in install(runtime)
// (text metrics, audio out, the storage engine under the private folder,
// the clock) before the game starts. Application::pump drives the game and
// calls present after each frame.
class Host {
public:
    virtual ~Host() = default;
    virtual void install(Runtime& runtime) = 0;
    // Shows the frame just run. Only what changed since the last frame shown
    // is composed and sent; a frame that changed nothing shows nothing.
    virtual void present(Stage& stage) = 0;
    // Opens an address outside the game (the system's browser, a new tab).
    virtual void openUrl(const std::string& url) = 0;
};

}  // namespace rt

#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace rt {
class Runtime;
}

namespace urno {

// Program set-up shared by the desktop program (window, runner, viewer),
// the runner under node and the page.

// Each program makes one rt::Runtime (the application, settings, library,
// HTTP, audio ...) and hands it to the steps below, which set it up.

// A file's bytes; empty when it cannot be read.
std::string readFile(const std::string& path);

// What the device says of itself. Unset texts keep the runtime's defaults.
struct DeviceFacts {
    std::optional<std::string> os, manufacturer;
    std::string language = "ja";
    int screenWidth = 640, screenHeight = 960;
};
// Gives the facts to the application, with the application descriptor from
// the library folder `libraryDir`, and sizes the stage's screen.
void setDeviceFacts(rt::Runtime& runtime, const DeviceFacts& facts, const std::string& libraryDir);

// Sets each setting the game knows; the names it does not know come back,
// in the order given, for the caller to refuse or report.
std::vector<std::string> applySettings(rt::Runtime& runtime,
                                       const std::vector<std::pair<std::string, std::string>>& settings);

// Loads the game's library from `dir`; false (and a message on standard
// error) when it cannot.
bool loadLibrary(rt::Runtime& runtime, const std::string& dir);

// Binds the game to the runtime and starts the services' own work between
// frames (network completions, then finished sounds; run by
// Application::pump). Called once, after the host is installed and before
// the game is launched.
void startGame(rt::Runtime& runtime);

}  // namespace urno

#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace urno {

// The command line of `urno`.
struct Options {
    int screenW = 750, screenH = 1334;  // the emulated phone, in pixels
    std::optional<std::string> os, manufacturer, language;
    std::string dataDir;
    std::vector<std::pair<std::string, std::string>> settings;
    bool fullscreen = false;
    std::optional<std::string> script;  // "-" for standard input
    bool headless = false;
    bool help = false, version = false;
    std::optional<std::string> view;  // asset viewer: the symbol
    int frame = 1;
    std::optional<std::string> out;
    std::vector<std::string> hide;  // --hide a,b: children not to draw in the viewer
    std::optional<std::string> contactSheet;
    std::optional<std::string> notice;  // --notice fever|offline: show that notice now and end
    bool screenGiven = false;
};

// Throws std::invalid_argument with a message for the user.
Options parseOptions(int argc, char** argv);
const char* usageText();

}  // namespace urno

/*
 * Holds the set-up steps a program runs on its one runtime before the game is launched: device
 * facts, settings, library, then the game's classes and the work done between frames. Problems
 * come back as values: unknown setting names as a list, a failed library load as false.
 */
#include "app/Boot.h"

#include <fstream>
#include <iostream>
#include <sstream>

#include "app/GameRegistry.h"
#include "core/BuildSettings.h"
#include "runtime/app/Application.h"
#include "runtime/app/Runtime.h"
#include "runtime/app/Settings.h"
#include "runtime/audio/Audio.h"
#include "runtime/library/Library.h"
#include "runtime/net/Http.h"

namespace urno {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    // A file that did not open adds nothing to the stream, so the result is empty text and not an
    // error.
    s << in.rdbuf();
    return s.str();
}

void setDeviceFacts(rt::Runtime& runtime, const DeviceFacts& facts, const std::string& libraryDir) {
    rt::Application& app = runtime.application();
    rt::DeviceInfo& d = app.device();
    if (facts.os) d.os = *facts.os;
    if (facts.manufacturer) d.manufacturer = *facts.manufacturer;
    // Language and screen size have defaults in DeviceFacts, so they are always written; the two
    // optional texts above are written only when given.
    d.language = facts.language;
    d.screenWidth = facts.screenWidth;
    d.screenHeight = facts.screenHeight;
    d.runtimeVersion = "4.0";
    d.descriptor = readFile(libraryDir + "/urno-app.xml");
    app.stage().setScreen(facts.screenWidth, facts.screenHeight);
}

std::vector<std::string> applySettings(rt::Runtime& runtime,
                                       const std::vector<std::pair<std::string, std::string>>& settings) {
    rt::Settings& runtimeSettings = runtime.settings();
    BuildSettings::declare(runtimeSettings);  // the game names the settings it knows
    std::vector<std::string> unknown;
    for (const auto& [name, value] : settings) {
        if (runtimeSettings.known(name))
            runtimeSettings.set(name, value);
        else
            unknown.push_back(name);
    }
    return unknown;
}

bool loadLibrary(rt::Runtime& runtime, const std::string& dir) {
    try {
        runtime.library().load(dir);
        return true;
    } catch (const std::exception& e) {
        // Only exceptions derived from std::exception become false; anything else passes on to the
        // caller.
        std::cerr << "urno: cannot load the game's library: " << e.what() << "\n";
        return false;
    }
}

void startGame(rt::Runtime& runtime) {
    registerGame(runtime.classes());
    // Both services hold the runtime by reference, so it must outlive every pump of the
    // application.
    runtime.application().addService([&runtime] { runtime.http().pump(); });
    runtime.application().addService([&runtime] { runtime.audio().pump(); });
}

}  // namespace urno

#pragma once
#include <string>

namespace rt {
class Runtime;
class Settings;
}  // namespace rt

namespace urno {

// The hosts and pages the game talks to: fixed when the game is built
// (the table core/BuildSettings.table, one CMake cache variable a row),
// overridable before start by the runner's `setting` and the program's
// --setting.
struct BuildSettings {
    // Tells the runtime's settings every name of the table, so that they
    // are taken; before any setting is read from outside.
    static void declare(rt::Settings& settings);

    static std::string domain(const rt::Settings& settings);
    static std::string pushDomain(const rt::Settings& settings);
    static std::string webHost(const rt::Settings& settings);
    static std::string crossPromotion(const rt::Settings& settings, int slot);  // 0..4
    static std::string clickHostMarker(const rt::Settings& settings);
    static std::string transferHost(const rt::Settings& settings);

    // The pages the game opens in the browser. A host under a name reserved
    // never to resolve (.example, .invalid, or none at all) means the build
    // was given no server: its links then open a page shipped with the game
    // instead of a browser error.
    static bool placeholderHost(const std::string& host);
    // The address of a page shipped with the game, beside its library
    // (installed or in the build tree); the runtime's browser is told it may
    // open pages from there.
    static std::string shippedPage(rt::Runtime& runtime, const std::string& file);
    static std::string privacyPage(rt::Runtime& runtime, const std::string& webHost);
    // What the review and invite buttons open when there is no server.
    static std::string noServerPage(rt::Runtime& runtime);
};

}  // namespace urno

/*
 * Looks up hosts by name in the table generated at build time and turns them into the page
 * addresses the game opens. The host getters share one local helper, which passes the table's
 * value along as the fallback. For the privacy page, placeholderHost chooses between a web address
 * and a shipped page, and shippedPage also registers the shipped folder with the runtime's
 * browser. No state is kept here between calls.
 */
#include "core/BuildSettings.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "core/BuildSettingsTable.h"  // made by CMake from core/BuildSettings.table
#include "runtime/app/Browser.h"
#include "runtime/app/Runtime.h"
#include "runtime/app/Settings.h"
#include "runtime/library/Library.h"

namespace urno {

namespace {
// The value given for `name`, else this build's.
std::string get(const rt::Settings& settings, const std::string& name) {
    for (const auto& s : kBuildSettings)
        if (name == s.name) return settings.get(name, s.value);
    // A name outside the table is never asked of the settings; it gives an empty string, which
    // placeholderHost counts as no host.
    return {};
}
}  // namespace

void BuildSettings::declare(rt::Settings& settings) {
    for (const auto& s : kBuildSettings) settings.declare(s.name);
}

std::string BuildSettings::domain(const rt::Settings& settings) {
    return get(settings, "domain");
}
std::string BuildSettings::pushDomain(const rt::Settings& settings) {
    return get(settings, "push_domain");
}
std::string BuildSettings::webHost(const rt::Settings& settings) {
    return get(settings, "web_host");
}
std::string BuildSettings::clickHostMarker(const rt::Settings& settings) {
    return get(settings, "click_host_marker");
}
std::string BuildSettings::transferHost(const rt::Settings& settings) {
    return get(settings, "transfer_host");
}

std::string BuildSettings::crossPromotion(const rt::Settings& settings, int slot) {
    if (slot < 0 || slot > 4) return {};
    return get(settings, "cross_promotion" + std::to_string(slot));
}

bool BuildSettings::placeholderHost(const std::string& host) {
    // The port, letter case and one final dot are dropped in turn, so "Shop.Example.:8080" is
    // compared as "shop.example".
    std::string h = host.substr(0, host.find(':'));
    std::transform(h.begin(), h.end(), h.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (!h.empty() && h.back() == '.') h.pop_back();
    auto under = [&](const std::string& tld) {
        // A suffix counts only after a dot: "shop.example" matches, "myexample" does not. The size
        // test comes first so that the start position cannot wrap below zero.
        return h == tld ||
               (h.size() > tld.size() && h.compare(h.size() - tld.size() - 1, std::string::npos, "." + tld) == 0);
    };
    return h.empty() || under("example") || under("invalid");
}

std::string BuildSettings::shippedPage([[maybe_unused]] rt::Runtime& runtime, const std::string& file) {
#ifdef __EMSCRIPTEN__
    return file;  // served beside the game's own page
#else
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::absolute(rt::Library::defaultDir(), ec).lexically_normal();
    std::string folder = "file://";
    static const char* hex = "0123456789ABCDEF";
    for (unsigned char c : dir.string() + "/") {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            folder += static_cast<char>(c);
        } else {
            folder += '%';
            folder += hex[c >> 4];
            folder += hex[c & 15];
        }
    }
    if (folder.size() > 1 && folder[folder.size() - 2] == '/') folder.pop_back();  // "dir//" when dir ends in "/"
    // The browser opener takes local addresses from this folder only.
    runtime.browser().allowShippedPages(folder);
    // Only the folder is escaped; the file name is appended as given.
    return folder + file;
#endif
}

std::string BuildSettings::privacyPage(rt::Runtime& runtime, const std::string& webHost) {
    if (placeholderHost(webHost)) return shippedPage(runtime, "privacy.html");
    return "http://" + webHost + "/app_p/privacy.html";
}

std::string BuildSettings::noServerPage(rt::Runtime& runtime) {
    return shippedPage(runtime, "no-server.html");
}

}  // namespace urno

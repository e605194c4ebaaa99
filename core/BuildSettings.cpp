/*
 * Answers where the game's servers and pages are, asking the runtime settings first and falling
 * back to a macro fixed at compile time. Page addresses build on that: a host that counts as a
 * placeholder leads to a page on the local disk, another one to an http address. In a native
 * build, making a local address also registers its folder with the browser opener, so the address
 * should be obtained here before it is opened.
 */
#include "core/BuildSettings.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "runtime/app/Browser.h"
#include "runtime/app/Settings.h"
#include "runtime/library/Library.h"

#ifndef URNO_DOMAIN
// This one guard covers the whole group: a build that defines URNO_DOMAIN has to define the other
// eight names as well.
#define URNO_DOMAIN "app.urno.example"
#define URNO_PUSH_DOMAIN "push.urno.example"
#define URNO_WEB_HOST "www.urno.example"
#define URNO_CROSS_PROMOTION0 "https://www.urno.example/app/0"
#define URNO_CROSS_PROMOTION1 "https://www.urno.example/app/1"
#define URNO_CROSS_PROMOTION2 "https://www.urno.example/app/2"
#define URNO_CROSS_PROMOTION3 "https://www.urno.example/app/3"
#define URNO_CROSS_PROMOTION4 "https://www.urno.example/app/4"
#define URNO_CLICK_HOST_MARKER "urno.example"
#endif

namespace urno {

namespace {
std::string get(const char* name, const char* fallback) { return rt::Settings::instance().get(name, fallback); }
} // namespace

std::string BuildSettings::domain() { return get("domain", URNO_DOMAIN); }
std::string BuildSettings::pushDomain() { return get("push_domain", URNO_PUSH_DOMAIN); }
std::string BuildSettings::webHost() { return get("web_host", URNO_WEB_HOST); }
std::string BuildSettings::clickHostMarker() { return get("click_host_marker", URNO_CLICK_HOST_MARKER); }

std::string BuildSettings::crossPromotion(int slot) {
    static const char* defaults[5] = {URNO_CROSS_PROMOTION0, URNO_CROSS_PROMOTION1, URNO_CROSS_PROMOTION2,
                                      URNO_CROSS_PROMOTION3, URNO_CROSS_PROMOTION4};
    // Must come before the lookup, since slot also indexes the five defaults; slot 5 or -1 gives
    // an empty string.
    if (slot < 0 || slot > 4) return {};
    return get(("cross_promotion" + std::to_string(slot)).c_str(), defaults[slot]);
}

bool BuildSettings::placeholderHost(const std::string& host) {
    // Cuts off a port; without a colon find gives npos and substr keeps the whole host.
    std::string h = host.substr(0, host.find(':'));
    std::transform(h.begin(), h.end(), h.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (!h.empty() && h.back() == '.') h.pop_back();
    auto under = [&](const std::string& tld) {
        return h == tld || (h.size() > tld.size() && h.compare(h.size() - tld.size() - 1, std::string::npos, "." + tld) == 0);
    };
    return h.empty() || under("example") || under("invalid");
}

std::string BuildSettings::shippedPage(const std::string& file) {
#ifdef __EMSCRIPTEN__
    return file; // served beside the game's own page
#else
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::absolute(rt::Library::defaultDir(), ec).lexically_normal();
    std::string folder = "file://";
    static const char* hex = "0123456789ABCDEF";
    // Percent-encodes byte by byte, so a space becomes %20 and a UTF-8 character one escape per
    // byte; c must be unsigned for the shift to index hex correctly.
    for (unsigned char c : dir.string() + "/") {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            folder += static_cast<char>(c);
        } else {
            folder += '%';
            folder += hex[c >> 4];
            folder += hex[c & 15];
        }
    }
    if (folder.size() > 1 && folder[folder.size() - 2] == '/') folder.pop_back(); // "dir//" when dir ends in "/"
    // The browser opener takes local addresses from this folder only.
    rt::allowShippedPages(folder);
    // The file name is appended unescaped, so it must already be valid in an address.
    return folder + file;
#endif
}

std::string BuildSettings::privacyPage(const std::string& webHost) {
    if (placeholderHost(webHost)) return shippedPage("privacy.html");
    return "http://" + webHost + "/app_p/privacy.html";
}

std::string BuildSettings::noServerPage() { return shippedPage("no-server.html"); }

} // namespace urno

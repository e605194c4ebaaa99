#include "core/BuildSettings.h"

#include "runtime/app/Settings.h"

#ifndef URNO_DOMAIN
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
    if (slot < 0 || slot > 4) return {};
    return get(("cross_promotion" + std::to_string(slot)).c_str(), defaults[slot]);
}

} // namespace urno

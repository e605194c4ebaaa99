/*
 * Keeps overrides in one process-wide map and checks names against a fixed list. Neither get nor
 * set consults that list, so a caller that wants unlisted names refused must ask known() itself.
 */
#include "runtime/app/Settings.h"

#include <array>

namespace rt {

Settings& Settings::instance() {
    static Settings s;
    return s;
}

std::string Settings::get(const std::string& name, const std::string& fallback) const {
    auto it = values_.find(name);
    return it == values_.end() ? fallback : it->second;
}

bool Settings::known(const std::string& name) {
    static const std::array<const char*, 11> names = {
        "domain",           "push_domain",      "web_host",         "cross_promotion0",
        "cross_promotion1", "cross_promotion2", "cross_promotion3", "cross_promotion4",
        "click_host_marker", "push_token",      "ad_quota"};
    for (auto* n : names)
        if (name == n) return true;
    return false;
}

} // namespace rt

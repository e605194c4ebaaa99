#include "runtime/app/Settings.h"

namespace rt {

Settings& Settings::instance() {
    static Settings s;
    return s;
}

std::string Settings::get(const std::string& name, const std::string& fallback) const {
    auto it = values_.find(name);
    return it == values_.end() ? fallback : it->second;
}

bool Settings::known(const std::string& name) { return name == "push_token" || instance().names_.count(name) > 0; }

} // namespace rt

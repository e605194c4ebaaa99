/*
 * Looks up stored overrides, falling back to the caller's default, and tells which names are
 * accepted.
 */
#include "runtime/app/Settings.h"

#include "runtime/app/Runtime.h"

namespace rt {

Settings& Runtime::settings() {
    if (!settings_) settings_ = std::make_shared<Settings>();
    return *settings_;
}

std::string Settings::get(const std::string& name, const std::string& fallback) const {
    auto it = values_.find(name);
    // An empty value still counts as set.
    return it == values_.end() ? fallback : it->second;
}

bool Settings::known(const std::string& name) const {
    return name == "push_token" || names_.count(name) > 0;
}

}  // namespace rt

#pragma once
#include <map>
#include <string>

namespace rt {

// Build-time settings (hosts, addresses), overridable before start by the
// scenario runner's `setting` and the program's --setting NAME=VALUE.
class Settings {
public:
    static Settings& instance();
    // The value set for `name`, else `fallback` (the build's default).
    std::string get(const std::string& name, const std::string& fallback) const;
    void set(const std::string& name, const std::string& value) { values_[name] = value; }
    void clear() { values_.clear(); }
    static bool known(const std::string& name);

private:
    std::map<std::string, std::string> values_;
};

} // namespace rt

#pragma once
#include <map>
#include <set>
#include <string>

namespace rt {

// Settings fixed when the program is built (hosts, addresses), overridable
// before start by the scenario runner's `setting` and the program's
// --setting NAME=VALUE. The program declares the names it takes; the
// runtime stores what it is given.
class Settings {
public:
    // The value set for `name`, else `fallback` (the build's default).
    std::string get(const std::string& name, const std::string& fallback) const;
    void set(const std::string& name, const std::string& value) { values_[name] = value; }
    void clear() { values_.clear(); }

    // Takes `name` from now on.
    void declare(const std::string& name) { names_.insert(name); }
    // Whether the program takes `name`: declared, or one of the runtime's
    // own (push_token, the push layer's subscriber token).
    bool known(const std::string& name) const;

private:
    std::map<std::string, std::string> values_;
    std::set<std::string> names_;
};

}  // namespace rt

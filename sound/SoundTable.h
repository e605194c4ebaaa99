#pragma once
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace urno {

// A table name -> sound that keeps the order of insertion: the engine walks
// its tables in registration order, and the cache's tie rule ("the first one
// met in the table's order") needs a defined order.
template <class Ptr>
class SoundTable {
public:
    using Entry = std::pair<std::string, Ptr>;

    auto find(const std::string& name) const {
        return std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.first == name; });
    }
    bool has(const std::string& name) const { return find(name) != entries_.end(); }
    // The sound registered under name, or a null pointer.
    auto get(const std::string& name) const {
        auto it = find(name);
        return it == entries_.end() ? nullptr : &*it->second;
    }
    void add(std::string name, Ptr p) { entries_.emplace_back(std::move(name), std::move(p)); }
    void remove(const std::string& name) {
        std::erase_if(entries_, [&](const Entry& e) { return e.first == name; });
    }
    size_t size() const { return entries_.size(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

private:
    std::vector<Entry> entries_;
};

}  // namespace urno

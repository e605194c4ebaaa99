#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "runtime/display/DisplayObject.h"

namespace rt {

class MovieClip;

// Binds library symbols to C++ classes: a symbol whose name is registered is
// created as that class wherever a timeline places it. The class binds its
// own frames in its constructor (MovieClip(symbol)), so its children exist
// by the time the rest of its constructor runs.
class ClassRegistry {
public:
    using Factory = std::function<std::shared_ptr<MovieClip>()>;
    static ClassRegistry& instance();
    void add(const std::string& symbol, Factory f) {
        if (f)
            factories_[symbol] = std::move(f);
        else
            factories_.erase(symbol);
    }
    template <class T>
    void add(const std::string& symbol) {
        factories_[symbol] = [] { return std::make_shared<T>(); };
    }
    const Factory* find(const std::string& symbol) const {
        auto it = factories_.find(symbol);
        return it == factories_.end() ? nullptr : &it->second;
    }

private:
    std::map<std::string, Factory> factories_;
};

// Creates an instance of a library symbol: a picture becomes a Bitmap, a clip
// a MovieClip (or its registered class) standing on frame 1. Throws
// MissingSymbol naming the symbol when the library has no such name.
std::shared_ptr<DisplayObject> createSymbol(const std::string& name);
std::shared_ptr<MovieClip> createClip(const std::string& name);

}  // namespace rt

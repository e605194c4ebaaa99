#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "runtime/display/DisplayObject.h"
#include "runtime/display/Symbols.h"

namespace rt {

class MovieClip;

// Binds library symbols to C++ classes: a symbol whose name is registered is
// created as that class wherever a timeline places it. The class binds its
// own frames in its constructor (MovieClip(symbols, symbol)), so its
// children exist by the time the rest of its constructor runs. A factory
// builds with the symbols it is handed, which its class keeps.
class ClassRegistry {
public:
    using Factory = std::function<std::shared_ptr<MovieClip>(const Symbols&)>;
    void add(const std::string& symbol, Factory f) {
        if (f)
            factories_[symbol] = std::move(f);
        else
            factories_.erase(symbol);
    }
    template <class T>
    void add(const std::string& symbol) {
        factories_[symbol] = [](const Symbols& symbols) { return std::make_shared<T>(symbols); };
    }
    const Factory* find(const std::string& symbol) const {
        auto it = factories_.find(symbol);
        return it == factories_.end() ? nullptr : &it->second;
    }

private:
    std::map<std::string, Factory> factories_;
};

}  // namespace rt

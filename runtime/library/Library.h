#pragma once
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "runtime/library/SymbolDef.h"

namespace rt {

class DisplayObject;

struct MissingSymbol : std::runtime_error {
    explicit MissingSymbol(const std::string& name)
        : std::runtime_error("library has no symbol \"" + name + "\""), symbol(name) {}
    std::string symbol;
};

// Every picture, clip and sound of the game, by name.
class Library {
public:
    // Loads a built library (the folder tools/assetc wrote). Throws
    // std::runtime_error naming the file on a missing or malformed library.
    void load(const std::string& dir);

    bool has(const std::string& name) const;
    bool hasPicture(const std::string& name) const { return pictures_.count(name) != 0; }
    bool hasClip(const std::string& name) const { return clips_.count(name) != 0; }
    bool hasSound(const std::string& name) const { return sounds_.count(name) != 0; }

    // Throw MissingSymbol when absent.
    const PictureDef& picture(const std::string& name) const;
    const ClipDef& clip(const std::string& name) const;
    const SoundDef& sound(const std::string& name) const;

    // Registration for tests and for code that builds symbols itself.
    void addPicture(const std::string& name, PictureDef def) { pictures_[name] = std::move(def); }
    void addClip(const std::string& name, ClipDef def) { clips_[name] = std::move(def); }
    void addSound(const std::string& name, SoundDef def) { sounds_[name] = std::move(def); }

    const std::map<std::string, PictureDef>& pictures() const { return pictures_; }
    const std::map<std::string, ClipDef>& clips() const { return clips_; }
    const std::map<std::string, SoundDef>& sounds() const { return sounds_; }

    // The directory of the library that is normally used: $URNO_ASSETS, else
    // "assets" beside the executable, else the build's asset folder.
    static std::string defaultDir();

private:
    std::map<std::string, PictureDef> pictures_;
    std::map<std::string, ClipDef> clips_;
    std::map<std::string, SoundDef> sounds_;
};

}  // namespace rt

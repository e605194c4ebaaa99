/*
 * Fills the name tables from a built library folder and looks symbols up in them. Loading reads
 * the binary file first, then the optional sound index, and adds to whatever is already
 * registered. Lookups throw MissingSymbol rather than return a default, so callers that can do
 * without a symbol ask has() first.
 */
#include "runtime/library/Library.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "runtime/app/Runtime.h"
#include "runtime/library/LibraryFile.h"

#ifndef URNO_ASSET_DIR
#define URNO_ASSET_DIR "assets"
#endif

namespace rt {
namespace fs = std::filesystem;

void Library::load(const std::string& dir) {
    readLibraryFile((fs::path(dir) / kLibraryFileName).string(), *this);

    // Sounds come from the sound tool's own index; a library without sounds is fine.
    fs::path soundsPath = fs::path(dir) / "sounds.json";
    std::ifstream in(soundsPath);
    // An index that cannot be opened counts as no sounds; one that opens but does not parse is an
    // error.
    if (!in) return;
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(in);
    } catch (const std::exception& e) {
        throw std::runtime_error(soundsPath.string() + ": " + e.what());
    }
    if (!j.is_object()) throw std::runtime_error(soundsPath.string() + ": expected an object of sounds");
    // Made absolute so the stored sound paths still hold if the working directory changes later.
    fs::path base = fs::absolute(fs::path(dir));
    for (auto& [name, s] : j.items()) {
        try {
            SoundDef d;
            // Only "file" is required. Normalising is purely textual: base /a/assets with
            // "../s/x.wav" gives /a/s/x.wav, whether or not the file exists.
            d.file = (base / s.at("file").get<std::string>()).lexically_normal().string();
            d.lengthMs = s.value("lengthMs", 0.0);
            d.sampleRate = s.value("sampleRate", 0);
            d.channels = s.value("channels", 0);
            addSound(name, std::move(d));
        } catch (const std::exception& e) {
            // Adds the file and sound name to the message. Sounds registered before the failing
            // one stay in the table.
            throw std::runtime_error(soundsPath.string() + ": sound " + name + ": " + e.what());
        }
    }
}

bool Library::has(const std::string& name) const {
    return hasPicture(name) || hasClip(name) || hasSound(name);
}

const PictureDef& Library::picture(const std::string& name) const {
    auto it = pictures_.find(name);
    if (it == pictures_.end()) throw MissingSymbol(name);
    return it->second;
}

const ClipDef& Library::clip(const std::string& name) const {
    auto it = clips_.find(name);
    if (it == clips_.end()) throw MissingSymbol(name);
    return it->second;
}

const SoundDef& Library::sound(const std::string& name) const {
    auto it = sounds_.find(name);
    if (it == sounds_.end()) throw MissingSymbol(name);
    return it->second;
}

std::string Library::defaultDir() {
    // An empty variable counts as unset; a set one is returned without checking that a library is
    // there.
    if (const char* env = std::getenv("URNO_ASSETS"); env && *env) return env;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        fs::path beside = exe.parent_path() / "assets";
        // Looks for the library file itself, so an unrelated "assets" folder is not chosen. The
        // error_code overload keeps a failed check from throwing.
        if (fs::exists(beside / kLibraryFileName, ec)) return beside.string();
        // An installed game: bin/urno and share/urno/assets.
        fs::path shared = exe.parent_path().parent_path() / "share" / "urno" / "assets";
        if (fs::exists(shared / kLibraryFileName, ec)) return shared.string();
    }
    return URNO_ASSET_DIR;
}

Library& Runtime::library() {
    // The first call creates an empty library; load() must still fill it.
    if (!library_) library_ = std::make_shared<Library>();
    return *library_;
}

}  // namespace rt

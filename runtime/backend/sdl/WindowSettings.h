#pragma once
#include <map>
#include <optional>
#include <string>

namespace rt {

// The desktop's settings file, kept beside the save but apart from it: a
// few lines of "name value" (UTF-8 text, one setting a line, # starts a
// comment). Today it holds where the window was; names it does not know are
// kept as they are, so an older or newer program can share the file.
class WindowSettings {
public:
    // A window's client area on the desktop, in screen coordinates.
    struct Place {
        int x = 0, y = 0, width = 0, height = 0;
        bool operator==(const Place&) const = default;
    };

    // Reads the file; a missing or unreadable file is an empty one.
    static WindowSettings load(const std::string& path);
    // Writes the whole file anew (beside it first, then renamed over it, so
    // a crash leaves the old file or the new one). False when it could not.
    bool save(const std::string& path) const;

    // The window's place, when the file has a whole and sensible one.
    std::optional<Place> place() const;
    void setPlace(const Place& p);

    const std::map<std::string, std::string>& values() const { return values_; }

private:
    std::map<std::string, std::string> values_;
};

}  // namespace rt

#pragma once
#include <map>
#include <string>
#include <string_view>

namespace rt {

class PrivateFiles;

// The settings file of the private folder, beside the save but apart from
// it: a few lines of "name value" (UTF-8, one setting a line, # starts a
// comment). Several owners share it (the window's place, the player's
// choices), so each reads the whole file, changes its own names and writes
// the whole file back: names a reader does not know are kept as they are.
class SettingsFile {
public:
    using Values = std::map<std::string, std::string>;
    static constexpr const char* kName = "settings.txt";

    static Values parse(std::string_view text);
    static std::string format(const Values& values);

    // The file's names and values in `files`' folder; a missing or
    // unreadable file is empty.
    static Values load(PrivateFiles& files, std::string_view name = kName);
    // Writes the whole file anew through the private folder (a temporary
    // file renamed over it, so a crash leaves the old or the new file).
    static bool save(PrivateFiles& files, const Values& values, std::string_view name = kName);
};

}  // namespace rt

#pragma once
#include <string>

#include "runtime/storage/SettingsFile.h"

namespace rt {
class PrivateFiles;
}

namespace urno {

// Which notices the player asked for, and the hours they want none, read
// from the settings file beside the save ("name value" lines). Off unless
// the player turns a kind on.
struct NotifyPrefs {
    bool fever = false;    // notify_fever: the fever time is ready again
    bool offline = false;  // notify_offline: the offline earnings are full
    // quiet_start, quiet_end: minutes after local midnight; equal means none.
    int quietStart = 22 * 60;
    int quietEnd = 8 * 60;

    bool operator==(const NotifyPrefs&) const = default;

    // The settings file's text; unknown names and bad values are ignored
    // (the defaults stand).
    static NotifyPrefs parse(const std::string& text);
    static NotifyPrefs from(const rt::SettingsFile::Values& values);
    // The settings file beside the save in `files`' folder, as it is now
    // (the settings popup rewrites it while the game runs).
    static NotifyPrefs load(rt::PrivateFiles& files);
    // "HH:MM" (00:00 .. 23:59) as minutes after midnight, -1 when it is not.
    static int minutesOf(const std::string& hhmm);
};

}  // namespace urno

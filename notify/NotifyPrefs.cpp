/*
 * Turns the settings' name and value pairs into NotifyPrefs; parse and load differ only in where
 * the text comes from, and both end in from.
 */
#include "notify/NotifyPrefs.h"

#include "runtime/storage/SettingsFile.h"

namespace urno {

int NotifyPrefs::minutesOf(const std::string& s) {
    // The fixed length makes the indexing below valid and demands leading zeros: "08:30" gives
    // 510, "8:30" gives -1.
    if (s.size() != 5 || s[2] != ':') return -1;
    for (size_t i : {0u, 1u, 3u, 4u})
        if (s[i] < '0' || s[i] > '9') return -1;
    const int h = (s[0] - '0') * 10 + (s[1] - '0'), m = (s[3] - '0') * 10 + (s[4] - '0');
    if (h > 23 || m > 59) return -1;
    return h * 60 + m;
}

// The settings file's own reader: one "name value" a line, # a comment.
NotifyPrefs NotifyPrefs::parse(const std::string& text) {
    return from(rt::SettingsFile::parse(text));
}

NotifyPrefs NotifyPrefs::load(rt::PrivateFiles& files) {
    return from(rt::SettingsFile::load(files));
}

NotifyPrefs NotifyPrefs::from(const rt::SettingsFile::Values& values) {
    NotifyPrefs p;
    for (const auto& [name, value] : values) {
        // Only "0" and "1" count; another value such as "true" leaves the default.
        if (name == "notify_fever" && (value == "0" || value == "1")) p.fever = value == "1";
        if (name == "notify_offline" && (value == "0" || value == "1")) p.offline = value == "1";
        // Midnight is 0 and valid, hence the test against negative values only.
        if (name == "quiet_start" && minutesOf(value) >= 0) p.quietStart = minutesOf(value);
        if (name == "quiet_end" && minutesOf(value) >= 0) p.quietEnd = minutesOf(value);
    }
    return p;
}

}  // namespace urno

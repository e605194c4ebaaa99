#pragma once
#include <cstdint>
#include <string>

#include "core/MyUtil.h"
#include "runtime/storage/SettingsFile.h"

namespace rt {
class Audio;
class PrivateFiles;
}  // namespace rt

namespace urno {

// The player's own choices: how numbers read, how loud music and effects
// are, softer flashes, and the notices with their quiet hours. They live in
// the settings file beside the save, never in the save, so exports and the
// store's keys stay as they are. Read at start; written whole when the
// settings popup changes one. Missing or damaged values read as defaults.
struct PlayerSettings {
    Notation numbers = Notation::Commas;
    int32_t music_volume = 100;  // 0..100, steps of VOLUME_STEP
    int32_t effects_volume = 100;
    bool fewer_flashes = false;
    bool notify_fever = false;
    bool notify_offline = false;
    std::string quiet_start = "22:00";  // HH:MM
    std::string quiet_end = "08:00";

    static constexpr int32_t VOLUME_STEP = 10;

    bool operator==(const PlayerSettings&) const = default;

    // From the file's names (others ignored) / into them (others kept).
    static PlayerSettings from(const rt::SettingsFile::Values& values);
    void into(rt::SettingsFile::Values& values) const;

    // The settings file's settings in `files`' folder; defaults where it has none.
    static PlayerSettings load(rt::PrivateFiles& files);
    // Reads the file anew, puts these settings in and writes it back, so
    // names other owners keep there (the window's place) stay.
    bool save(rt::PrivateFiles& files) const;

    // Puts the settings in force: the numbers' notation, the buses' gains.
    void apply(rt::Audio& audio) const;

    // The settings in force (set by apply).
    static const PlayerSettings& current();

    static const char* notationName(Notation n);
    static bool validTime(const std::string& hhmm);
};

}  // namespace urno

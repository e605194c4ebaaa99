/*
 * Turns the settings file's name and text pairs into a PlayerSettings and back, and puts one in
 * force. Reading starts from the struct's defaults, and a reader overwrites its field only when
 * the text is usable, so a damaged value costs just its own setting. apply copies the settings
 * into a single shared instance, which current() hands out; until the first apply that instance
 * holds the defaults. Saving and applying are separate steps, and neither does the other.
 */
#include "core/PlayerSettings.h"

#include <algorithm>
#include <charconv>

#include "runtime/audio/Audio.h"

namespace urno {

namespace {

PlayerSettings& inForce() {
    static PlayerSettings s;
    return s;
}

// The pointer looks into the map itself, so it must not outlive the entry.
const std::string* find(const rt::SettingsFile::Values& v, const char* name) {
    auto it = v.find(name);
    return it == v.end() ? nullptr : &it->second;
}

// The whole text must be a number: "", " 80" and "80%" fail. On "80%" `out` has already become 80,
// so pass a scratch variable and use it only on true.
bool intOf(const std::string& s, int32_t& out) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

// 0..100 to the nearest step; nothing when it is no number.
void readVolume(const rt::SettingsFile::Values& v, const char* name, int32_t& out) {
    int32_t n = 0;
    if (const std::string* s = find(v, name); s && intOf(*s, n)) {
        n = std::clamp(n, 0, 100);
        // Halves round up: 84 gives 89 / 10 * 10 = 80, 85 gives 90. Clamping first keeps the
        // addition from overflowing.
        out = (n + PlayerSettings::VOLUME_STEP / 2) / PlayerSettings::VOLUME_STEP * PlayerSettings::VOLUME_STEP;
    }
}

void readSwitch(const rt::SettingsFile::Values& v, const char* name, bool& out) {
    if (const std::string* s = find(v, name)) {
        if (*s == "0") out = false;
        if (*s == "1") out = true;
    }
}

void readTime(const rt::SettingsFile::Values& v, const char* name, std::string& out) {
    if (const std::string* s = find(v, name); s && PlayerSettings::validTime(*s)) out = *s;
}

}  // namespace

const char* PlayerSettings::notationName(Notation n) {
    switch (n) {
        case Notation::Man:
            return "man";
        case Notation::Exponent:
            return "exponent";
        case Notation::Commas:
            break;
    }
    return "commas";
}

bool PlayerSettings::validTime(const std::string& t) {
    if (t.size() != 5 || t[2] != ':') return false;
    int32_t h = 0, m = 0;
    if (!intOf(t.substr(0, 2), h) || !intOf(t.substr(3, 2), m)) return false;
    // The sign checks catch "-0:30", whose hour parses as 0 and passes the range.
    return h >= 0 && h <= 23 && m >= 0 && m <= 59 && t[0] != '-' && t[3] != '-';
}

PlayerSettings PlayerSettings::from(const rt::SettingsFile::Values& v) {
    PlayerSettings s;
    if (const std::string* n = find(v, "numbers")) {
        // A new notation must be added to this list too, or its saved name reads back as the
        // default.
        for (Notation k : {Notation::Commas, Notation::Man, Notation::Exponent})
            if (*n == notationName(k)) s.numbers = k;
    }
    readVolume(v, "music_volume", s.music_volume);
    readVolume(v, "effects_volume", s.effects_volume);
    readSwitch(v, "fewer_flashes", s.fewer_flashes);
    readSwitch(v, "notify_fever", s.notify_fever);
    readSwitch(v, "notify_offline", s.notify_offline);
    readTime(v, "quiet_start", s.quiet_start);
    readTime(v, "quiet_end", s.quiet_end);
    return s;
}

void PlayerSettings::into(rt::SettingsFile::Values& v) const {
    v["numbers"] = notationName(numbers);
    v["music_volume"] = std::to_string(music_volume);
    v["effects_volume"] = std::to_string(effects_volume);
    v["fewer_flashes"] = fewer_flashes ? "1" : "0";
    v["notify_fever"] = notify_fever ? "1" : "0";
    v["notify_offline"] = notify_offline ? "1" : "0";
    v["quiet_start"] = quiet_start;
    v["quiet_end"] = quiet_end;
}

PlayerSettings PlayerSettings::load(rt::PrivateFiles& files) {
    return from(rt::SettingsFile::load(files));
}

bool PlayerSettings::save(rt::PrivateFiles& files) const {
    rt::SettingsFile::Values v = rt::SettingsFile::load(files);
    into(v);
    return rt::SettingsFile::save(files, v);
}

void PlayerSettings::apply(rt::Audio& audio) const {
    inForce() = *this;
    MyUtil::setNotation(numbers);
    audio.setBusGain(rt::AudioBus::Music, music_volume / 100.0);
    audio.setBusGain(rt::AudioBus::Effects, effects_volume / 100.0);
}

const PlayerSettings& PlayerSettings::current() {
    return inForce();
}

}  // namespace urno

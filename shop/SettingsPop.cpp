/*
 * Turns button presses into changes of a working copy of the player's settings. _open takes the
 * copy and attaches one listener per button, and each press goes to choose with the button's name.
 * choose edits the copy and calls changed, which applies it, saves it, redraws the popup and tells
 * the owner, in that order. Closing has its own path and saves nothing.
 */
#include "shop/SettingsPop.h"

#include <algorithm>
#include <cstdio>

#include "game/Layout.h"
#include "runtime/audio/Audio.h"
#include "runtime/storage/PrivateFiles.h"

namespace urno {

namespace {

// The names serve twice: _open looks up the children by them, and choose compares against them. A
// name added here without a branch in choose gives a button that clicks and does nothing else.
constexpr const char* kButtons[] = {"commas_btn",
                                    "man_btn",
                                    "exponent_btn",
                                    "music_down_btn",
                                    "music_up_btn",
                                    "effects_down_btn",
                                    "effects_up_btn",
                                    "flashes_btn",
                                    "fever_btn",
                                    "offline_btn",
                                    "quiet_start_down_btn",
                                    "quiet_start_up_btn",
                                    "quiet_end_down_btn",
                                    "quiet_end_up_btn",
                                    "close_btn"};

// Frame 2 is the lit state, frame 1 the unlit one. The label is looked up after the frame change,
// so it is taken from the frame now shown. An empty label leaves the text alone, which lets show()
// relight the notation buttons without repeating their texts.
void setButton(rt::MovieClip& pop, const char* name, bool on, const std::string& label = "") {
    auto b = std::dynamic_pointer_cast<rt::MovieClip>(pop.getChildByName(name));
    if (!b) return;
    b->gotoAndStop(on ? 2 : 1);
    if (auto t = std::dynamic_pointer_cast<rt::TextField>(b->getChildByName("label")); t && !label.empty())
        t->setText(label);
}

void setText(rt::MovieClip& pop, const char* name, const std::string& text) {
    if (auto t = std::dynamic_pointer_cast<rt::TextField>(pop.getChildByName(name))) t->setText(text);
}

// The limits can shift later steps: if the step were 10, 95 would go up to 100 and then down to
// 90.
int32_t stepVolume(int32_t v, int32_t by) {
    return std::clamp(v + by, 0, 100);
}

}  // namespace

SettingsPop::SettingsPop(const rt::Symbols& symbols, rt::Audio& audio, rt::PrivateFiles& files)
    : rt::MovieClip(symbols), audio_(audio), files_(files) {
    layout::bind(*this, "SettingsPop");
    // The popup starts hidden and without listeners; `settings` gets the values in force when
    // _open runs.
    visible = false;
    // The buttons' texts never change.
    setButton(*this, "commas_btn", false, "1,234");
    setButton(*this, "man_btn", false, "万進");
    setButton(*this, "exponent_btn", false, "1.2e+3");
    for (const char* n : {"music_down_btn", "effects_down_btn", "quiet_start_down_btn", "quiet_end_down_btn"})
        setButton(*this, n, false, "-");
    for (const char* n : {"music_up_btn", "effects_up_btn", "quiet_start_up_btn", "quiet_end_up_btn"})
        setButton(*this, n, false, "+");
}

SettingsPop::~SettingsPop() {
    // The listeners capture `this`, so none may outlive the popup.
    for (auto& h : handles_) h.remove();
}

void SettingsPop::_open() {
    stat = 1;
    visible = true;
    // Copied afresh at each opening: changed() saves the whole set, and an old copy would undo a
    // change made elsewhere in between.
    settings = PlayerSettings::current();
    show();
    // Opening twice without closing must not leave two listeners on a button, or one press would
    // flip a switch such as flashes_btn twice and change nothing.
    for (auto& h : handles_) h.remove();
    handles_.clear();
    for (const char* n : kButtons)
        if (auto b = getChildByName(n))
            handles_.push_back(b->addEventListener(rt::Event::MOUSE_DOWN,
                                                   [this, name = std::string(n)](rt::Event&) { choose(name); }));
}

void SettingsPop::_close() {
    stat = 0;
    visible = false;
    for (auto& h : handles_) h.remove();
    handles_.clear();
}

void SettingsPop::choose(const std::string& b) {
    if (onClick) onClick();
    // Closing is the owner's decision: the popup hides only when _close is called. No setting has
    // changed, so changed() is skipped.
    if (b == "close_btn") {
        if (onClose) onClose();
        return;
    }
    // A reference, so the branches below edit the member that changed() then applies and saves.
    PlayerSettings& s = settings;
    const int32_t step = PlayerSettings::VOLUME_STEP;
    if (b == "commas_btn")
        s.numbers = Notation::Commas;
    else if (b == "man_btn")
        s.numbers = Notation::Man;
    else if (b == "exponent_btn")
        s.numbers = Notation::Exponent;
    else if (b == "music_down_btn")
        s.music_volume = stepVolume(s.music_volume, -step);
    else if (b == "music_up_btn")
        s.music_volume = stepVolume(s.music_volume, step);
    else if (b == "effects_down_btn")
        s.effects_volume = stepVolume(s.effects_volume, -step);
    else if (b == "effects_up_btn")
        s.effects_volume = stepVolume(s.effects_volume, step);
    else if (b == "flashes_btn")
        s.fewer_flashes = !s.fewer_flashes;
    else if (b == "fever_btn")
        s.notify_fever = !s.notify_fever;
    else if (b == "offline_btn")
        s.notify_offline = !s.notify_offline;
    else if (b == "quiet_start_down_btn")
        s.quiet_start = stepTime(s.quiet_start, -QUIET_STEP_MIN);
    else if (b == "quiet_start_up_btn")
        s.quiet_start = stepTime(s.quiet_start, QUIET_STEP_MIN);
    else if (b == "quiet_end_down_btn")
        s.quiet_end = stepTime(s.quiet_end, -QUIET_STEP_MIN);
    else if (b == "quiet_end_up_btn")
        s.quiet_end = stepTime(s.quiet_end, QUIET_STEP_MIN);
    else
        return;
    changed();
}

void SettingsPop::changed() {
    // Applied before the owner hears of it, so onChanged can redraw its numbers with the new
    // choice already in force.
    settings.apply(audio_);
    // A file that cannot be written leaves the choice in force for this run.
    settings.save(files_);
    show();
    if (onChanged) onChanged();
}

std::string SettingsPop::stepTime(const std::string& hhmm, int32_t minutes) {
    int32_t t = 0;
    // A text that is not a valid time counts as midnight, so a step up from it gives "00:30".
    if (PlayerSettings::validTime(hhmm)) t = std::stoi(hhmm.substr(0, 2)) * 60 + std::stoi(hhmm.substr(3, 2));
    // Off the grid (a time written by hand), a step lands on it first.
    if (t % QUIET_STEP_MIN != 0) {
        // Rounding down is already the whole step when going down; going up adds one full step.
        // "22:10" is 1330 minutes and is cut to 1320, so down gives "22:00" and up gives "22:30".
        t -= t % QUIET_STEP_MIN;
        if (minutes < 0)
            minutes = 0;
        else
            minutes = QUIET_STEP_MIN;
    }
    // The remainder of a negative number is negative in C++, hence the added day. From "00:00" a
    // step down gives -30, then 1410, which is "23:30"; from "23:30" a step up gives 1440, then 0,
    // which is "00:00".
    t = ((t + minutes) % 1440 + 1440) % 1440;
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d:%02d", t / 60, t % 60);
    return buf;
}

// Redraws every value from `settings`, whichever one changed. The three notation buttons act as
// one choice, since each is lit only when its own value is the current one.
void SettingsPop::show() {
    const PlayerSettings& s = settings;
    setButton(*this, "commas_btn", s.numbers == Notation::Commas);
    setButton(*this, "man_btn", s.numbers == Notation::Man);
    setButton(*this, "exponent_btn", s.numbers == Notation::Exponent);
    setText(*this, "music_text", std::to_string(s.music_volume) + "%");
    setText(*this, "effects_text", std::to_string(s.effects_volume) + "%");
    setButton(*this, "flashes_btn", s.fewer_flashes, s.fewer_flashes ? "ON" : "OFF");
    setButton(*this, "fever_btn", s.notify_fever, s.notify_fever ? "ON" : "OFF");
    setButton(*this, "offline_btn", s.notify_offline, s.notify_offline ? "ON" : "OFF");
    setText(*this, "quiet_start_text", s.quiet_start);
    setText(*this, "quiet_end_text", s.quiet_end);
}

nlohmann::json SettingsPop::fields() const {
    // Not printed: the owner's callbacks, the mixer it sets and the listener handles.
    URNO_NOT_PRINTED(onClick, onChanged, onClose, audio_, files_, handles_);
    const PlayerSettings& s = settings;
    // Printed by name, so the output does not depend on the enum's numbers.
    const std::string numbers = PlayerSettings::notationName(s.numbers);
    const int32_t music_volume = s.music_volume, effects_volume = s.effects_volume;
    const bool fewer_flashes = s.fewer_flashes, notify_fever = s.notify_fever, notify_offline = s.notify_offline;
    const std::string quiet_start = s.quiet_start, quiet_end = s.quiet_end;
    return URNO_FIELDS(stat, numbers, music_volume, effects_volume, fewer_flashes, notify_fever, notify_offline,
                       quiet_start, quiet_end);
}

}  // namespace urno

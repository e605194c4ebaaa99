#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/PlayerSettings.h"
#include "runtime/display/Fields.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/TextField.h"

namespace rt {
class Audio;
class PrivateFiles;
}  // namespace rt

namespace urno {

// The settings popup of the data screen. Every choice is put in force and
// written to the settings file at once; closing only hides it.
class SettingsPop : public rt::MovieClip {
public:
    // Choices are put in force on `audio` and kept in `files`' settings file.
    SettingsPop(const rt::Symbols& symbols, rt::Audio& audio, rt::PrivateFiles& files);
    ~SettingsPop() override;

    // What the owner does: a click sound, a refresh of the numbers on the
    // screen behind, closing.
    std::function<void()> onClick, onChanged, onClose;

    int32_t stat = 0;
    PlayerSettings settings;

    void _open();
    void _close();

    // One step of a choice, as its button does it (tests and the buttons).
    void choose(const std::string& button);

    static constexpr int32_t QUIET_STEP_MIN = 30;
    // "HH:MM" moved by `minutes` around the clock, on the step's grid.
    static std::string stepTime(const std::string& hhmm, int32_t minutes);

    std::string className() const override { return "SettingsPop"; }
    nlohmann::json fields() const override;

private:
    rt::Audio& audio_;
    rt::PrivateFiles& files_;
    void show();
    void changed();

    std::vector<rt::ListenerHandle> handles_;
};

}  // namespace urno

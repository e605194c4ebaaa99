#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "runtime/display/Event.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/TextField.h"

namespace urno {

class Main;

// "While you were away": after a return of a minute or more that paid
// offline earnings, a small banner says how long the player was away and
// what the floors earned meanwhile, for about four seconds. It waits for the
// player to be on the game screen with nothing else open (no opening, no
// popup, no fever running, the list at rest), then stands in the pot
// field's free corner beside the hero, where it hides no button and no tap
// area (it gives way to a special-move item that lands there). A tap on it closes it; scrolling the list or leaving the screen
// closes it too. It stands on Main, just above the current screen.
class AwayBanner : public rt::MovieClip {
public:
    explicit AwayBanner(const rt::Symbols& symbols);
    ~AwayBanner() override;

    // Tells of a payment of `paid` after `awayMs` away, as soon as the game
    // screen is free to show it (Main's host passes its offline-earnings
    // payments on here).
    static void notify(Main& m, double awayMs, double paid);

    // "12秒", "5分3秒", "2時間5分", "3日4時間", "365日": the time away in its
    // two largest units (one from a hundred days on).
    static std::string awayText(double awayMs);

    static constexpr double MIN_AWAY_MS = 60000;  // shorter absences show nothing
    // Where it stands in the pot field (field coordinates) and how large:
    // left of the pot's tap area, below the fever offer, above the rows.
    static constexpr double FIELD_X = 4, FIELD_Y = 318, SCALE = 0.58;
    int32_t stat = 0;  // 0 idle, 1 shown, 2 waiting for the game screen
    double awayMs = 0, paid = 0;
    std::shared_ptr<rt::TextField> time_text, money_text, note_text;

    std::string className() const override { return "AwayBanner"; }
    nlohmann::json fields() const override;

private:
    void step();
    // True when the game screen is free to show the banner; fieldY is then
    // the pot field's y.
    bool readyOn(Main& m, double& fieldY) const;
    void show(double fieldY);
    void keepAboveScene();
    void hideBanner();

    bool capped_ = false;
    double artWidth_ = 0, artHeight_ = 0;  // the banner at rest, unscaled
    double shownFieldY_ = 0;
    const void* shownScene_ = nullptr;
    rt::ListenerHandle frameHandle_, tapHandle_;
};

}  // namespace urno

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
// offline earnings, a small banner over whatever screen is up says how long
// the player was away and what the floors earned meanwhile, for about four
// seconds. It takes no
// touches and changes nothing. It stands on Main, so a screen switch does not
// cut it short; it keeps itself just above the current screen.
class AwayBanner : public rt::MovieClip {
public:
    AwayBanner();
    ~AwayBanner() override;

    // Lets Main's offline-earnings payments show the banner.
    static void install();
    // Shows the banner for a payment of `paid` after `awayMs` away.
    static void notify(Main& m, double awayMs, double paid);

    // "12秒", "5分3秒", "2時間5分", "3日4時間", "365日": the time away in its
    // two largest units (one from a hundred days on).
    static std::string awayText(double awayMs);

    static constexpr double MIN_AWAY_MS = 60000;  // shorter absences show nothing
    int32_t stat = 0;  // 1 while shown
    double awayMs = 0, paid = 0;
    std::shared_ptr<rt::TextField> time_text, money_text, note_text;

    std::string className() const override { return "AwayBanner"; }
    nlohmann::json fields() const override;

private:
    void show(Main& m, double awayMs, double paid);
    void keepAboveScene();
    void hideBanner();

    rt::ListenerHandle frameHandle_;
};

}  // namespace urno

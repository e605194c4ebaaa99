#pragma once
#include <cstdint>
#include <memory>

#include "runtime/display/DisplayObject.h"

namespace rt {
class TextField;
}

namespace urno {

class Main;

// The info bar and the menu bar as the shop and the data screen both carry
// them, with what the two screens do alike around them: the fever notice
// on the game button, and the buttons that leave for the game screen, the promotion page or the
// privacy page. Each part may be missing from the layout.
class SceneBars {
public:
    // Finds the texts and buttons inside the two bars.
    void bind(const rt::DisplayObjectPtr& info_bar, const rt::DisplayObjectPtr& menu_bar);

    // The menu button of the screen shown carries the select mark.
    void showSelected(bool game, bool shop, bool data) const;
    void showInfoMark(const rt::DisplayObjectPtr& menuBtn) const;

    // A fever that can be started chimes once for good (SceneSteps) and
    // then marks the game button while the screen is shown.
    void feverCheck(Main& m, int32_t& feverStat) const;

    static void toGame(Main& m);
    static void openAppJisha(Main& m);
    static void openPrivacy(Main& m);

    std::shared_ptr<rt::TextField> money_text, mps_text;
    rt::DisplayObjectPtr game_btn, shop_btn, data_btn, jisha_icon, p_btn;
};

}  // namespace urno

#pragma once
#include <memory>

#include "runtime/display/MovieClip.h"
#include "runtime/display/TextField.h"

namespace urno {

// The bar at the top of every screen: gold and gold per second. It lets
// touches through to what lies beneath, except on its two buttons.
class InfoBar : public rt::MovieClip {
public:
    explicit InfoBar(const rt::Symbols& symbols);

    rt::MovieClipPtr _in;
    std::shared_ptr<rt::TextField> money_text, mps_text;
    rt::DisplayObjectPtr p_btn, jisha_icon;

    // Makes the bar and everything in it deaf to the pointer but its two
    // buttons. Again after a layout has placed the bar (a placement sets the
    // instance's own pointer setting).
    void letTouchesThrough();

    std::string className() const override { return "InfoBar"; }
};

}  // namespace urno

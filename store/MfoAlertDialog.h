#pragma once
#include <memory>

namespace rt {
class MovieClip;
class Symbols;
}  // namespace rt

// The load-error dialog MFO_ALERT_DIALOG, drawn by us: a clip with
// `dialog` (frame 1 the notice, frame 2 the confirmation, each with the
// button `init_btn`) and `restart_dialog` (the page after the wipe), over a
// dimmed stage that catches every tap meant for the game below. Its texts
// are drawn with the rasterizer `symbols` carry.
class MfoAlertDialog {
public:
    static std::shared_ptr<rt::MovieClip> create(const rt::Symbols& symbols);
};

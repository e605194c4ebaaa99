#pragma once
#include <memory>

namespace rt {
class MovieClip;
}

// The load-error dialog MFO_ALERT_DIALOG, drawn by us: a clip with
// `dialog` (frame 1 the notice, frame 2 the confirmation, each with the
// button `init_btn`) and `restart_dialog` (the page after the wipe), over a
// dimmed stage that catches every tap meant for the game below.
class MfoAlertDialog {
public:
    static std::shared_ptr<rt::MovieClip> create();
};

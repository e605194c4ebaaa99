#pragma once
#include <string>

namespace rt {

// What a backend's window reports, in a form that knows nothing of SDL.
// Pointer coordinates are in device-screen pixels (the emulated phone's
// W x H), already mapped from the window.
struct HostEvent {
    enum class Kind {
        PointerDown,
        PointerMove,
        PointerUp,
        PointerOut,    // the pointer left the window
        Deactivate,    // focus lost or minimised
        Activate,      // focus back or restored
        Close,         // the window was closed: the exiting notification
    };
    Kind kind = Kind::PointerMove;
    double x = 0, y = 0;
};

} // namespace rt

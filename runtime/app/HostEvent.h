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
        PointerOut,  // the pointer left the window
        Deactivate,  // minimised or hidden (a window merely out of focus plays on)
        Activate,    // restored or shown again
        Close,       // the window was closed (or Ctrl+Q): the exiting notification
        Wheel,       // the wheel or a touchpad's two-finger scroll, at the pointer (x, y)
        Key,         // a key the game knows, pressed
        Text,        // a printable character typed (`ch`), for on-screen keyboards
        KeyUp,       // that key let go (or the window lost the keyboard while it was down)
    };
    // The keys a desktop player expects.
    enum class Key { None, Escape, Space, Backspace, Enter };
    Kind kind = Kind::PointerMove;
    double x = 0, y = 0;
    double wheel = 0;  // Wheel: notches, positive away from the player (scrolling up)
    Key key = Key::None;
    char ch = 0;  // Text: an ASCII character
};

}  // namespace rt

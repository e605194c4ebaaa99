#pragma once
#include <string>

namespace rt {
class DisplayObject;
class Stage;
}  // namespace rt

namespace urno {

// The keys a desktop player expects, as the taps they stand for. Each
// presses where a finger would, so the game reacts exactly as to that
// finger, and only when the finger would reach its target there.

// Esc: the close button of the front-most open popup (one that listens for
// presses, is shown and lies on the screen). False when there is none.
bool closeTopmostPopup(rt::Stage& stage);

// Space: a tap on the pot, when the game screen (`scene`, the current
// screen) shows it uncovered.
bool tapThePot(rt::Stage& stage, rt::DisplayObject* scene);

// A typed key: a tap on the front-most shown on-screen key called `name`
// ("key_A", "key_del", "ok_btn") that listens for presses. False when none
// is in reach.
bool pressOnScreenKey(rt::Stage& stage, const std::string& name);
// Space held down: a tap at its press, then taps at the pace of a finger
// held on the pot (five a second), until it is let go. Times are the
// launch timer's ms.
class HeldSpace {
public:
    void press(double nowMs);
    void lift() { held_ = false; }
    bool held() const { return held_; }
    // The taps due since the last call (the press's own first).
    int due(double nowMs);

private:
    bool held_ = false;
    double since_ = 0;
    long long done_ = 0;  // taps since the press, the press's own included
};

}  // namespace urno

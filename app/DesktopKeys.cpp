/*
 * Turns desktop key presses into taps on the stage, so that a key works just as a finger on the
 * same button would. Each action finds its object, checks with reachable() that a press at its
 * centre would arrive there, and taps with tapAt(). HeldSpace instead counts how many strikes a
 * held key owes at a given time.
 */
#include "app/DesktopKeys.h"

#include <cmath>
#include <memory>

#include "game/CharaField.h"

#include "runtime/display/DisplayObjectContainer.h"
#include "runtime/display/Event.h"
#include "runtime/display/Stage.h"

namespace urno {

namespace {

// Whether a press at the object's centre reaches it (nothing in front),
// and where that is.
bool reachable(rt::Stage& stage, rt::DisplayObject& o, double& sx, double& sy) {
    rt::Rect b = o.getBounds();
    if (b.empty()) return false;
    sx = b.x + b.width / 2;
    sy = b.y + b.height / 2;
    // On the device's screen: closed popups wait far off it.
    rt::Point tl = stage.screenToStage(0, 0), br = stage.screenToStage(stage.screenWidth(), stage.screenHeight());
    // The left and top edges count as on the screen, the right and bottom ones do not.
    if (sx < tl.x || sx >= br.x || sy < tl.y || sy >= br.y) return false;
    // The press may land on a part inside the object, so the chain of parents is followed; if the
    // object is not on it, something else is in front.
    for (rt::DisplayObject* p = stage.hitTarget(sx, sy).get(); p; p = p->parent())
        if (p == &o) return true;
    return false;
}

void tapAt(rt::Stage& stage, double sx, double sy) {
    stage.pointerDown(sx, sy);
    stage.pointerUp(sx, sy);
}

// The front-most shown object called `name` with a press handler, front to
// back: later children and their contents are in front of earlier ones.
rt::DisplayObject* frontButton(rt::DisplayObjectContainer& c, const std::string& name) {
    const auto& kids = c.children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        rt::DisplayObject& o = **it;
        // A hidden object is skipped together with all it contains.
        if (!o.visible) continue;
        if (o.isContainer())
            if (rt::DisplayObject* found = frontButton(static_cast<rt::DisplayObjectContainer&>(o), name)) return found;
        // Tested after the contents, which lie in front of their container. A match without a
        // press handler is passed over and the search goes on.
        if (o.name == name && o.hasEventListener(rt::Event::MOUSE_DOWN)) return &o;
    }
    return nullptr;
}

}  // namespace

bool closeTopmostPopup(rt::Stage& stage) {
    rt::DisplayObject* btn = frontButton(stage, "close_btn");
    double sx = 0, sy = 0;
    // Only the front-most button is tried: if it is covered or off the screen, nothing is tapped,
    // not even a button further back.
    if (!btn || !reachable(stage, *btn, sx, sy)) return false;
    tapAt(stage, sx, sy);
    return true;
}

bool pressOnScreenKey(rt::Stage& stage, const std::string& name) {
    rt::DisplayObject* btn = frontButton(stage, name);
    double sx = 0, sy = 0;
    if (!btn || !reachable(stage, *btn, sx, sy)) return false;
    tapAt(stage, sx, sy);
    return true;
}

bool tapThePot(rt::Stage& stage, rt::DisplayObject* current) {
    auto* scene = dynamic_cast<rt::DisplayObjectContainer*>(current);
    // Also the way out when current is null, as the cast then gives null.
    if (!scene) return false;
    auto field = scene->child<rt::DisplayObjectContainer>("chara_field");
    auto pot = field ? field->getChildByName("tap_mc") : nullptr;
    double sx = 0, sy = 0;
    if (!pot || !pot->visible || !pot->onStage() || !reachable(stage, *pot, sx, sy)) return false;
    tapAt(stage, sx, sy);
    return true;
}

void HeldSpace::press(double nowMs) {
    held_ = true;
    since_ = nowMs;
    done_ = 0;
}

int HeldSpace::due(double nowMs) {
    if (!held_) return 0;
    const double per = 1000.0 / CharaField::HOLD_STRIKES_PER_SEC;
    // Counts strikes from the press, not from the last call, so slow frames lose none. The 1 makes
    // the first strike due at once. At 10 strikes a second, 250 ms after the press gives 1 + 2 =
    // 3; if one was already handed out, 2 are returned. A time before the press counts as 0 ms.
    const long long total = 1 + static_cast<long long>(std::floor(std::max(0.0, nowMs - since_) / per));
    const int n = static_cast<int>(total - done_);
    done_ = total;
    return n;
}

}  // namespace urno

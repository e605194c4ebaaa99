/*
 * Wraps a clip as a reusable effect: _set marks it busy and starts the clip at frame 2, and the
 * clip's own script at DEL_FRAME calls _del, which frees and hides the wrapper.
 */
#include "game/HahenEffect.h"

#include "game/Flashes.h"

namespace urno {

HahenEffect::HahenEffect(rt::MovieClipPtr in) : _in(std::move(in)) {
    // A null clip becomes an empty one, so the methods can use _in unchecked.
    if (!_in) _in = std::make_shared<rt::MovieClip>();
    _in->name = "_in";
    addChild(_in);
    visible = false;
    mouseEnabled = false;
    mouseChildren = false;
    _in->addFrameScript(DEL_FRAME, [this] { _del(); });
}

void HahenEffect::_set() {
    stat = 1;
    visible = true;
    _in->gotoAndPlay(2);
    Flashes::soften(_in.get(), {"flash"});
}

void HahenEffect::_del() {
    stat = 0;
    visible = false;
}

}  // namespace urno

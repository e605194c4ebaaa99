/*
 * Plays the opening story and turns presses into moves through it. _set must hand over the game
 * scene first, since the sounds and the start button work through it. _open then attaches the
 * listeners and starts op_mc, whose frame scripts play sounds, halt at the still pictures and
 * bring up the start button at the end. waitFlg links the two sides: a halt sets it, and a press
 * on the picture clears it and lets the clip run on. _close stops the clip and drops the
 * listeners.
 */
#include "game/OpPop.h"

#include "core/Main.h"
#include "game/GameScene.h"
#include "game/Layout.h"
#include "runtime/display/Fields.h"
#include "sound/SoundMaster.h"

namespace urno {

OpPop::OpPop(const rt::Symbols& symbols) : rt::MovieClip(symbols) {
    layout::bind(*this, "OpPop");
    op_mc = layout::child<rt::MovieClip>(*this, "op_mc");
    skip_btn = layout::child<rt::DisplayObject>(*this, "skip_btn");
    start_btn = layout::child<rt::DisplayObject>(*this, "start_btn");
    // Only the story animates; the popup stands on its first frame.
    stop();
    visible = false;
    addScripts();
}

OpPop::~OpPop() {
    // The listeners capture this, so they must go before the popup does, even if a button outlives
    // it.
    startH_.remove();
    skipH_.remove();
    opH_.remove();
}

void OpPop::se(const char* name) {
    if (parentMC_) parentMC_->playSE(name);
}

void OpPop::waitHere() {
    op_mc->stop();
    se("e1Sound");
    waitFlg = 1;
}

void OpPop::addScripts() {
    auto& mc = *op_mc;
    // Frame 1 holds the story until the popup opens.
    mc.addFrameScript(1, [this] { op_mc->stop(); });
    mc.stop();
    for (int32_t f : WAIT_FRAMES) {
        // Frame 200 gets a script of its own below, which also ends by calling waitHere.
        if (f == 200) continue;
        mc.addFrameScript(f, [this] { waitHere(); });
    }
    mc.addFrameScript(200, [this] {
        // The opening music ends here; the selected number stays as it is.
        if (parentMC_ && parentMC_->parentMC && parentMC_->parentMC->soundMaster)
            parentMC_->parentMC->soundMaster->stopBGM();
        waitHere();
    });
    struct Cue {
        int32_t frame;
        const char* a;
        const char* b;
    };
    static constexpr Cue cues[] = {
        {224, "e2Sound", nullptr}, {238, "e5Sound", nullptr},          {271, "coinSound1vol100", nullptr},
        {274, "e5Sound", nullptr}, {293, "coinSound1vol100", nullptr}, {310, "e5Sound", nullptr},
        {368, "e2Sound", nullptr}, {372, "e4Sound", nullptr},          {382, "e4Sound", "e5Sound"},
        {387, "e3Sound", nullptr}, {399, "e2Sound", nullptr},          {418, "e5Sound", nullptr},
    };
    for (const Cue& c : cues)
        mc.addFrameScript(c.frame, [this, c] {
            // The cue is captured by copy, so each script keeps its own sounds; frame 382 is the
            // one that plays two.
            se(c.a);
            if (c.b) se(c.b);
        });
    mc.addFrameScript(346, [this] {
        se("e5Sound");
        // From frame 346 on the story can no longer be skipped and runs to its last frame.
        skip_btn->visible = false;
    });
    mc.addFrameScript(OP_LAST_FRAME, [this] {
        endAnime();
        op_mc->stop();
    });
}

void OpPop::_set(GameScene* parentMC, int32_t mode) {
    parentMC_ = parentMC;
    modeFlg = mode;
}

void OpPop::_open(int32_t skipFlg) {
    // Undoes what an earlier run may have left: _skip_btn turns off the mouse on op_mc, and
    // endAnime shows the start button. Removing the old handles first keeps a second opening from
    // attaching each listener twice.
    stat = 1;
    visible = true;
    start_btn->visible = false;
    skip_btn->visible = skipFlg != 0;
    op_mc->mouseEnabled = true;
    op_mc->mouseChildren = true;
    waitFlg = 0;
    startH_.remove();
    skipH_.remove();
    opH_.remove();
    startH_ = start_btn->addEventListener(rt::Event::MOUSE_DOWN, [this](rt::Event&) { _start_btn(); });
    skipH_ = skip_btn->addEventListener(rt::Event::MOUSE_DOWN, [this](rt::Event&) { _skip_btn(); });
    opH_ = op_mc->addEventListener(rt::Event::MOUSE_DOWN, [this](rt::Event&) { _op_mc_down(); });
    startAnime();
}

void OpPop::startAnime() {
    // Starts past frame 1, whose script would stop the clip again.
    op_mc->gotoAndPlay(2);
}

void OpPop::_close() {
    stat = 0;
    visible = false;
    stop();
    // A closed story makes no more sound.
    op_mc->stop();
    waitFlg = 0;
    startH_.remove();
    skipH_.remove();
    opH_.remove();
}

void OpPop::endAnime() {
    start_btn->visible = true;
    skip_btn->visible = false;
}

void OpPop::stopBGM() {
    if (parentMC_ && parentMC_->parentMC) parentMC_->parentMC->setMainSound(0);
}

void OpPop::_start_btn() {
    if (!parentMC_) return;
    parentMC_->closeOpPop();
    se("crashSoundvol100");
}

void OpPop::_skip_btn() {
    // The jump is left out when the story already stands on its last frame. endAnime is called
    // below in either case, and running it twice changes nothing more.
    if (op_mc->currentFrame() < OP_LAST_FRAME) op_mc->gotoAndStop(OP_LAST_FRAME);
    waitFlg = 0;
    op_mc->mouseEnabled = false;
    op_mc->mouseChildren = false;
    endAnime();
    skip_btn->visible = false;
    stopBGM();
}

void OpPop::_op_mc_down() {
    // Only a still picture waits for the finger; elsewhere a press does nothing.
    if (waitFlg != 1 || stat != 1) return;
    // Cleared before playing on, so further presses do nothing until the next halt. Frames 197 to
    // 204 each halt, so that stretch takes eight presses.
    waitFlg = 0;
    op_mc->play();
}

nlohmann::json OpPop::fields() const {
    // Not printed: the display objects, parent and listener handles: the picture shows them.
    URNO_NOT_PRINTED(skip_btn, start_btn, parentMC_, startH_, skipH_, opH_);
    nlohmann::json j = URNO_FIELDS(stat, modeFlg, waitFlg);
    j["opFrame"] = op_mc->currentFrame();
    return j;
}

}  // namespace urno

/*
 * Plays the cover over the switch to an interstitial and reports to the host when it ends. The
 * constructor first makes sure the library has the clip, then binds to it and hangs the closing
 * steps on the last frame; the report comes after the clip has left its parent.
 */
#include "ads/InterLoadMC.h"

#include "ads/AdArt.h"
#include "ads/AdHost.h"
#include "runtime/app/Runtime.h"
#include "runtime/library/Library.h"

namespace urno {

namespace {
// A library without the artists' lead-in still needs its 18 frames for the
// pacing to run through: a plain dark cover that comes and goes.
void ensureClip(rt::Library& lib) {
    // A clip already in the library is kept, be it the artists' or one added here for an earlier
    // instance.
    if (lib.hasClip("InterLoadMC")) return;
    rt::ClipDef effect;
    effect.frames.resize(1);
    lib.addClip("InterLoadMC_effect", effect);
    rt::ClipDef inner;
    inner.frames.resize(1);
    rt::Placement e;
    e.id = 1;
    e.symbol = "InterLoadMC_effect";
    e.name = "_effectMC";
    inner.frames[0].placements.push_back(e);
    lib.addClip("InterLoadMC_mc", inner);
    rt::ClipDef clip;
    clip.frames.resize(InterLoadMC::kFrames);
    for (int f = 1; f <= InterLoadMC::kFrames; ++f) {
        auto& fd = clip.frames[static_cast<size_t>(f - 1)];
        // Opacity is 0 at frame 1, 3/9 at frame 4, 1 at frames 10 and 11, 6/7 at frame 12 and 0
        // again at frame 18.
        double a = f == 1 ? 0 : f <= 10 ? (f - 1) / 9.0 : f == 11 ? 1 : (18 - f) / 7.0;
        rt::Placement cover;
        cover.id = 1;
        cover.kind = rt::Placement::Kind::Rect;
        cover.name = "cover";
        // Reaches 200 units past the 640 x 960 stage on every side, to cover larger displays too.
        cover.x = -200;
        cover.y = -200;
        cover.w = 1040;
        cover.h = 1360;
        cover.argb = 0xFF101018;
        cover.alpha = a;
        fd.placements.push_back(cover);
        rt::Placement mc;
        mc.id = 2;
        mc.symbol = "InterLoadMC_mc";
        mc.name = "_mc";
        fd.placements.push_back(mc);
    }
    // Holds the clip at its invisible first frame until it is told to play.
    clip.frames[0].actions.push_back({rt::FrameAction::Kind::Stop, 0});
    lib.addClip("InterLoadMC", clip);
}
}  // namespace

InterLoadMC::InterLoadMC(AdHost* main) : rt::MovieClip(main->runtime().symbols()), main_(main) {
    name = "interLoadMC";
    ensureClip(main->runtime().library());
    AdArt::bind(*this, "InterLoadMC", {"_mc"});
    addFrameScript(kFrames, [this] {
        stop();
        if (auto mc = child<rt::MovieClip>("_mc"))
            if (auto fx = mc->child<rt::MovieClip>("_effectMC")) fx->gotoAndStop(1);
        if (parent()) parent()->removeChild(this);
        if (main_) main_->interLoadFinished();
    });
}

}  // namespace urno

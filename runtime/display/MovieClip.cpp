#include "runtime/display/MovieClip.h"

#include <algorithm>
#include <stdexcept>

#include "runtime/display/Bitmap.h"
#include "runtime/display/ClassRegistry.h"
#include "runtime/display/Shape.h"
#include "runtime/display/TextField.h"
#include "runtime/library/Library.h"

namespace rt {

namespace {
const std::string kNoLabel;
constexpr int kMaxGotoDepth = 32;  // a script that keeps jumping to itself stops here
}  // namespace

MovieClip::MovieClip() = default;
MovieClip::MovieClip(const Symbols& symbols) : symbols_(&symbols) {}
MovieClip::MovieClip(const Symbols& symbols, const std::string& symbol) : symbols_(&symbols) {
    setTimeline(&symbols.library().clip(symbol), symbol);
}
MovieClip::~MovieClip() = default;

const Symbols& MovieClip::symbols() const {
    if (!symbols_) throw std::logic_error("clip \"" + name + "\" was made without a library");
    return *symbols_;
}

int MovieClip::totalFrames() const {
    return def_ ? std::max<int>(1, static_cast<int>(def_->frames.size())) : 1;
}

const std::string& MovieClip::currentLabel() const {
    if (!def_) return kNoLabel;
    for (int f = currentFrame_; f >= 1; --f) {
        const auto& l = def_->frames[static_cast<size_t>(f - 1)].label;
        if (!l.empty()) return l;
    }
    return kNoLabel;
}

void MovieClip::setTimeline(const ClipDef* def, const std::string& symbolName) {
    def_ = def && !def->frames.empty() ? def : nullptr;
    symbol_ = symbolName;
    currentFrame_ = 1;
    playing_ = true;
    buildFrame(1);
    // Frame 1's own actions (a clip that stops or hides on its first frame)
    // hold from the moment it exists; its gotos and removal wait for a tick.
    runFrameActions(-1);
}

int MovieClip::frameOfLabel(const std::string& label) const {
    if (!def_) return 0;
    for (size_t i = 0; i < def_->frames.size(); ++i)
        if (def_->frames[i].label == label) return static_cast<int>(i) + 1;
    return 0;
}

void MovieClip::gotoAndPlay(int frame) {
    playing_ = true;
    enterFrame(frame);
}

void MovieClip::gotoAndStop(int frame) {
    playing_ = false;
    enterFrame(frame);
}

void MovieClip::gotoAndPlay(const std::string& label) {
    if (int f = frameOfLabel(label)) gotoAndPlay(f);
}

void MovieClip::gotoAndStop(const std::string& label) {
    if (int f = frameOfLabel(label)) gotoAndStop(f);
}

void MovieClip::nextFrame() {
    playing_ = false;
    if (currentFrame_ < totalFrames()) enterFrame(currentFrame_ + 1);
}

void MovieClip::prevFrame() {
    playing_ = false;
    if (currentFrame_ > 1) enterFrame(currentFrame_ - 1);
}

void MovieClip::addFrameScript(int frame, std::function<void()> fn) {
    if (fn)
        scripts_[frame] = std::move(fn);
    else
        scripts_.erase(frame);
}

void MovieClip::enterFrame(int frame) {
    frame = std::clamp(frame, 1, totalFrames());
    if (gotoDepth_ >= kMaxGotoDepth) return;
    ++gotoDepth_;
    currentFrame_ = frame;
    buildFrame(frame);
    runFrameActions(frame);
    --gotoDepth_;
}

bool MovieClip::advance() {
    if (!playing_) return false;
    int total = totalFrames();
    if (total <= 1) return false;  // a one-frame timeline never re-enters its frame
    currentFrame_ = currentFrame_ >= total ? 1 : currentFrame_ + 1;
    buildFrame(currentFrame_);
    return true;
}

void MovieClip::runFrameActions(int frame) {
    // frame -1: only the built-in actions of frame 1, at construction.
    bool onlyBuiltIn = frame < 0;
    if (onlyBuiltIn) frame = 1;
    auto keep = weak_from_this().lock();  // the script may remove us
    if (def_ && frame <= static_cast<int>(def_->frames.size())) {
        for (const auto& a : def_->frames[static_cast<size_t>(frame - 1)].actions) {
            switch (a.kind) {
                case FrameAction::Kind::Stop:
                    playing_ = false;
                    break;
                case FrameAction::Kind::Play:
                    playing_ = true;
                    break;
                case FrameAction::Kind::Hide:
                    visible = false;
                    break;
                case FrameAction::Kind::Show:
                    visible = true;
                    break;
                case FrameAction::Kind::SetX:
                    x = a.value;
                    break;
                case FrameAction::Kind::SetY:
                    y = a.value;
                    break;
                case FrameAction::Kind::Remove:
                    if (!onlyBuiltIn && parent()) parent()->removeChild(this);
                    break;
                case FrameAction::Kind::GotoPlay:
                    if (!onlyBuiltIn) {
                        gotoAndPlay(static_cast<int>(a.value));
                        return;
                    }
                    break;
                case FrameAction::Kind::GotoStop:
                    if (!onlyBuiltIn) {
                        gotoAndStop(static_cast<int>(a.value));
                        return;
                    }
                    break;
            }
        }
    }
    if (onlyBuiltIn) return;
    auto it = scripts_.find(frame);
    if (it != scripts_.end()) {
        auto fn = it->second;  // the script may replace itself
        fn();
    }
}

void MovieClip::applyPlacement(DisplayObject& obj, const Placement& p, bool created) {
    obj.x = p.x;
    obj.y = p.y;
    obj.scaleX = p.scaleX;
    obj.scaleY = p.scaleY;
    obj.alpha = p.alpha;
    // A clip that hides itself on its first frame stays hidden where a
    // timeline places it: its own frame-1 action has already run.
    obj.visible = created ? obj.visible && p.visible : p.visible;
    obj.colorTransform = {p.color[0], p.color[1], p.color[2], p.color[3]};
    if (created) {
        obj.name = p.name;
        // Only a deaf placement says anything: a class may have made itself
        // deaf in its constructor, and the layout must not undo that.
        if (!p.mouseEnabled) obj.mouseEnabled = false;
    }
    if (p.frame > 0)
        if (auto* mc = dynamic_cast<MovieClip*>(&obj))
            if (mc->currentFrame() != p.frame || mc->isPlaying()) mc->gotoAndStop(p.frame);
}

void MovieClip::applyLook(DisplayObject& obj, const Placement& p, const Placement* last) {
    // A kept text or rectangle takes what the new keyframe draws. Only what
    // the keyframe changes is set, so a text the code wrote survives frames
    // that leave the text alone.
    if (p.kind == Placement::Kind::Text) {
        if (auto* tf = dynamic_cast<TextField*>(&obj)) {
            if (!last || last->text != p.text) tf->setText(p.text);
            if (!last || !(last->style == p.style)) tf->setStyle(p.style);
        }
    } else if (p.kind == Placement::Kind::Rect) {
        if (auto* shape = dynamic_cast<Shape*>(&obj)) {
            if (!last || last->w != p.w || last->h != p.h || last->argb != p.argb) {
                shape->clear();
                shape->fillRect(0, 0, p.w, p.h, p.argb);
            }
        }
    }
}

void MovieClip::buildFrame(int frame) {
    if (!def_) return;
    const FrameDef& fd = def_->frames[static_cast<size_t>(frame - 1)];
    // Timeline instances that this frame no longer holds, or holds as another
    // symbol or kind, leave (a new one takes the place); children the code
    // added are never touched.
    for (auto it = instances_.begin(); it != instances_.end();) {
        bool kept = std::any_of(fd.placements.begin(), fd.placements.end(), [&](const Placement& p) {
            return p.id == it->first && p.symbol == it->second.symbol && p.kind == it->second.kind;
        });
        if (!kept) {
            if (auto o = it->second.obj.lock())
                if (o->parent() == this) removeChild(o.get());
            it = instances_.erase(it);
        } else {
            ++it;
        }
    }
    DisplayObject* prev = nullptr;  // the timeline instance placed just before
    for (const Placement& p : fd.placements) {
        auto it = instances_.find(p.id);
        std::shared_ptr<DisplayObject> obj = it != instances_.end() ? it->second.obj.lock() : nullptr;
        if (obj && obj->parent() != this) obj = nullptr;  // taken away by code: the timeline forgets it
        if (obj) {
            const Placement* last = it->second.last;
            if (last != &p && !(last && *last == p)) {
                applyPlacement(*obj, p, false);
                applyLook(*obj, p, last);
            }
            it->second.last = &p;
        } else {
            switch (p.kind) {
                case Placement::Kind::Symbol:
                    obj = createSymbol(symbols(), p.symbol);
                    break;
                case Placement::Kind::Text: {
                    TextStyle st = p.style;
                    obj = std::make_shared<TextField>(p.text, st, symbols_ ? symbols_->text() : nullptr);
                    break;
                }
                case Placement::Kind::Rect:
                    obj = std::make_shared<Shape>(p.w, p.h, p.argb);
                    break;
            }
            applyPlacement(*obj, p, true);
            int index = prev ? getChildIndex(prev) + 1 : 0;
            addChildAt(obj, index);
            instances_[p.id] = Instance{obj, &p, p.symbol, p.kind};
        }
        prev = obj.get();
    }
}

}  // namespace rt

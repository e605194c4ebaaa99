#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "runtime/display/DisplayObjectContainer.h"
#include "runtime/library/SymbolDef.h"

namespace rt {

class Symbols;
class TimelineDriver;

// A container with a timeline of numbered frames (1-based) built from a
// library symbol. Frame numbers everywhere here count from 1.
class MovieClip : public DisplayObjectContainer {
public:
    bool isMovieClip() const override { return true; }
    // A clip of the code's own, without a library: its timeline can place
    // texts and rectangles, no symbols.
    MovieClip();
    // An empty clip that builds what its timeline places from `symbols` (a
    // class that binds its own frames later).
    explicit MovieClip(const Symbols& symbols);
    // Bound to the library clip `symbol`, standing on frame 1. Throws
    // MissingSymbol when the library has no such clip.
    MovieClip(const Symbols& symbols, const std::string& symbol);
    ~MovieClip() override;

    // Binds the clip to a symbol's frames and enters frame 1 (building its
    // children and carrying out its frame actions).
    void setTimeline(const ClipDef* def, const std::string& symbolName = {});
    const std::string& symbolName() const { return symbol_; }

    // The symbols this clip was built from, for the art its code makes.
    // Throws std::logic_error on a clip made without a library.
    const Symbols& symbols() const;
    bool hasSymbols() const { return symbols_ != nullptr; }

    int currentFrame() const { return currentFrame_; }
    int totalFrames() const;
    bool isPlaying() const { return playing_; }
    const std::string& currentLabel() const;

    void play() { playing_ = true; }
    void stop() { playing_ = false; }
    // A goto enters the destination frame at once and runs its actions and
    // script before returning.
    void gotoAndPlay(int frame);
    void gotoAndStop(int frame);
    void gotoAndPlay(const std::string& label);
    void gotoAndStop(const std::string& label);
    void nextFrame();
    void prevFrame();

    // The script runs each time the playhead enters `frame`. One script per
    // frame: a new one replaces the old; an empty function removes it.
    void addFrameScript(int frame, std::function<void()> fn);

    std::string className() const override { return "MovieClip"; }

    // Tick step 1: moves the playhead one frame when playing. Returns true
    // when a frame was entered (its actions and script are then due).
    bool advance();
    // Tick step 3: the entered frame's actions, then its script.
    void runFrameActions(int frame);

private:
    void enterFrame(int frame);
    void buildFrame(int frame);
    void applyPlacement(DisplayObject& obj, const Placement& p, bool created);
    void applyLook(DisplayObject& obj, const Placement& p, const Placement* last);
    int frameOfLabel(const std::string& label) const;

    const Symbols* symbols_ = nullptr;
    const ClipDef* def_ = nullptr;
    std::string symbol_;
    int currentFrame_ = 1;
    bool playing_ = true;
    int gotoDepth_ = 0;
    struct Instance {
        std::weak_ptr<DisplayObject> obj;
        const Placement* last = nullptr;
        std::string symbol;
        Placement::Kind kind;
    };
    std::map<int, Instance> instances_;
    std::map<int, std::function<void()>> scripts_;
};

using MovieClipPtr = std::shared_ptr<MovieClip>;

}  // namespace rt

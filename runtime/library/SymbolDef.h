#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/render/PixelBuffer.h"
#include "runtime/text/TextStyle.h"

namespace rt {

// What the built library knows about each named asset. The asset compiler
// (tools/assetc) writes it; Library reads it; the display list instantiates it.

// A picture: a rectangle of an atlas page, drawn `scale` stage units per pixel,
// registration point at its top-left unless an origin is given (in pixels).
struct PictureDef {
    std::shared_ptr<PixelBuffer> page;
    int x = 0, y = 0, w = 0, h = 0;
    double scale = 1;
    double originX = 0, originY = 0;
};

// One child instance as it stands on one frame. `id` is the instance's
// identity on the timeline: the same id on consecutive frames is the same
// object, moved and changed, never re-created.
struct Placement {
    enum class Kind { Symbol, Text, Rect };
    int id = 0;
    Kind kind = Kind::Symbol;
    std::string symbol;  // Kind::Symbol: a picture or clip of the library
    std::string name;    // instance name (getChildByName, runner paths)
    double x = 0, y = 0;
    double scaleX = 1, scaleY = 1;
    double alpha = 1;
    bool visible = true;
    float color[4] = {1, 1, 1, 1};  // colour multipliers r, g, b, a
    int frame = 0;                  // child clip: 0 runs its own timeline; N holds it at frame N
    std::string text;               // Kind::Text: initial text
    TextStyle style;                // Kind::Text
    bool mouseEnabled = true;       // false makes the instance deaf to the pointer
    double w = 0, h = 0;            // Kind::Rect: size in stage units
    uint32_t argb = 0xFF000000;     // Kind::Rect: fill

    bool operator==(const Placement&) const = default;
};

// What a frame does to the clip itself when the playhead enters it, before
// any script the code attached to that frame.
struct FrameAction {
    enum class Kind {
        Stop,      // stop()
        Play,      // play()
        Hide,      // visible = false
        Show,      // visible = true
        Remove,    // the clip removes itself from its parent
        GotoPlay,  // gotoAndPlay(value)
        GotoStop,  // gotoAndStop(value)
        SetX,      // x = value (e.g. move away to 5000)
        SetY,      // y = value
    };
    Kind kind = Kind::Stop;
    double value = 0;
};

struct FrameDef {
    std::vector<Placement> placements;  // back to front
    std::vector<FrameAction> actions;
    std::string label;
};

struct ClipDef {
    std::vector<FrameDef> frames;  // frames[0] is frame 1
};

// An embedded sound: a decoded file of the built library.
struct SoundDef {
    std::string file;  // absolute path of the built file
    double lengthMs = 0;
    int sampleRate = 0;
    int channels = 0;
};

}  // namespace rt

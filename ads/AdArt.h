#pragma once
#include <memory>
#include <string>

namespace rt {
class MovieClip;
class DisplayObject;
}  // namespace rt

namespace urno {

// The ad frames' clips come from the library ("Zengamen", "Appjisha",
// "InterLoadMC"). A library without them (a tool, a test) gets bare clips
// with the same children, so the ads still work, unseen.
struct AdArt {
    AdArt() = delete;
    // Binds `clip` to `symbol` when the library it was built from has it;
    // otherwise adds empty children of the given names (clips, so they can
    // hold pictures).
    static void bind(rt::MovieClip& clip, const std::string& symbol, std::initializer_list<const char*> children);
    // The child clip `name` of `clip`, made empty when missing.
    static std::shared_ptr<rt::MovieClip> part(rt::MovieClip& clip, const std::string& name);
    // Scales an object so its bounds measure w x h (no-op for empty bounds).
    static void setSize(rt::DisplayObject& obj, double w, double h);
};

}  // namespace urno

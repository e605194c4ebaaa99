#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "runtime/display/Bitmap.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/TextField.h"

namespace urno {

// Small lookups the pot field's classes share. Art is found by name at run
// time; a name the library lacks must not take the game down, so each
// lookup has a quiet fallback.
class FieldArt {
public:
    FieldArt() = delete;

    // Binds `clip` to the library clip `symbol` when the library has it.
    static bool bind(rt::MovieClip& clip, const std::string& symbol);
    // A new instance of a library clip (or its registered class); an empty
    // clip when the name is unknown.
    static rt::MovieClipPtr newClip(const std::string& symbol);
    // A library picture, or null when the name is unknown.
    static std::shared_ptr<rt::BitmapData> picture(const std::string& name);

    static rt::MovieClipPtr clipChild(const rt::DisplayObjectContainer* parent, const std::string& name);
    static std::shared_ptr<rt::TextField> textChild(const rt::DisplayObjectContainer* parent, const std::string& name);
    // parent.a.b... in one go ("_in.time_text").
    static std::shared_ptr<rt::DisplayObject> path(const rt::DisplayObjectContainer* parent,
                                                   const std::string& dottedPath);
    static void setText(const rt::DisplayObjectContainer* parent, const std::string& dottedPath,
                        const std::string& text);

    // Sets the drawn width (as the width property of a display object does:
    // through its horizontal scale).
    static void setWidth(rt::DisplayObject& obj, double w);
    // Puts a bitmap so that the middle of its picture is on its parent's origin.
    static void centre(rt::Bitmap& bmp);
    // Brings a child to the front of its parent.
    static void toFront(rt::DisplayObjectContainer& parent, const std::shared_ptr<rt::DisplayObject>& child);
};

}  // namespace urno

#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/MyUtil.h"
#include "runtime/display/Bitmap.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/Symbols.h"
#include "runtime/display/TextField.h"

namespace urno {

// Small lookups the pot field's classes share. Art is found by name at run
// time; a name the library lacks must not take the game down, so each
// lookup has a quiet fallback.
class FieldArt {
public:
    FieldArt() = delete;

    // Binds `clip` to the clip `symbol` of the library it was built from,
    // when the library has it.
    static bool bind(rt::MovieClip& clip, const std::string& symbol);
    // A new instance of a library clip (or its registered class); an empty
    // clip when the name is unknown.
    static rt::MovieClipPtr newClip(const rt::Symbols& symbols, const std::string& symbol);
    // A library picture, or null when the name is unknown.
    static std::shared_ptr<rt::BitmapData> picture(const rt::Symbols& symbols, const std::string& name);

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
    // Makes n children with make(i), named name0, name1, ... and adds each to
    // parent and to pool as it is made.
    template <class T, class Make>
    static void addPool(rt::DisplayObjectContainer& parent, std::vector<std::shared_ptr<T>>& pool, int32_t n,
                        const std::string& name, Make make) {
        for (int32_t i = 0; i < n; ++i) {
            std::shared_ptr<T> c = make(i);
            c->name = name + std::to_string(i);
            parent.addChild(c);
            pool.push_back(c);
        }
    }
    // Throws a thing (a coin, an item) up from where it is, at a random
    // speed up and sideways.
    template <class Thrown>
    static void toss(Thrown& t) {
        t.stat = 1;
        t.visible = true;
        t.cnt = 0;
        t.v0 = MyUtil::xGetRandom(-200, -100) / 10.0;
        t.speedY = t.v0;
        t.g = 1.5;
        t.speedX = MyUtil::xGetRandom(-100, 100) / 10.0;
    }
    // One frame of a thrown thing (a coin, an item) falling: it moves by its
    // speed, gravity speeds up its fall, and it comes to rest on floorLine
    // (stat 2).
    template <class Thrown>
    static void fall(Thrown& t, double floorLine) {
        ++t.cnt;
        t.y += t.speedY;
        t.speedY = t.v0 + t.g * t.cnt;
        t.x += t.speedX;
        if (t.y > floorLine) {
            t.y = floorLine;
            t.stat = 2;
        }
    }
    // Brings a child to the front of its parent.
    static void toFront(rt::DisplayObjectContainer& parent, const std::shared_ptr<rt::DisplayObject>& child);
};

}  // namespace urno

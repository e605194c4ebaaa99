#pragma once
#include <memory>
#include <string>

namespace rt {

class ClassRegistry;
class DisplayObject;
class Library;
class MovieClip;
class TextRasterizer;

// What building art by name needs: the library that holds the symbols and
// the classes bound to them. The runtime owns one (`runtime.symbols()`); a
// clip keeps the one it was built from, so whatever its timeline places later
// comes from the same library. It carries the runtime's text rasterizer too,
// which the text fields a timeline places measure and draw with.
class Symbols {
public:
    // `text` is where the runtime keeps its rasterizer, which a host may
    // install after the symbols were made.
    Symbols(const Library& library, const ClassRegistry& classes, TextRasterizer* const* text = nullptr)
        : library_(&library), classes_(&classes), text_(text) {}

    const Library& library() const { return *library_; }
    const ClassRegistry& classes() const { return *classes_; }
    // Null until the host installs one.
    TextRasterizer* text() const { return text_ ? *text_ : nullptr; }

private:
    const Library* library_;
    const ClassRegistry* classes_;
    TextRasterizer* const* text_;
};

// Creates an instance of a library symbol: a picture becomes a Bitmap, a clip
// a MovieClip (or its registered class) standing on frame 1. Throws
// MissingSymbol naming the symbol when the library has no such name.
std::shared_ptr<DisplayObject> createSymbol(const Symbols& symbols, const std::string& name);
std::shared_ptr<MovieClip> createClip(const Symbols& symbols, const std::string& name);

}  // namespace rt

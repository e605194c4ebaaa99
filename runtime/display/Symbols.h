#pragma once
#include <memory>
#include <string>

namespace rt {

class ClassRegistry;
class DisplayObject;
class Library;
class MovieClip;

// What building art by name needs: the library that holds the symbols and
// the classes bound to them. The runtime owns one (`runtime.symbols()`); a
// clip keeps the one it was built from, so whatever its timeline places later
// comes from the same library.
class Symbols {
public:
    Symbols(const Library& library, const ClassRegistry& classes) : library_(&library), classes_(&classes) {}

    const Library& library() const { return *library_; }
    const ClassRegistry& classes() const { return *classes_; }

private:
    const Library* library_;
    const ClassRegistry* classes_;
};

// Creates an instance of a library symbol: a picture becomes a Bitmap, a clip
// a MovieClip (or its registered class) standing on frame 1. Throws
// MissingSymbol naming the symbol when the library has no such name.
std::shared_ptr<DisplayObject> createSymbol(const Symbols& symbols, const std::string& name);
std::shared_ptr<MovieClip> createClip(const Symbols& symbols, const std::string& name);

}  // namespace rt

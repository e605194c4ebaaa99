/*
 * Builds display objects from symbol names, and creates the runtime's class registry and symbols
 * on first use. A registered factory takes precedence over a plain MovieClip, and symbols() goes
 * through classes(), so the registry exists before the symbols that use it.
 */
#include "runtime/display/ClassRegistry.h"

#include "runtime/app/Runtime.h"

#include "runtime/display/Bitmap.h"
#include "runtime/display/MovieClip.h"
#include "runtime/library/Library.h"

namespace rt {

ClassRegistry& Runtime::classes() {
    if (!classes_) classes_ = std::make_shared<ClassRegistry>();
    return *classes_;
}

const Symbols& Runtime::symbols() {
    if (!symbols_) symbols_ = std::make_shared<Symbols>(library(), classes(), &rasterizer_);
    return *symbols_;
}

std::shared_ptr<MovieClip> createClip(const Symbols& symbols, const std::string& name) {
    if (const auto* f = symbols.classes().find(name)) return (*f)(symbols);
    return std::make_shared<MovieClip>(symbols, name);
}

std::shared_ptr<DisplayObject> createSymbol(const Symbols& symbols, const std::string& name) {
    const Library& lib = symbols.library();
    // Clips are tried before pictures, so a name that is both becomes a clip; a registered name
    // needs no clip in the library to get here.
    if (lib.hasClip(name) || symbols.classes().find(name)) return createClip(symbols, name);
    if (lib.hasPicture(name)) return std::make_shared<Bitmap>(BitmapData::fromLibrary(lib, name));
    throw MissingSymbol(name);
}

}  // namespace rt

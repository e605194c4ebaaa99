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

ClassRegistry& ClassRegistry::instance() {
    return Runtime::current().classes();
}

std::shared_ptr<MovieClip> createClip(const std::string& name) {
    if (const auto* f = ClassRegistry::instance().find(name)) return (*f)();
    return std::make_shared<MovieClip>(name);
}

std::shared_ptr<DisplayObject> createSymbol(const std::string& name) {
    const Library& lib = Library::instance();
    if (lib.hasClip(name) || ClassRegistry::instance().find(name)) return createClip(name);
    if (lib.hasPicture(name)) return std::make_shared<Bitmap>(BitmapData::fromLibrary(name));
    throw MissingSymbol(name);
}

}  // namespace rt

#pragma once
#include <memory>

#include "runtime/web/ImageDecoder.h"

namespace rt {

// Network pictures decoded by SDL2_image (libpng, libjpeg, giflib's
// format, libwebp). Needs no display; only the loader of the format the
// header named is ever run.
std::shared_ptr<ImageDecoder> makeSdlImageDecoder();

class Runtime;

// Gives one to `runtime`'s web views.
void installSdlImageDecoder(Runtime& runtime);

}  // namespace rt

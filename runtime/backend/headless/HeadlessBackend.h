#pragma once
#include <memory>

#include "runtime/text/TextLayout.h"

namespace rt {

class Runtime;

// Everything a run without a window needs: text drawn in software and a
// silent mixer whose positions advance with virtual time.
struct HeadlessBackend {
    // Installs the font rasterizer (throws std::runtime_error naming what
    // to install when no font is usable) and the virtual audio device as
    // `runtime`'s audio out.
    static void install(Runtime& runtime);
};

}  // namespace rt

// The runner under node lays out no web pages (the page renderer is a
// desktop library), so there are no network pictures to decode: the
// desktop's decoder is not installed here.
#include "runtime/backend/image/SdlImageDecoder.h"

namespace rt {

void installSdlImageDecoder(Runtime&) {}

}  // namespace rt

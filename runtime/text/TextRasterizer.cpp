/*
 * Holds one process-wide rasterizer pointer, null until set and not owned.
 */
#include "runtime/text/TextRasterizer.h"

namespace rt {
namespace {
TextRasterizer* current = nullptr;
}
TextRasterizer* textRasterizer() {
    return current;
}
void setTextRasterizer(TextRasterizer* r) {
    current = r;
}
}  // namespace rt

/*
 * Sets up a windowless runtime by passing install() to HeadlessBackend.
 */
#include "runtime/backend/headless/HeadlessHost.h"

#include "runtime/backend/headless/HeadlessBackend.h"

namespace rt {

void HeadlessHost::install(Runtime& runtime) {
    HeadlessBackend::install(runtime);
}

}  // namespace rt

#include "runtime/backend/headless/HeadlessHost.h"

#include "runtime/app/Browser.h"
#include "runtime/backend/headless/HeadlessBackend.h"

namespace rt {

void HeadlessHost::install(Runtime& runtime) {
    HeadlessBackend::install(runtime);
    setBrowserOpener([this](const std::string& url) { openUrl(url); });
}

}  // namespace rt

#pragma once
#include "runtime/app/Runtime.h"
#include "runtime/backend/web/WebHost.h"

namespace urno_web {

// What plays in one browser tab, its runtime and the host it runs on: made as
// the program starts and kept as long as the tab (the browser drives the
// frame loop after main() has returned).
// The page's entry points, which its script calls without an object, reach
// it through page().
struct Page {
    rt::Runtime runtime;
    rt::WebHost host;
};

Page& page();

}  // namespace urno_web

#pragma once
#include <memory>

#include "notify/Notifier.h"
#include "runtime/app/Runtime.h"
#include "runtime/backend/web/WebHost.h"
#include "runtime/backend/web/WebNotices.h"

namespace urno_web {

// What plays in one browser tab, its runtime, the host it runs on and its
// notices: made as
// the program starts and kept as long as the tab (the browser drives the
// frame loop after main() has returned).
// The page's entry points, which its script calls without an object, reach
// it through page().
// The notices' switches, from the settings file beside the save, read as the
// page is hidden: one turned on meanwhile asks the browser's permission at
// the player's next touch.
struct PageSwitches : urno::NotifyPrefsSource {
    rt::Runtime& runtime;
    explicit PageSwitches(rt::Runtime& r) : runtime(r) {}
    urno::NotifyPrefs notifyPrefs() override;
};

struct Page {
    rt::Runtime runtime;
    rt::WebHost host;
    PageSwitches switches{runtime};
    // Made once the runtime is set up (they read its settings file).
    std::unique_ptr<rt::WebNotices> notices;
    std::unique_ptr<urno::Notifier> notifier;
};

Page& page();

}  // namespace urno_web

/*
 * Hands local notices to the page's urnoNotices object through EM_JS functions, with times given
 * as a delay in milliseconds. If the page has not set that object up, showing returns false, while
 * cancelling and asking do nothing.
 */
#include "runtime/backend/web/WebNotices.h"

#include <emscripten.h>

#include "runtime/app/Application.h"
#include "runtime/app/Runtime.h"

namespace rt {

namespace {
// clang-format off
EM_JS(int, urno_notice_at, (const char* id, double delayMs, const char* title, const char* body), {
    if (!globalThis.urnoNotices) return 0;
    return urnoNotices.at(UTF8ToString(id), delayMs, UTF8ToString(title), UTF8ToString(body)) ? 1 : 0;
});
EM_JS(void, urno_notice_cancel, (const char* id), {
    if (globalThis.urnoNotices) urnoNotices.cancel(UTF8ToString(id));
});
EM_JS(void, urno_notice_ask, (), {
    if (globalThis.urnoNotices) urnoNotices.ask();
});
// clang-format on
}  // namespace

bool WebNotices::show(const std::string& id, const std::string& title, const std::string& body) {
    return urno_notice_at(id.c_str(), 0, title.c_str(), body.c_str()) != 0;
}

bool WebNotices::showAt(const std::string& id, double wallMs, const std::string& title, const std::string& body) {
    // The page counts from now, so the wall time is turned into a distance from the application's
    // clock: 5000 at a clock of 3000 gives 2000. A time already past is sent as 0, just as show()
    // does.
    const double delay = wallMs - runtime_.application().wallMs();
    return urno_notice_at(id.c_str(), delay > 0 ? delay : 0, title.c_str(), body.c_str()) != 0;
}

void WebNotices::cancel(const std::string& id) {
    urno_notice_cancel(id.c_str());
}

void WebNotices::askPermission() {
    urno_notice_ask();
}

}  // namespace rt

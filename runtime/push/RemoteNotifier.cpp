/*
 * Delivers the token report through the application's post queue instead of from inside
 * subscribe(). The posted call and the notifier share the `alive_` flag, and both unsubscribe()
 * and the destructor turn it off, so a report still waiting then does nothing.
 */
#include "runtime/push/RemoteNotifier.h"
#include "runtime/app/Runtime.h"

#include "runtime/app/Application.h"
#include "runtime/app/Settings.h"

namespace rt {

RemoteNotifier::RemoteNotifier(Runtime& runtime) : runtime_(runtime), alive_(std::make_shared<bool>(true)) {}

RemoteNotifier::~RemoteNotifier() {
    *alive_ = false;
}

bool RemoteNotifier::isSupported() const {
    return runtime_.application().device().manufacturer.find("iOS") != std::string::npos;
}

std::vector<std::string> RemoteNotifier::supportedNotificationStyles() const {
    if (!isSupported()) return {};
    return {"alert", "badge", "sound"};
}

void RemoteNotifier::subscribe(const RemoteNotifierSubscribeOptions&) {
    if (!isSupported()) return;
    // The callback holds the flag weakly and tests it before it touches `this`, which may be gone
    // by the time the callback runs.
    std::weak_ptr<bool> alive = alive_;
    runtime_.application().post([this, alive] {
        auto a = alive.lock();
        if (!a || !*a) return;
        RemoteNotificationEvent e(RemoteNotificationEvent::TOKEN, runtime_.settings().get("push_token", kDefaultToken));
        dispatchEvent(e);
    });
}

void RemoteNotifier::unsubscribe() {
    // A subscription already on its way is dropped with a fresh token slot.
    *alive_ = false;
    alive_ = std::make_shared<bool>(true);
}

}  // namespace rt

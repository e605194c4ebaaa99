#pragma once
#include "runtime/push/LocalNotices.h"

namespace rt {

// The browser's notices: the Notification API through the page's service
// worker registration (web/shell/notices.js). The page keeps each notice's
// time itself, since a hidden page runs no frames; a closed tab shows
// nothing (that would take a push service). Without the player's
// permission nothing is shown: the page asks at the player's next touch.
class Runtime;

class WebNotices : public LocalNotices {
public:
    explicit WebNotices(Runtime& runtime) : runtime_(runtime) {}
    bool show(const std::string& id, const std::string& title, const std::string& body) override;
    bool showAt(const std::string& id, double wallMs, const std::string& title, const std::string& body) override;
    void cancel(const std::string& id) override;
    // Asks for the permission at the player's next touch, when not yet given.
    static void askPermission();

private:
    Runtime& runtime_;  // its clock says how far off a notice is
};

}  // namespace rt

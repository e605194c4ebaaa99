#pragma once
#include <string>

namespace rt {

// Notices the device shows the player while the game is not in front
// (the desktop's notification service, the browser's Notification API).
// A notice has an id of its own ("fever", "offline"): a later one of the
// same id replaces it, and cancel() takes back one still waiting.
class LocalNotices {
public:
    virtual ~LocalNotices() = default;
    // Shows it now; false when it cannot be shown (no service).
    virtual bool show(const std::string& id, const std::string& title, const std::string& body) = 0;
    // Hands it to a scheduler outside the game, which shows it at `wallMs`
    // (ms since 1970) without the game's help: after the program has ended
    // on a desktop with a user scheduler, while the page lives in a browser.
    // False when there is none; the game then keeps the time itself.
    virtual bool showAt(const std::string& id, double wallMs, const std::string& title, const std::string& body) {
        (void)id, (void)wallMs, (void)title, (void)body;
        return false;
    }
    virtual void cancel(const std::string& id) { (void)id; }
    // Local time minus UTC at `wallMs`, in minutes (for the quiet hours).
    virtual int utcOffsetMinutes(double wallMs) const;
};

}  // namespace rt

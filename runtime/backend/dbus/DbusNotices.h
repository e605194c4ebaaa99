#pragma once
#include <map>
#include <string>
#include <vector>

#include "runtime/push/LocalNotices.h"

namespace rt {

// The desktop's notices: the freedesktop notification service on the
// session bus (org.freedesktop.Notifications), and, given a user scheduler,
// systemd's user manager: a transient timer (systemd-run --user) that runs
// `program --notice ID` at the time, so the notice comes even when the game
// has been closed. Where there is no session bus a notice is dropped; where
// there is no user manager showAt() says so and the game keeps the time.
class DbusNotices : public LocalNotices {
public:
    // `program`: what the timer runs (the game's own path); "" for none.
    explicit DbusNotices(std::string program = "");
    bool show(const std::string& id, const std::string& title, const std::string& body) override;
    bool showAt(const std::string& id, double wallMs, const std::string& title, const std::string& body) override;
    void cancel(const std::string& id) override;

    // The timer's unit for a notice id.
    static std::string unitOf(const std::string& id) { return "urno-notice-" + id; }
    // systemd's calendar form of a time, in UTC ("2027-01-02 08:00:00 UTC").
    static std::string calendarOf(double wallMs);
    // Runs a program (no shell) with its output dropped; true when it ran
    // and ended with status 0.
    static bool run(const std::vector<std::string>& argv);

private:
    std::string program_;
    bool schedulerFailed_ = false;
    std::map<std::string, unsigned> shown_;  // the service's id of each notice shown
};

}  // namespace rt

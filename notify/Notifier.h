#pragma once
#include <array>
#include <memory>
#include <string>

#include "notify/NotifySchedule.h"
#include "runtime/display/Event.h"

namespace rt {
class Runtime;
class LocalNotices;
class Timer;
}  // namespace rt

namespace urno {

// Where the notifier reads the player's switches, each time it needs them.
// Without one it reads the settings file of the runtime's private folder.
class NotifyPrefsSource {
public:
    virtual ~NotifyPrefsSource() = default;
    virtual NotifyPrefs notifyPrefs() = 0;
};

// Tells the player, while the game is away, what they asked to hear of:
// the fever time ready again, the offline earnings full. When the game goes
// away it works out the times (NotifySchedule) and hands each notice to the
// device's own scheduler; where there is none it keeps the time itself,
// which serves while the game still runs in the background. Coming back in
// front takes every waiting notice back. The player's switches are read
// anew each time the game goes away and when a timer comes, so a switch
// changed in the settings popup counts at once.
class Notifier {
public:
    // `notices` and `prefs` outlive the notifier. Made as the game starts (in
    // front); `prefs` gives the switches as they are now (by default, the
    // settings file of the runtime's private folder).
    Notifier(rt::Runtime& runtime, rt::LocalNotices& notices, NotifyPrefsSource* prefs = nullptr);
    ~Notifier();
    Notifier(const Notifier&) = delete;
    Notifier& operator=(const Notifier&) = delete;

    using Kind = NotifySchedule::Kind;
    static const char* idOf(Kind k);
    static std::string titleOf(Kind k);
    static std::string bodyOf(Kind k);

private:
    rt::Runtime& runtime_;
    void away(bool exiting);
    void back();
    void arm(Kind k, double atMs);
    void fire(Kind k);
    NotifySchedule::Input input() const;

    NotifyPrefs readPrefs();

    rt::LocalNotices& notices_;
    NotifyPrefsSource* source_;
    NotifyPrefs prefs_;
    bool inFront_ = true;
    bool handedOut_ = false;  // something may wait: coming back takes it back
    double awayMs_ = 0, lastFeverMs_ = 0;
    std::array<std::shared_ptr<rt::Timer>, 2> timers_;
    std::array<rt::ListenerHandle, 2> timerHandles_;
    rt::ListenerHandle activate_, deactivate_, exiting_;
};

}  // namespace urno

#pragma once
#include <vector>

#include "notify/NotifyPrefs.h"

namespace urno {

// When each notice the player asked for is due, as a pure function of the
// clocks, so the rules can be read and tested in one place.
//
// - None while the game is in front.
// - Fever ready: 40 minutes after the last fever, by the wall clock, as the
//   game itself decides it; none when it was already ready as the game went
//   away (the player saw the button).
// - Offline earnings full: 30 minutes after the game went away, when the
//   next launch would pay the whole of what it pays.
// - A notice that falls in the quiet hours waits for their end; one whose
//   time has passed is due now.
// Times are wall-clock ms since 1970; the clock may have been set back, so
// nothing here assumes that now is after the time the game went away.
class NotifySchedule {
public:
    enum class Kind { FeverReady, OfflineFull };
    struct Due {
        Kind kind;
        double atMs;
        bool operator==(const Due&) const = default;
    };
    struct Input {
        NotifyPrefs prefs;
        double lastFeverMs = 0;  // the wall clock at the last fever's start
        double awayMs = 0;       // the wall clock when the game went away
        double nowMs = 0;
        bool inFront = false;
        int utcOffsetMin = 0;  // local time minus UTC, in minutes
    };

    static constexpr double kFeverIntervalMs = 40 * 60 * 1000.0;
    static constexpr double kOfflineFullMs = 30 * 60 * 1000.0;

    static std::vector<Due> due(const Input& in);
    // `atMs` moved to the end of the quiet hours when it falls inside them.
    static double pastQuietHours(double atMs, const NotifyPrefs& prefs, int utcOffsetMin);
};

}  // namespace urno

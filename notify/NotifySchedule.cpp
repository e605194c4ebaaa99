/*
 * Works out due times from the input alone: due picks the kinds, lifts past times to now, then
 * lets pastQuietHours postpone them.
 */
#include "notify/NotifySchedule.h"

#include <algorithm>
#include <cmath>

namespace urno {

namespace {
constexpr double kDayMs = 24 * 60 * 60 * 1000.0;
constexpr double kMinuteMs = 60 * 1000.0;

// fmod keeps the sign of its argument, so a negative remainder is moved up by a day.
double modDay(double ms) {
    double r = std::fmod(ms, kDayMs);
    return r < 0 ? r + kDayMs : r;
}
}  // namespace

double NotifySchedule::pastQuietHours(double atMs, const NotifyPrefs& p, int utcOffsetMin) {
    if (p.quietStart == p.quietEnd) return atMs;
    const double t = modDay(atMs + utcOffsetMin * kMinuteMs);  // local time of day
    const double start = p.quietStart * kMinuteMs, end = p.quietEnd * kMinuteMs;
    // Across midnight (22:00 to 08:00) when the start is the later hour.
    const bool quiet = start < end ? (t >= start && t < end) : (t >= start || t < end);
    // At 23:30 with an end of 08:00, end - t is -15.5 hours, which modDay turns into a wait of
    // 8.5.
    return quiet ? atMs + modDay(end - t) : atMs;
}

std::vector<NotifySchedule::Due> NotifySchedule::due(const Input& in) {
    std::vector<Due> out;
    if (in.inFront) return out;
    auto add = [&](Kind k, double at) {
        // Raised to now first, so the quiet hours are tested against the real showing time.
        at = std::max(at, in.nowMs);
        out.push_back(Due{k, pastQuietHours(at, in.prefs, in.utcOffsetMin)});
    };
    if (in.prefs.fever) {
        const double ready = in.lastFeverMs + kFeverIntervalMs;
        if (ready > in.awayMs) add(Kind::FeverReady, ready);
    }
    if (in.prefs.offline) add(Kind::OfflineFull, in.awayMs + kOfflineFullMs);
    return out;
}

}  // namespace urno

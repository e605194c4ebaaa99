/*
 * Serves wall time from the system clock and launch time from the steady one.
 */
#include "runtime/app/Clock.h"

#include <chrono>

namespace rt {

namespace {
double steadyMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

RealClock::RealClock() : startSteady_(steadyMs()) {}

double RealClock::wallMs() const {
    using namespace std::chrono;
    return static_cast<double>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

double RealClock::launchMs() const {
    // Counted from this clock's construction; setting the device clock does not shift it.
    return steadyMs() - startSteady_;
}

}  // namespace rt

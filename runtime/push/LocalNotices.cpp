/*
 * Asks the C library for the zone offset at that moment, daylight saving included; 0 if conversion
 * fails.
 */
#include "runtime/push/LocalNotices.h"

#include <ctime>

namespace rt {

int LocalNotices::utcOffsetMinutes(double wallMs) const {
    const std::time_t t = static_cast<std::time_t>(wallMs / 1000);
    std::tm local{};
    if (!localtime_r(&t, &local)) return 0;
    return static_cast<int>(local.tm_gmtoff / 60);
}

}  // namespace rt

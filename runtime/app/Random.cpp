/*
 * Keeps two separately seeded 64-bit generators, made on first use, and scales their output to [0,
 * 1).
 */
#include "runtime/app/Random.h"

#include <chrono>
#include <random>

namespace rt {

namespace {
std::mt19937_64& engine() {
    static std::mt19937_64 e(static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    return e;
}
std::mt19937_64& sideEngine() {
    static std::mt19937_64 e(static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                             0x9E3779B97F4A7C15ull);
    return e;
}

double unit(std::mt19937_64& e) {
    // A double holds 53 bits exactly, so the cast cannot round up to 2^53 and return 1.
    return static_cast<double>(e() >> 11) * (1.0 / 9007199254740992.0);
}
}  // namespace

double sideRandom() {
    return unit(sideEngine());
}

double random() {
    // 53 random bits: every value is a multiple of 2^-53 below 1.
    return static_cast<double>(engine()() >> 11) * (1.0 / 9007199254740992.0);
}

void seedRandom(uint64_t seed) {
    engine().seed(seed);
    // The XOR keeps the two sequences apart; one seed still replays both.
    sideEngine().seed(seed ^ 0x9E3779B97F4A7C15ull);
}

}  // namespace rt

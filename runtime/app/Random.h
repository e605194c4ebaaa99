#pragma once
#include <cstdint>

namespace rt {

// The game's uniform random source: [0, 1). Seeded by the scenario runner
// (`seed N`); otherwise from the time.
double random();
void seedRandom(uint64_t seed);

// A second uniform source in [0, 1) for what lies outside the game's own
// play (cache-busting numbers in addresses, the ad networks' draw): the
// moment a server answers must never shift the game's own draws. Seeded
// together with the game's source.
double sideRandom();

}  // namespace rt

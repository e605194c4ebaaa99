#pragma once
#include <cstdint>

namespace rt {

// The game's uniform random source: [0, 1). Seeded by the scenario runner
// (`seed N`); otherwise from the time.
double random();
void seedRandom(uint64_t seed);

} // namespace rt

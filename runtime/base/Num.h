#pragma once
#include <cstdint>
#include <string>

namespace rt {

// The game's number rules: its int is 32-bit signed, its Number a double.

// Number -> int as the game's language does it: truncate toward zero, wrap
// modulo 2^32; NaN and infinities give 0. Never a plain cast.
int32_t toInt32(double v);
uint32_t toUint32(double v);

// Fixed-decimal text: exact value, ties away from zero ("999.5" -> "1000"
// with 0 digits); magnitudes of 1e21 and above fall back to numberToString.
std::string toFixed(double v, int digits);

// Number-to-text: shortest round trip ("22.813124999999996",
// "40000000000000000000", "1e+21", "NaN", "Infinity", "-0" -> "0").
std::string numberToString(double v);

}  // namespace rt

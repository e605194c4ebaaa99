#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace rt {
class Application;
class Runtime;
}  // namespace rt

namespace urno {

// Digit grouping, exactly the global replacement of (\d)(?=(\d{3})+(?!\d))
// by "$1,": a comma after every digit whose following run of digits has a
// length that is a positive multiple of three. Fractions are grouped too
// ("12345.6789" -> "12,345.6,789"), as the game always did.
std::string formatComma(std::string_view text);

// How the screens write big numbers (the player's choice):
//   Commas    "123,456,789 G" (as the game always wrote them)
//   Man       two Japanese units of 10^4, "1億2345万 G", up to 無量大数
//             (10^68); beyond it the exponent form
//   Exponent  "1.234e+8 G"
// Under Man and Exponent numbers below 10,000 are written as they are.
enum class Notation { Commas, Man, Exponent };

// Small helpers shared by the screens.
class MyUtil {
public:
    MyUtil() = delete;

    // The notation every number text below follows (Commas until set).
    static Notation notation();
    static void setNotation(Notation n);

    // A uniform integer in nMin..nMax, both included, from the runtime's
    // random source: floor(r * (nMax - nMin + 1)) + nMin.
    static int32_t xGetRandom(int32_t nMin, int32_t nMax);
    // The same rule with an explicit r in [0, 1), for tests and replays.
    static int32_t xGetRandomWith(double r, int32_t nMin, int32_t nMax);

    // Opens the address in the system browser; every failure is swallowed.
    static void webOpen(rt::Runtime& runtime, const std::string& url);

    // True when the device's language code (the application's device facts)
    // is exactly "ja".
    static bool checkJP(const rt::Application& app);
    static bool checkJP(std::string_view languageCode) { return languageCode == "ja"; }

    // Strips the leading and trailing runs of ' ', '\n' and '\r' (server
    // answers end in CR LF); tabs and other white space stay.
    static std::string trim(std::string_view text);

    // Displayed numbers. Texts in exponent form (1e21 and above,
    // up to the largest double that the balance can reach) are shown as they
    // are: the grouping is meant for plain digits only.
    static std::string moneyText(double gold);      // "1,000 G"
    static std::string mpsText(double rate);        // "1,234,567.9 G/秒"
    static std::string mpsPlainText(double rate);   // "1,234,567.9" (fever result popup)
    static std::string koText(int32_t count);       // "1,000個" (devices, pots)
    static std::string kaiText(int32_t count);      // "1,000回" (taps, fever times)
    static std::string feverGainText(double gain);  // "+1,000"
    // The grouped texts before any suffix.
    static std::string goldDigits(double gold);     // no decimals, halves up
    static std::string rateDigits(double rate);     // one decimal, halves up
    static std::string countDigits(int32_t count);  // plain decimal
    // A small count the game writes without grouping ("99999G × 10個"):
    // ungrouped under Commas, like countDigits otherwise.
    static std::string plainDigits(int32_t count);

    // The digits of a whole number in the notation: `digits` is the exact
    // decimal of its magnitude (no sign, no leading zeros).
    static std::string unitDigits(const std::string& digits, Notation n);
};

}  // namespace urno

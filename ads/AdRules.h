#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace urno {

// The rules of the ads and online services that need no screen: title
// tests, rectangles, addresses, answers of the servers, the interstitial
// draw. The classes use these; the tests read them as tables.
struct AdRules {
    AdRules() = delete;

    // A banner's page failed: empty title, or "404", "Not" or "ページが"
    // anywhere in it.
    static bool bannerTitleFails(std::string_view title);
    // A full-screen or promotion page failed: empty title, or a marker after
    // the title's first character (one at the very start does not count).
    static bool pageTitleFails(std::string_view title);

    // The location without its "&xram=..." tail (only when the tail starts
    // after the first character).
    static std::string cutXram(const std::string& location);

    struct IntRect {
        int32_t x, y, w, h;
        bool operator==(const IntRect&) const = default;
    };
    // The footer's rectangle at the bottom of the visible display, for a
    // screen of w x h device pixels.
    static IntRect footerRect(int w, int h);

    // The visible display in stage units: wider screens widen it, taller ones
    // heighten it (capped at 1160 when `cap`); "Windows" keeps 640 x 960.
    struct Size {
        int32_t w, h;
        bool operator==(const Size&) const = default;
    };
    static Size displaySize(int w, int h, const std::string& os, bool cap);

    // The runtime version from the application descriptor: the integer part
    // of the last piece of its XML namespace ("…/runtime/4.0" gives 4); 0
    // when there is none.
    static int32_t runtimeVersion(std::string_view descriptor);

    // The push environment of the descriptor: "production", "development",
    // or "" when neither entry is live.
    static std::string pushEnvironment(std::string_view descriptor);

    // The NG list from its answer: blanks and line ends trimmed, split at
    // every "\r\n"; nothing for a blank answer (the list stays as it was).
    static std::optional<std::vector<std::string>> parseNgList(std::string_view body);
    // A listed fragment (trimmed, not empty) occurs in the address.
    static bool ngListed(const std::vector<std::string>& list, const std::string& location);

    // An interstitial weight from its text: the integer part of its numeric
    // value, 0 when it is not a number.
    static int32_t weightOf(const std::string& text);

    // The interstitial draw pool: network n enters w[n] / 5 times per round,
    // and each attempt takes one entry until the round is used up. Rounds of
    // up to kMaxPoolEntries are a shuffled list drawn from the back, draw for
    // draw as they always were; a larger round (a server may send any
    // weight) is kept as what each network has left and drawn in proportion
    // to it, one random number per attempt, so it costs no memory or time.
    struct InterPool {
        static constexpr int64_t kMaxPoolEntries = 1000;
        std::vector<int32_t> entries;
        std::array<int64_t, 6> left{};  // large rounds only; [0] unused
        bool empty() const;
        void clear() { *this = {}; }
    };

    // The networks to try for one attempt, first choice first (weights
    // w[1]..w[5], w[0] unused; -1 not configured). `pool` is kept between
    // attempts and refilled when empty. `random` is [0, 1).
    static std::vector<int32_t> interOrder(InterPool& pool, const std::array<int32_t, 6>& w,
                                           const std::function<double()>& random);

    // A uniform integer in lo..hi, both included, from the runtime's random
    // source (the "&xram=" and "ram=" cache breakers).
    static int32_t randomInt(int32_t lo, int32_t hi);
    // Strips leading and trailing spaces, carriage returns and line feeds.
    static std::string trim(std::string_view text);

    // The whole seconds of a wall clock in ms (cut, not rounded).
    static int32_t wholeSeconds(double wallMs);
};

}  // namespace urno

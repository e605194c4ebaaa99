/*
 * Fixed rules for the ad classes, worked out from their arguments without touching a screen. The
 * title, address, rectangle and descriptor tests stand alone and answer bad input with a default
 * such as 0, an empty string or the 640 x 960 stage. The NG list takes two steps: parseNgList
 * splits the answer and ngListed matches its entries. interOrder is the one rule with a memory,
 * the InterPool its caller keeps between attempts: it refills the pool when empty, takes one
 * network from it and ranks the others behind.
 */
#include "ads/AdRules.h"

#include <algorithm>
#include <cmath>

#include "runtime/app/Random.h"
#include "runtime/base/Num.h"
#include "runtime/value/Value.h"

namespace urno {

namespace {
constexpr std::string_view kMarkers[] = {"404", "Not", "ページが"};

void removeFirst(std::string& s, std::string_view what) {
    size_t at = s.find(what);
    if (at != std::string::npos) s.erase(at, what.size());
}

void shuffle(std::vector<int32_t>& v, const std::function<double()>& random) {
    // Each position swaps with one chosen among all positions.
    for (size_t i = 0; i < v.size(); ++i) {
        // With 20 entries a draw of 0.37 gives index 7. The min holds a draw of 1.0 at index 19,
        // where it would otherwise point past the end.
        size_t j = std::min(v.size() - 1, static_cast<size_t>(std::floor(random() * static_cast<double>(v.size()))));
        std::swap(v[i], v[j]);
    }
}
}  // namespace

bool AdRules::bannerTitleFails(std::string_view title) {
    if (title.empty()) return true;
    return std::any_of(std::begin(kMarkers), std::end(kMarkers),
                       [&](std::string_view m) { return title.find(m) != std::string_view::npos; });
}

bool AdRules::pageTitleFails(std::string_view title) {
    if (title.empty()) return true;
    return std::any_of(std::begin(kMarkers), std::end(kMarkers), [&](std::string_view m) {
        // A marker at index 0 is looked for once more from index 1, so "Not Found" passes, while
        // "404 Not Found" still fails through its "Not" at index 4.
        size_t at = title.find(m);
        while (at == 0) at = title.find(m, 1);
        return at != std::string_view::npos;
    });
}

std::string AdRules::cutXram(const std::string& location) {
    size_t at = location.find("&xram=");
    if (at == 0) at = location.find("&xram=", 1);
    return at == std::string::npos ? location : location.substr(0, at);
}

AdRules::IntRect AdRules::footerRect(int w, int h) {
    if (w <= 0 || h <= 0) return {0, 860, 640, 100};
    double ratio = static_cast<double>(h) / w, stage = 960.0 / 640.0;
    if (ratio == stage) return {0, 860, 640, 100};
    if (ratio < stage) {
        // A 768 x 1024 screen shows 720 stage units across, so the bar starts at -40 and is 720
        // wide, reaching both edges beyond the 640 stage.
        int32_t cmX = rt::toInt32(static_cast<double>(w) / h * 960);
        int32_t sa2 = rt::toInt32((cmX - 640) / 2.0);
        return {-sa2, 860, cmX, 100};
    }
    // On 640 x 1136 the display is 1136 high, 88 more at either end, and the bar sits at y 948.
    // The cap of 1160 keeps y at 960 or less, however tall the screen.
    int32_t cmY = std::min(rt::toInt32(static_cast<double>(h) / w * 640), 960 + 200);
    int32_t sa = rt::toInt32((cmY - 960) / 2.0);
    return {0, 960 + sa - 100, 640, 100};
}

AdRules::Size AdRules::displaySize(int w, int h, const std::string& os, bool cap) {
    Size s{640, 960};
    if (os.find("Windows") != std::string::npos || w <= 0 || h <= 0) return s;
    double ratio = static_cast<double>(h) / w, stage = 960.0 / 640.0;
    if (ratio < stage)
        s.w = rt::toInt32(static_cast<double>(w) / h * 960);
    else if (ratio > stage)
        s.h = rt::toInt32(ratio * 640);
    if (cap && s.h > 1160) s.h = 1160;
    return s;
}

int32_t AdRules::runtimeVersion(std::string_view d) {
    size_t at = d.find("xmlns");
    while (at != std::string_view::npos) {
        size_t q = d.find_first_of("\"'", at);
        size_t eq = d.find('=', at);
        // The equals sign has to come before the opening quote; otherwise the text after "xmlns"
        // is no attribute and the answer is 0.
        if (q == std::string_view::npos || eq == std::string_view::npos || eq > q) return 0;
        std::string_view rest = d.substr(at + 5, eq - at - 5);
        bool plain = rest.find_first_not_of(" \t\r\n") == std::string_view::npos;  // not xmlns:prefix
        size_t end = d.find(d[q], q + 1);
        if (end == std::string_view::npos) return 0;
        if (plain) {
            std::string_view uri = d.substr(q + 1, end - q - 1);
            // Takes what follows the last slash, or the whole value when it has none. A piece
            // ending in "/4.0" gives "4.0" and then 4; text that is no number ends as 0 through
            // the isfinite test.
            std::string last(uri.substr(uri.rfind('/') == std::string_view::npos ? 0 : uri.rfind('/') + 1));
            double v = rt::Value(last).toNumber();
            return std::isfinite(v) ? rt::toInt32(v) : 0;
        }
        // Resumes at the closing quote of a prefixed namespace, so an "xmlns" inside its value is
        // not taken for an attribute.
        at = d.find("xmlns", end);
    }
    return 0;
}

std::string AdRules::pushEnvironment(std::string_view descriptor) {
    std::string text;
    text.reserve(descriptor.size());
    for (size_t i = 0; i < descriptor.size(); ++i) {
        char c = descriptor[i];
        // Dropping all blanks first lets the two comment patterns below match, however the
        // descriptor is indented.
        if (c == '\n' || c == '\r' || c == '\t' || c == ' ') continue;
        // U+3000, the ideographic space: E3 80 80.
        if (static_cast<unsigned char>(c) == 0xE3 && i + 2 < descriptor.size() &&
            static_cast<unsigned char>(descriptor[i + 1]) == 0x80 &&
            static_cast<unsigned char>(descriptor[i + 2]) == 0x80) {
            i += 2;
            continue;
        }
        text.push_back(c);
    }
    // Entries that are commented out must go before the searches, which would otherwise find the
    // text inside the comment. With development commented out and production live, only production
    // is left to match.
    removeFirst(text, "<!--<string>development</string>-->");
    removeFirst(text, "<!--<string>production</string>-->");
    // Production is tested first and wins if both entries are live.
    if (text.find("<string>production</string>") != std::string::npos) return "production";
    if (text.find("<string>development</string>") != std::string::npos) return "development";
    return "";
}

std::optional<std::vector<std::string>> AdRules::parseNgList(std::string_view body) {
    std::string t = AdRules::trim(body);
    if (t.empty()) return std::nullopt;
    std::vector<std::string> out;
    size_t i = 0;
    for (;;) {
        size_t j = t.find("\r\n", i);
        if (j == std::string::npos) {
            out.push_back(t.substr(i));
            break;
        }
        // An empty line becomes an empty entry: "a", a blank line and "b" give three. A lone line
        // feed does not split.
        out.push_back(t.substr(i, j - i));
        i = j + 2;
    }
    return out;
}

bool AdRules::ngListed(const std::vector<std::string>& list, const std::string& location) {
    for (auto& entry : list) {
        std::string t = AdRules::trim(entry);
        // The empty test matters because find locates an empty string in every address, so one
        // blank line would list them all.
        if (!t.empty() && location.find(t) != std::string::npos) return true;
    }
    return false;
}

int32_t AdRules::weightOf(const std::string& text) {
    return rt::Value(text).toInt32();
}

// A round is over only when both forms are used up, since a small round lives in entries and a
// large one in left. A fresh or cleared pool counts as empty.
bool AdRules::InterPool::empty() const {
    return entries.empty() && std::all_of(left.begin(), left.end(), [](int64_t n) { return n == 0; });
}

namespace {
// Expects an empty pool, as it appends to entries. Weights 50, 30, 20, 0 and -1 give 10, 6, 4, 0
// and 0 entries, a shuffled list of 20; a total above 1000 is stored as counts instead.
void fillPool(AdRules::InterPool& pool, const std::array<int32_t, 6>& w, const std::function<double()>& random) {
    int64_t total = 0;
    for (int32_t n = 1; n <= 5; ++n) total += std::max(0, w[n] / 5);  // toward zero: -1 gives none
    if (total > AdRules::InterPool::kMaxPoolEntries) {
        for (int32_t n = 1; n <= 5; ++n) pool.left[static_cast<size_t>(n)] = std::max(0, w[n] / 5);
        return;
    }
    for (int32_t n = 1; n <= 5; ++n)
        for (int32_t k = 0; k < w[n] / 5; ++k) pool.entries.push_back(n);
    shuffle(pool.entries, random);
}

// The next entry of the round: the back of the list, or a network drawn in
// proportion to what each has left.
int32_t takeFromPool(AdRules::InterPool& pool, const std::function<double()>& random) {
    if (!pool.entries.empty()) {
        int32_t f = pool.entries.back();
        pool.entries.pop_back();
        return f;
    }
    int64_t total = 0;
    for (int64_t n : pool.left) total += n;
    auto k = static_cast<int64_t>(std::floor(random() * static_cast<double>(total)));
    // Needs a pool that is not empty, because a total of 0 would give clamp an upper bound below
    // its lower one. With 1500 and 500 left for networks 1 and 2, a draw of 0.8 gives 1600; less
    // 1500 that is 100, which falls to network 2.
    k = std::clamp<int64_t>(k, 0, total - 1);
    for (int32_t n = 1; n <= 5; ++n) {
        int64_t& left = pool.left[static_cast<size_t>(n)];
        if (k < left) {
            --left;
            return n;
        }
        k -= left;
    }
    return 0;  // not reached: k < total
}
}  // namespace

std::vector<int32_t> AdRules::interOrder(InterPool& pool, const std::array<int32_t, 6>& w,
                                         const std::function<double()>& random) {
    // Weights enter the draw only here, so changed weights reach the first choice with the next
    // round, while the ranking below uses those of this call.
    if (pool.empty()) fillPool(pool, w, random);
    std::vector<int32_t> order;
    if (pool.empty()) {
        // No network earned an entry, so those with weight 0 are tried in random order. If none
        // has weight 0, the order is empty.
        for (int32_t n = 1; n <= 5; ++n)
            if (w[n] == 0) order.push_back(n);
        shuffle(order, random);
        return order;
    }
    int32_t f = takeFromPool(pool, random);
    // Compares the remaining networks in pairs for the heaviest one. Fallback stays 0 when their
    // weights are all equal or none is above 0; on a tie for the top the lowest number wins.
    int32_t fallback = 0, best = 0;
    for (int32_t i = 1; i <= 5; ++i) {
        if (i == f) continue;
        for (int32_t k = i + 1; k <= 5; ++k) {
            if (k == f) continue;
            if (w[i] > w[k] && w[i] > best) {
                fallback = i;
                best = w[i];
            } else if (w[k] > w[i] && w[k] > best) {
                fallback = k;
                best = w[k];
            }
        }
    }
    order.push_back(f);
    if (fallback) {
        order.push_back(fallback);
        // With weights 50, 30, 20, 0 and -1 and network 1 drawn, the order is 1, 2, 3, 4: the
        // fallback second, the others by number, and the -1 left out.
        for (int32_t n = 1; n <= 5; ++n)
            if (n != f && n != fallback && w[n] >= 0) order.push_back(n);
        return order;
    }
    // Nothing stands out among the rest, so chance decides their order.
    std::vector<int32_t> rest;
    for (int32_t n = 1; n <= 5; ++n)
        if (n != f && w[n] >= 0) rest.push_back(n);
    shuffle(rest, random);
    order.insert(order.end(), rest.begin(), rest.end());
    return order;
}

int32_t AdRules::randomInt(int32_t lo, int32_t hi) {
    // The span is computed in double, so a wide range cannot overflow int32. For 1 to 1000 a draw
    // of 0.9995 gives 999 + 1 = 1000.
    return static_cast<int32_t>(std::floor(rt::sideRandom() * (static_cast<double>(hi) - lo + 1))) + lo;
}

std::string AdRules::trim(std::string_view text) {
    size_t a = text.find_first_not_of(" \r\n");
    if (a == std::string_view::npos) return {};
    size_t b = text.find_last_not_of(" \r\n");
    return std::string(text.substr(a, b - a + 1));
}

int32_t AdRules::wholeSeconds(double wallMs) {
    return rt::toInt32(wallMs / 1000);
}

}  // namespace urno

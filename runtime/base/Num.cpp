#include "runtime/base/Num.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace rt {

int32_t toInt32(double v) {
    return static_cast<int32_t>(toUint32(v));
}

uint32_t toUint32(double v) {
    if (!std::isfinite(v)) return 0;
    // fmod is exact, so the wrap is exact for every magnitude.
    double m = std::fmod(std::trunc(v), 4294967296.0);
    if (m < 0) m += 4294967296.0;
    return static_cast<uint32_t>(static_cast<uint64_t>(m));
}

namespace {

// A small unsigned big integer (little-endian 32-bit limbs), just enough for
// toFixed's exact arithmetic: values below 2^53 * 10^100.
struct Big {
    std::vector<uint32_t> d;

    explicit Big(uint64_t v) {
        while (v) {
            d.push_back(static_cast<uint32_t>(v));
            v >>= 32;
        }
    }
    bool isZero() const { return d.empty(); }
    void trim() {
        while (!d.empty() && d.back() == 0) d.pop_back();
    }
    void mulSmall(uint32_t m) {
        uint64_t carry = 0;
        for (auto& limb : d) {
            uint64_t t = uint64_t(limb) * m + carry;
            limb = static_cast<uint32_t>(t);
            carry = t >> 32;
        }
        if (carry) d.push_back(static_cast<uint32_t>(carry));
    }
    void addSmall(uint32_t a) {
        uint64_t carry = a;
        for (auto& limb : d) {
            if (!carry) break;
            uint64_t t = uint64_t(limb) + carry;
            limb = static_cast<uint32_t>(t);
            carry = t >> 32;
        }
        if (carry) d.push_back(static_cast<uint32_t>(carry));
    }
    void shiftLeft(int bits) {
        int limbs = bits / 32, rest = bits % 32;
        if (rest) {
            uint32_t carry = 0;
            for (auto& limb : d) {
                uint32_t next = limb >> (32 - rest);
                limb = (limb << rest) | carry;
                carry = next;
            }
            if (carry) d.push_back(carry);
        }
        d.insert(d.begin(), static_cast<size_t>(limbs), 0u);
        trim();
    }
    bool bit(int i) const {
        size_t limb = static_cast<size_t>(i / 32);
        return limb < d.size() && ((d[limb] >> (i % 32)) & 1u);
    }
    void shiftRight(int bits) {
        int limbs = bits / 32, rest = bits % 32;
        if (static_cast<size_t>(limbs) >= d.size()) {
            d.clear();
            return;
        }
        d.erase(d.begin(), d.begin() + limbs);
        if (rest) {
            for (size_t i = 0; i < d.size(); ++i) {
                uint32_t hi = i + 1 < d.size() ? d[i + 1] : 0;
                d[i] = (d[i] >> rest) | (hi << (32 - rest));
            }
        }
        trim();
    }
    uint32_t divSmall(uint32_t q) {
        uint64_t rem = 0;
        for (size_t i = d.size(); i-- > 0;) {
            uint64_t cur = (rem << 32) | d[i];
            d[i] = static_cast<uint32_t>(cur / q);
            rem = cur % q;
        }
        trim();
        return static_cast<uint32_t>(rem);
    }
    std::string toDecimal() const {
        if (d.empty()) return "0";
        Big t = *this;
        std::string out;
        while (!t.isZero()) {
            uint32_t chunk = t.divSmall(1000000000u);
            for (int i = 0; i < 9; ++i) {
                out.push_back(static_cast<char>('0' + chunk % 10));
                chunk /= 10;
            }
        }
        while (out.size() > 1 && out.back() == '0') out.pop_back();
        return std::string(out.rbegin(), out.rend());
    }
};

// The shortest decimal digits that read back as v (v > 0, finite), and the
// power of ten of the first digit: v ~ d.ddd * 10^exp10. Of several
// candidates of that length, the nearest to v. Built on printf and strtod
// (both exact), as not every standard library has floating-point to_chars:
// for each length, the correctly rounded digits, else their neighbour one
// unit in the last place away (the round-trip interval is lopsided just
// above a power of two, so the nearest candidate can miss while the next
// one reads back).
void shortestDigits(double v, std::string& digits, int& exp10) {
    char buf[64];
    for (int p = 1; p <= 17; ++p) {
        std::snprintf(buf, sizeof buf, "%.*e", p - 1, v);
        uint64_t m = 0;
        const char* c = buf;
        for (; *c != 'e'; ++c)
            if (*c != '.') m = m * 10 + static_cast<uint64_t>(*c - '0');
        int e = std::atoi(c + 1) - (p - 1);  // v ~ m * 10^e
        uint64_t lowest = 1;                 // 10^(p-1): one below it is 99..9 at the next place down
        for (int i = 1; i < p; ++i) lowest *= 10;
        for (int step : {0, 1, -1}) {
            uint64_t cand = m + static_cast<uint64_t>(static_cast<int64_t>(step));
            int ce = e;
            if (step < 0 && m == lowest) {
                cand = m * 10 - 1;
                ce = e - 1;
            }
            std::snprintf(buf, sizeof buf, "%llue%d", static_cast<unsigned long long>(cand), ce);
            if (std::strtod(buf, nullptr) != v) continue;
            std::string d = std::to_string(cand);
            exp10 = ce + static_cast<int>(d.size()) - 1;
            while (d.size() > 1 && d.back() == '0') d.pop_back();
            digits = d;
            return;
        }
    }
    // 17 significant digits always read back; not reached.
    std::snprintf(buf, sizeof buf, "%.16e", v);
    digits.clear();
    const char* c = buf;
    for (; *c != 'e'; ++c)
        if (*c != '.') digits.push_back(*c);
    exp10 = std::atoi(c + 1);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
}

}  // namespace

std::string toFixed(double v, int digits) {
    if (digits < 0) digits = 0;
    if (digits > 100) digits = 100;
    if (std::isnan(v)) return "NaN";
    if (std::fabs(v) >= 1e21) return numberToString(v);
    std::string sign;
    if (v < 0) {  // -0 is not below zero: it prints "0", as ECMAScript does
        sign = "-";
        v = -v;
    }
    int exp = 0;
    double frac = std::frexp(v, &exp);  // v = frac * 2^exp, frac in [0.5, 1)
    uint64_t mant = static_cast<uint64_t>(std::ldexp(frac, 53));
    int e = exp - 53;  // v = mant * 2^e exactly
    Big n(mant);
    for (int i = 0; i < digits; ++i) n.mulSmall(10);
    if (e >= 0) {
        n.shiftLeft(e);
    } else {
        int s = -e;
        // Round half up on the exact value: ties go to the larger magnitude.
        bool half = n.bit(s - 1);
        n.shiftRight(s);
        if (half) n.addSmall(1);
    }
    // Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) on insert.
    const std::string m = n.toDecimal();
    const size_t d = static_cast<size_t>(digits);
    std::string out = sign;
    if (d == 0) return out.append(m);
    const size_t width = std::max(m.size(), d + 1);  // at least one digit before the point
    out.append(width - m.size(), '0');
    const std::string padded = out.substr(sign.size()) + m;
    out.resize(sign.size());
    out.append(padded, 0, width - d);
    out.push_back('.');
    out.append(padded, width - d, d);
    return out;
}

std::string numberToString(double v) {
    if (std::isnan(v)) return "NaN";
    if (v == 0) return "0";
    if (std::isinf(v)) return v < 0 ? "-Infinity" : "Infinity";
    std::string sign;
    if (v < 0) {
        sign = "-";
        v = -v;
    }
    std::string digitsStr;
    int exp10 = 0;
    shortestDigits(v, digitsStr, exp10);
    int k = static_cast<int>(digitsStr.size());
    int n = exp10 + 1;  // value = 0.digits * 10^n
    std::string out;
    if (k <= n && n <= 21) {
        out = digitsStr + std::string(static_cast<size_t>(n - k), '0');
    } else if (0 < n && n <= 21) {
        out = digitsStr.substr(0, static_cast<size_t>(n)) + "." + digitsStr.substr(static_cast<size_t>(n));
    } else if (-6 < n && n <= 0) {
        out = "0." + std::string(static_cast<size_t>(-n), '0') + digitsStr;
    } else {
        int e = n - 1;
        std::string es = (e < 0 ? "-" : "+") + std::to_string(e < 0 ? -e : e);
        if (k == 1)
            out = digitsStr + "e" + es;
        else
            out = digitsStr.substr(0, 1) + "." + digitsStr.substr(1) + "e" + es;
    }
    return sign + out;
}

}  // namespace rt

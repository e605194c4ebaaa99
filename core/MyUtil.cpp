#include "core/MyUtil.h"

#include "runtime/app/Application.h"
#include "runtime/app/Browser.h"
#include "runtime/app/Random.h"
#include "runtime/app/Runtime.h"
#include "runtime/base/Num.h"

#include <algorithm>
#include <cmath>

namespace urno {

namespace {

constexpr bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The display kinds group plain digit texts only; an exponent form such as
// "1.7976931348623157e+308" would otherwise get commas in its mantissa.
std::string groupShown(const std::string& text) {
    if (text.find('e') != std::string::npos) return text;
    return formatComma(text);
}

Notation gNotation = Notation::Commas;

// The units of 10^4k, k = 0..17. 秭 stands for 10^24: its other spelling is
// outside the fonts' common range.
constexpr const char* kManUnits[] = {"",   "万", "億", "兆", "京",     "垓",     "秭",     "穣",       "溝",
                                     "澗", "正", "載", "極", "恒河沙", "阿僧祇", "那由他", "不可思議", "無量大数"};
constexpr size_t kManUnitCount = sizeof(kManUnits) / sizeof(kManUnits[0]);

// Under this many digits a number is written as it is in every notation.
constexpr size_t kPlainDigits = 4;

std::string stripZeros(const std::string& group) {
    size_t k = group.find_first_not_of('0');
    return k == std::string::npos ? "" : group.substr(k);
}

std::string exponentForm(const std::string& digits) {
    // Cut, not rounded: a rounded mantissa could read 10.000.
    std::string out(1, digits[0]);
    out += '.';
    out += digits.substr(1, 3);
    out += "e+";
    out += std::to_string(digits.size() - 1);
    return out;
}

// The digits of an exponent form ("9.99e+71") written out in full: the
// shortest digits that read back to the double, as the Commas form shows
// it, not the double's exact binary expansion (which 1e73 lies just under).
std::string wholeDigits(const std::string& expForm) {
    const size_t e = expForm.find('e');
    std::string digits;
    for (size_t k = 0; k < e; ++k)
        if (isDigit(expForm[k])) digits += expForm[k];
    const size_t length = static_cast<size_t>(std::stoi(expForm.substr(e + 1))) + 1;
    digits.resize(std::max(length, size_t{1}), '0');
    return digits;
}

// `text` is the Commas form's digits before grouping ("-1234.5",
// "1.5e+25"); `value` the number it was made from.
std::string inNotation(double value, const std::string& text) {
    if (gNotation == Notation::Commas) return groupShown(text);
    if (!std::isfinite(value)) return text;
    const bool negative = text.size() > 0 && text[0] == '-';
    const std::string body = negative ? text.substr(1) : text;
    std::string whole;
    if (body.find('e') != std::string::npos) {
        whole = wholeDigits(body);
    } else {
        whole = body.substr(0, body.find('.'));
        if (whole.size() <= kPlainDigits) return text;
    }
    std::string out = negative ? "-" : "";
    out += MyUtil::unitDigits(whole, gNotation);
    return out;
}

}  // namespace

Notation MyUtil::notation() {
    return gNotation;
}
void MyUtil::setNotation(Notation n) {
    gNotation = n;
}

std::string MyUtil::unitDigits(const std::string& digits, Notation n) {
    if (n == Notation::Commas) return formatComma(digits);
    if (digits.size() <= kPlainDigits) return digits;
    const size_t top = (digits.size() - 1) / 4;
    if (n == Notation::Exponent || top >= kManUnitCount) return exponentForm(digits);
    const size_t lead = digits.size() - top * 4;
    std::string out = digits.substr(0, lead) + kManUnits[top];
    const std::string next = stripZeros(digits.substr(lead, 4));
    if (!next.empty()) out += next + kManUnits[top - 1];
    return out;
}

std::string formatComma(std::string_view text) {
    // The lookahead sees the original text, so one right-to-left pass that
    // counts the digits following each position decides every comma.
    // runAfter: the length of the digit run that starts right after k.
    size_t runAfter = 0;
    std::string rev;
    rev.reserve(text.size() + text.size() / 3);
    for (size_t k = text.size(); k-- > 0;) {
        char c = text[k];
        if (isDigit(c)) {
            if (runAfter > 0 && runAfter % 3 == 0) rev.push_back(',');
            rev.push_back(c);
            ++runAfter;
        } else {
            rev.push_back(c);
            runAfter = 0;
        }
    }
    return std::string(rev.rbegin(), rev.rend());
}

int32_t MyUtil::xGetRandomWith(double r, int32_t nMin, int32_t nMax) {
    // In doubles: nMax - nMin + 1 can pass the int range.
    double span = static_cast<double>(nMax) - static_cast<double>(nMin) + 1.0;
    return rt::toInt32(std::floor(r * span) + static_cast<double>(nMin));
}

int32_t MyUtil::xGetRandom(int32_t nMin, int32_t nMax) {
    return xGetRandomWith(rt::random(), nMin, nMax);
}

void MyUtil::webOpen(rt::Runtime& runtime, const std::string& url) {
    try {
        runtime.browser().open(url);
    } catch (...) {
        // A page that cannot be opened is simply not opened.
    }
}

bool MyUtil::checkJP(const rt::Application& app) {
    return checkJP(app.device().language);
}

std::string MyUtil::trim(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\n' || c == '\r'; };
    size_t b = 0, e = text.size();
    while (b < e && blank(text[b])) ++b;
    while (e > b && blank(text[e - 1])) --e;
    return std::string(text.substr(b, e - b));
}

std::string MyUtil::goldDigits(double gold) {
    return inNotation(gold, rt::toFixed(gold, 0));
}
std::string MyUtil::rateDigits(double rate) {
    return inNotation(rate, rt::toFixed(rate, 1));
}
std::string MyUtil::countDigits(int32_t count) {
    return inNotation(count, std::to_string(count));
}
std::string MyUtil::plainDigits(int32_t count) {
    return gNotation == Notation::Commas ? std::to_string(count) : countDigits(count);
}

std::string MyUtil::moneyText(double gold) {
    return goldDigits(gold) + " G";
}
std::string MyUtil::mpsText(double rate) {
    return rateDigits(rate) + " G/秒";
}
std::string MyUtil::mpsPlainText(double rate) {
    return rateDigits(rate);
}
std::string MyUtil::koText(int32_t count) {
    return countDigits(count) + "個";
}
std::string MyUtil::kaiText(int32_t count) {
    return countDigits(count) + "回";
}
std::string MyUtil::feverGainText(double gain) {
    // Appended rather than "+" + text: GCC 12 at -O3 warns falsely (-Wrestrict)
    // on the prepend.
    std::string s = "+";
    s += goldDigits(gain);
    return s;
}

}  // namespace urno

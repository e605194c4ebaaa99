#include "core/MyUtil.h"

#include "runtime/app/Application.h"
#include "runtime/app/Browser.h"
#include "runtime/app/Random.h"
#include "runtime/base/Num.h"

#include <cmath>

namespace urno {

namespace {

constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The display kinds group plain digit texts only; an exponent form such as
// "1.7976931348623157e+308" would otherwise get commas in its mantissa.
std::string groupShown(const std::string& text) {
    if (text.find('e') != std::string::npos) return text;
    return formatComma(text);
}

} // namespace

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

int32_t MyUtil::xGetRandom(int32_t nMin, int32_t nMax) { return xGetRandomWith(rt::random(), nMin, nMax); }

void MyUtil::webOpen(const std::string& url) {
    try {
        rt::openBrowser(url);
    } catch (...) {
        // A page that cannot be opened is simply not opened.
    }
}

bool MyUtil::checkJP(const rt::Application& app) { return checkJP(app.device().language); }

std::string MyUtil::trim(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\n' || c == '\r'; };
    size_t b = 0, e = text.size();
    while (b < e && blank(text[b])) ++b;
    while (e > b && blank(text[e - 1])) --e;
    return std::string(text.substr(b, e - b));
}

std::string MyUtil::goldDigits(double gold) { return groupShown(rt::toFixed(gold, 0)); }
std::string MyUtil::rateDigits(double rate) { return groupShown(rt::toFixed(rate, 1)); }
std::string MyUtil::countDigits(int32_t count) { return formatComma(std::to_string(count)); }

std::string MyUtil::moneyText(double gold) { return goldDigits(gold) + " G"; }
std::string MyUtil::mpsText(double rate) { return rateDigits(rate) + " G/秒"; }
std::string MyUtil::mpsPlainText(double rate) { return rateDigits(rate); }
std::string MyUtil::koText(int32_t count) { return countDigits(count) + "個"; }
std::string MyUtil::kaiText(int32_t count) { return countDigits(count) + "回"; }
std::string MyUtil::feverGainText(double gain) {
    // Appended rather than "+" + text: GCC 12 at -O3 warns falsely (-Wrestrict)
    // on the prepend.
    std::string s = "+";
    s += goldDigits(gain);
    return s;
}

} // namespace urno

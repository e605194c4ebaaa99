/*
 * Turns one line of script text into a checked Command. parseLine has splitWords cut the line into
 * words, looks the first one up in table to learn which arguments the command takes, and tests the
 * rest against that, using rangeOf for the limits of single numbers. Errors are thrown as
 * ScriptError with the line number. Only the form is checked here; whether an object, store or
 * setting exists is found out when the command runs.
 */
#include "app/runner/Script.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <map>

namespace urno {

// A quote or # has its special meaning only at the start of a word: a#b is one word, and "#b" in
// quotes is a word and not a comment. Quotes are dropped and there are no escapes, so a quoted
// word cannot contain a quote. "" gives an empty word. A carriage return counts as a blank, so
// lines ending in CRLF work.
std::vector<std::string> splitWords(const std::string& text, int line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        if (c == '#') break;
        std::string w;
        if (c == '"') {
            ++i;
            bool closed = false;
            while (i < text.size()) {
                if (text[i] == '"') {
                    closed = true;
                    ++i;
                    break;
                }
                w += text[i++];
            }
            if (!closed) throw ScriptError(line, "unterminated quoted word");
        } else {
            while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\r' && text[i] != '\n')
                w += text[i++];
        }
        words.push_back(w);
    }
    return words;
}

bool isNumber(const std::string& s) {
    // strtod on an empty string would stop at the closing zero and look like a success.
    if (s.empty()) return false;
    // strtod sets errno on overflow but does not clear it, so an old ERANGE would refuse a good
    // number.
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    // The whole word must be used up, so 12px fails. 1e999 fails on range, and inf and nan, which
    // strtod accepts, fail as not finite.
    return end && *end == '\0' && errno != ERANGE && std::isfinite(v);
}

// Makes no check of its own: text that is no number gives 0, so isNumber has to come first.
double toNumber(const std::string& s) {
    return std::strtod(s.c_str(), nullptr);
}

namespace {

// The shape of a command's arguments; it selects the case in parseLine.
enum class Args { None, Number, Text, NumberPair, PointOrPath, Path, OptionalPath, PrintWhat, Setting, File };

// What each numeric command accepts. Times are bounded by the range of a
// date (100 million days either side of 1970); frame counts by what a
// 32-bit frame counter holds; a seed by the 64-bit integer it becomes.
struct Range {
    // Both ends are allowed values.
    double min, max;
    bool whole;
    // Completes the message "needs ..." when a value is refused.
    std::string what;
};

constexpr double kMaxDateMs = 8.64e15;
constexpr double kMaxPeriods = 2147483647.0;

// Every command listed as Args::Number needs an entry, because at throws std::out_of_range for
// others, which is not reported as a script error. The seed's upper limit is the largest double
// below 2^63, as 2^63 itself would not fit int64_t. The limit for wait is the one for frames
// turned into milliseconds, so both give execute a count within the same bound.
const Range& rangeOf(const std::string& name) {
    static const std::map<std::string, Range> ranges = {
        {"frames", {0, kMaxPeriods, true, "a whole number of frames from 0 to 2147483647"}},
        {"wait", {0, kMaxPeriods * 1000.0 / 24.0, false, "milliseconds from 0 to 2147483647 frame periods"}},
        {"away", {0, kMaxDateMs, false, "milliseconds from 0 to 8.64e15"}},
        {"clock", {-kMaxDateMs, kMaxDateMs, false, "milliseconds since 1970 from -8.64e15 to 8.64e15"}},
        {"seed", {-9223372036854775808.0, 9223372036854774784.0, true, "a whole number that fits 64 bits"}},
    };
    return ranges.at(name);
}

// The list of known commands. A name added here also needs a branch in ScenarioRunner::execute, or
// it would be accepted and do nothing.
const std::map<std::string, Args>& table() {
    static const std::map<std::string, Args> t = {
        {"screen", Args::NumberPair}, {"os", Args::Text},
        {"manufacturer", Args::Text}, {"language", Args::Text},
        {"seed", Args::Number},       {"clock", Args::Number},
        {"setting", Args::Setting},   {"start", Args::None},
        {"frames", Args::Number},     {"wait", Args::Number},
        {"away", Args::Number},       {"press", Args::PointOrPath},
        {"move", Args::PointOrPath},  {"release", Args::PointOrPath},
        {"tap", Args::PointOrPath},   {"out", Args::None},
        {"deactivate", Args::None},   {"activate", Args::None},
        {"exit", Args::None},         {"kill", Args::None},
        {"settle", Args::None},       {"print", Args::PrintWhat},
        {"screenshot", Args::File},
    };
    return t;
}

}  // namespace

std::optional<Command> parseLine(const std::string& text, int line) {
    auto words = splitWords(text, line);
    // A blank line or one with only a comment is no command, and no error either.
    if (words.empty()) return std::nullopt;
    Command c;
    c.line = line;
    c.name = words[0];
    c.args.assign(words.begin() + 1, words.end());
    auto it = table().find(c.name);
    if (it == table().end()) throw ScriptError(line, "unknown command \"" + c.name + "\"");
    const auto& a = c.args;
    // Always throws, so the code after a failed test can count on the arguments being there.
    auto fail = [&](const std::string& why) { throw ScriptError(line, c.name + ": " + why); };
    switch (it->second) {
        case Args::None:
            if (!a.empty()) fail("takes no arguments");
            break;
        case Args::Number: {
            if (a.size() != 1 || !isNumber(a[0])) fail("needs one number");
            const Range& r = rangeOf(c.name);
            double v = toNumber(a[0]);
            // frames 2.5 is refused because its range asks for whole numbers; wait 2.5 is
            // accepted.
            if (v < r.min || v > r.max || (r.whole && v != std::floor(v))) fail("needs " + r.what);
            break;
        }
        case Args::Text:
            if (a.size() != 1) fail("needs one word (quote it if it has blanks)");
            break;
        case Args::NumberPair: {
            // Whole and bounded, so the casts to int in execute lose nothing.
            auto side = [](const std::string& w) {
                if (!isNumber(w)) return false;
                double v = toNumber(w);
                return v >= 1 && v <= kMaxScreenSide && v == std::floor(v);
            };
            if (a.size() != 2 || !side(a[0]) || !side(a[1]))
                fail("needs a width and a height, whole pixels from 1 to " + std::to_string(kMaxScreenSide));
            break;
        }
        case Args::PointOrPath:
            // A lone @ is refused, but any longer path passes; pointAt answers for one that names
            // no object.
            if (a.size() == 1 && a[0].size() > 1 && a[0][0] == '@') break;
            if (a.size() == 2 && isNumber(a[0]) && isNumber(a[1])) break;
            fail("needs X Y or @PATH");
            break;
        case Args::Path:
        case Args::OptionalPath:
            break;
        case Args::PrintWhat:
            if (a.empty()) fail("needs main, @PATH, tree, store NAME, sound or log");
            if (a[0] == "main" || a[0] == "sound" || a[0] == "log") {
                if (a.size() != 1) fail("print " + a[0] + " takes nothing more");
            } else if (a[0] == "tree") {
                // An empty quoted word is refused too, since its character 0 reads as the closing
                // zero and not as @.
                if (a.size() > 2 || (a.size() == 2 && a[1][0] != '@')) fail("print tree takes an optional @PATH");
            } else if (a[0] == "store") {
                if (a.size() != 2) fail("print store needs a store name");
            } else if (a[0].size() > 1 && a[0][0] == '@') {
                if (a.size() != 1) fail("print @PATH takes nothing more");
            } else {
                fail("cannot print \"" + a[0] + "\"");
            }
            break;
        case Args::Setting:
            if (a.size() != 2) fail("needs NAME VALUE");
            break;
        case Args::File:
            if (a.size() != 1) fail("needs a file name");
            break;
    }
    return c;
}

}  // namespace urno

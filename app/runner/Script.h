#pragma once
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace urno {

// The largest screen side in pixels a script or the command line may ask
// for: more than any phone has, small enough that a screenshot stays quick.
constexpr int kMaxScreenSide = 8192;

// One command of a scenario script, as written.
struct Command {
    int line = 0;
    std::string name;
    std::vector<std::string> args;
};

struct ScriptError : std::runtime_error {
    ScriptError(int line, const std::string& what)
        : std::runtime_error("line " + std::to_string(line) + ": " + what), line(line) {}
    int line;
};

// Splits a line into words: blanks separate, "double quotes" keep blanks,
// # starts a comment outside quotes. Throws ScriptError on an open quote.
std::vector<std::string> splitWords(const std::string& text, int line);

// Parses and checks one line; nullopt for a blank or comment line.
// Throws ScriptError naming the line for an unknown command or bad arguments.
std::optional<Command> parseLine(const std::string& text, int line);

bool isNumber(const std::string& s);
double toNumber(const std::string& s);

}  // namespace urno

#pragma once
#include <stdexcept>
#include <string>

namespace assetc {

// Where a statement came from: the file and its 1-based line.
struct Loc {
    std::string file;
    int line = 0;
    std::string str() const { return file + ":" + std::to_string(line); }
};

// A malformed source: the message starts with "file:line: ".
struct SourceError : std::runtime_error {
    SourceError(const Loc& loc, const std::string& msg) : std::runtime_error(loc.str() + ": " + msg), where(loc) {}
    Loc where;
};

}  // namespace assetc

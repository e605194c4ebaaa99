#pragma once
#include <map>
#include <string>
#include <vector>

#include "tools/assetc/SourceError.h"

namespace assetc {

// The line expandAll() puts before each file's statements.
inline constexpr const char* kFileMark = "\x01file";

// One statement line after macro expansion, with the place it was written.
struct Line {
    Loc loc;
    std::string text;  // comments removed, ${...} expanded, trimmed
};

// Expands the text-level generators of a source file:
//   let NAME = words...        variables (a list when it has several words)
//   for V in A..B [step S]     ... next      numeric loop (inclusive)
//   for V in w1 w2 ...         ... next      loop over words
//   macro NAME p1 p2 ...       ... endmacro  call NAME a1 a2 ...
//   if EXPR ... [else ...] endif
//   ${expr}                    arithmetic on numbers, lists (L[i]), len(L)
// Macros are global to the whole library (shared by all files) and may be
// defined in any file: every file is read before any is expanded.
class Preprocessor {
public:
    // Reads a file's raw lines, strips comments, collects its macros.
    void addFile(const std::string& displayName, const std::string& content);
    // Expands every added file, in the order added.
    std::vector<Line> expandAll();

    // Evaluates one expression with the given variables (for tests and the compiler).
    static std::string eval(const std::string& expr, const std::map<std::string, std::string>& vars, const Loc& loc);

private:
    struct Macro {
        std::vector<std::string> params;
        std::vector<Line> body;
        Loc loc;
    };
    struct File {
        std::string name;
        std::vector<Line> lines;
    };
    using Vars = std::map<std::string, std::string>;

    void expand(const std::vector<Line>& in, size_t begin, size_t end, Vars& vars, std::vector<Line>& out, int depth);
    size_t findBlockEnd(const std::vector<Line>& in, size_t from, size_t end, const std::string& open,
                        const std::string& close, const Loc& loc) const;
    std::string substitute(const std::string& text, const Vars& vars, const Loc& loc) const;

    std::vector<File> files_;
    std::map<std::string, Macro> macros_;
};

// Splits a statement into words: blanks separate, "double quotes" keep blanks
// (with \" \\ \n escapes) and may appear inside a word (text="a b").
std::vector<std::string> splitWords(const std::string& text, const Loc& loc);
// Removes one level of quotes and escapes from a word (or its value part).
std::string unquote(const std::string& word);

}  // namespace assetc

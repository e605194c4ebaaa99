/*
 * Turns source text into a flat list of lines in which loops, conditions, variables and macro
 * calls have been worked out. addFile cleans a file's text and moves its macros into a table
 * shared by all files; expandAll then walks the remaining lines file by file. During that walk
 * expand acts on the control lines and sends other text through substitute, which hands each
 * ${...} to the Eval parser. Values are strings throughout and are read as numbers where an
 * operation asks for it. Macros are looked up during the walk, so the files that define them must
 * be added before expandAll runs.
 */
#include "tools/assetc/Preprocessor.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>

namespace assetc {
namespace {

// A string of blanks gives an empty one, as the second loop stops where the first ended. The casts
// matter because isspace is undefined for negative char values, which UTF-8 bytes can be.
std::string trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

// Cuts a "//" comment that is not inside double quotes. Pixel rows (starting
// with '|') are kept whole: every character after the bar is a pixel.
std::string stripComment(const std::string& raw) {
    // Indentation is removed before the test, so an indented row still counts as a pixel row.
    // Blanks at the end of a row are trimmed as well.
    std::string t = trim(raw);
    if (!t.empty() && t[0] == '|') {
        size_t e = raw.size();
        while (e > 0 && std::isspace(static_cast<unsigned char>(raw[e - 1]))) --e;
        return trim(raw.substr(0, e)).empty() ? "" : t;
    }
    bool q = false;
    for (size_t i = 0; i < raw.size(); ++i) {
        char c = raw[i];
        // Inside quotes a backslash shields the next character, so \" does not end the string and
        // a later // still counts as quoted.
        if (q && c == '\\') {
            ++i;
            continue;
        }
        if (c == '"')
            q = !q;
        else if (!q && c == '/' && i + 1 < raw.size() && raw[i + 1] == '/')
            return trim(raw.substr(0, i));
    }
    return trim(raw);
}

// Expects trimmed text: with a leading blank the result would be empty and no keyword would match.
std::string firstWord(const std::string& t) {
    size_t e = 0;
    while (e < t.size() && !std::isspace(static_cast<unsigned char>(t[e]))) ++e;
    return t.substr(0, e);
}

// Whole numbers below 1e15 print without point or exponent, so 6/2 gives "3" and can be used
// inside names. Other values get the fewest digits that read back as the same double: 0.5 needs
// one, while 0.1+0.2 needs all 17.
std::string fmtNum(double v) {
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15) {
        char b[32];
        std::snprintf(b, sizeof b, "%lld", static_cast<long long>(v));
        return b;
    }
    char b[32];
    for (int p = 1; p <= 17; ++p) {
        std::snprintf(b, sizeof b, "%.*g", p, v);
        if (std::strtod(b, nullptr) == v) break;
    }
    return b;
}

// Succeeds only if the whole string is a number: "12" passes, "12px" and "" do not. On an empty
// string v is left unset, so callers must check the result before using it.
bool parseNum(const std::string& s, double& v) {
    if (s.empty()) return false;
    char* end = nullptr;
    v = std::strtod(s.c_str(), &end);
    return end && *end == 0;
}

// A list is just a string of words separated by whitespace. Quotes have no meaning here, and a
// blank string is an empty list.
std::vector<std::string> listOf(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

// A small expression evaluator: numbers and words, + - * / %, comparisons,
// && || !, parentheses, list indexing L[i], and the functions len, floor,
// ceil, round, min, max, abs, pad(n, width).
class Eval {
public:
    // Keeps references to the expression and the variables, so both must outlive the object; eval
    // builds and runs it in a single statement for that reason.
    Eval(const std::string& s, const std::map<std::string, std::string>& vars, const Loc& loc)
        : s_(s), vars_(vars), loc_(loc) {}

    // Parsing and evaluation happen in one pass: each method handles one precedence level, calls
    // the next tighter one for its operands and returns the value as a string. Text left over is
    // an error, so "1 2" fails at the 2.
    std::string run() {
        std::string v = orExpr();
        skip();
        if (p_ != s_.size()) fail("unexpected '" + s_.substr(p_) + "'");
        return v;
    }

private:
    [[noreturn]] void fail(const std::string& m) { throw SourceError(loc_, "in ${" + s_ + "}: " + m); }
    void skip() {
        while (p_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[p_]))) ++p_;
    }
    // Consumes the operator only on a match; otherwise just leading blanks are passed, so callers
    // can try one operator after another. p_ stays at or below the length, which compare requires
    // of its start position.
    bool eat(const char* op) {
        skip();
        size_t n = std::char_traits<char>::length(op);
        if (s_.compare(p_, n, op) == 0) {
            p_ += n;
            return true;
        }
        return false;
    }
    double num(const std::string& v) {
        double d;
        if (!parseNum(v, d)) fail("\"" + v + "\" is not a number");
        return d;
    }
    // The right side is parsed and evaluated even when the left already decides the result,
    // because the parser has to move past it. An unknown variable there is therefore an error in
    // either case. The same holds for &&.
    std::string orExpr() {
        std::string a = andExpr();
        while (eat("||")) {
            std::string b = andExpr();
            a.assign(1, num(a) != 0 || num(b) != 0 ? '1' : '0');
        }
        return a;
    }
    std::string andExpr() {
        std::string a = cmpExpr();
        while (eat("&&")) {
            std::string b = cmpExpr();
            a.assign(1, num(a) != 0 && num(b) != 0 ? '1' : '0');
        }
        return a;
    }
    std::string cmpExpr() {
        std::string a = addExpr();
        for (;;) {
            // The two-character operators come first; otherwise "<" would match the start of "<="
            // and leave the "=" behind.
            const char* ops[] = {"==", "!=", "<=", ">=", "<", ">"};
            int which = -1;
            for (int i = 0; i < 6; ++i)
                if (eat(ops[i])) {
                    which = i;
                    break;
                }
            if (which < 0) return a;
            std::string b = addExpr();
            double x, y;
            // Equality compares as numbers if both sides parse, so 1.0 == 1 holds, and as text
            // otherwise. The ordering operators go through num and reject words.
            bool numeric = parseNum(a, x) && parseNum(b, y);
            bool r = false;
            switch (which) {
                case 0:
                    r = numeric ? x == y : a == b;
                    break;
                case 1:
                    r = numeric ? x != y : a != b;
                    break;
                case 2:
                    r = num(a) <= num(b);
                    break;
                case 3:
                    r = num(a) >= num(b);
                    break;
                case 4:
                    r = num(a) < num(b);
                    break;
                case 5:
                    r = num(a) > num(b);
                    break;
            }
            // The result becomes the left operand of a further comparison: 3 > 2 > 1 is first "1",
            // then 1 > 1, which gives "0".
            a.assign(1, r ? '1' : '0');
        }
    }
    // Looping rather than recursing on the right keeps the operators left-associative: 7-2-1
    // becomes 5, then 4.
    std::string addExpr() {
        std::string a = mulExpr();
        for (;;) {
            if (eat("+"))
                a = fmtNum(num(a) + num(mulExpr()));
            else if (eat("-"))
                a = fmtNum(num(a) - num(mulExpr()));
            else
                return a;
        }
    }
    std::string mulExpr() {
        std::string a = unary();
        for (;;) {
            if (eat("*"))
                a = fmtNum(num(a) * num(unary()));
            else if (eat("/")) {
                double d = num(unary());
                if (d == 0) fail("division by zero");
                a = fmtNum(num(a) / d);
            } else if (eat("%")) {
                double d = num(unary());
                if (d == 0) fail("division by zero");
                // fmod keeps the sign of the left operand, so -7 % 3 is -1, not 2.
                a = fmtNum(std::fmod(num(a), d));
            } else
                return a;
        }
    }
    // Calls itself, so signs can be stacked, and it binds tighter than * but looser than indexing:
    // -L[0] negates the element.
    std::string unary() {
        if (eat("-")) return fmtNum(-num(unary()));
        if (eat("!")) return num(unary()) != 0 ? "0" : "1";
        return postfix();
    }
    std::string postfix() {
        std::string v = primary();
        // Indexes start at 0 and lose their fraction, so with L = "a b c" both L[1] and L[1.9]
        // give b. The loop allows a further index on the result.
        while (eat("[")) {
            double i = num(orExpr());
            if (!eat("]")) fail("missing ']'");
            auto l = listOf(v);
            long k = static_cast<long>(i);
            if (k < 0 || k >= static_cast<long>(l.size()))
                fail("index " + fmtNum(i) + " outside a list of " + std::to_string(l.size()));
            v = l[static_cast<size_t>(k)];
        }
        return v;
    }
    std::string primary() {
        skip();
        if (eat("(")) {
            std::string v = orExpr();
            if (!eat(")")) fail("missing ')'");
            return v;
        }
        if (p_ < s_.size() && s_[p_] == '"') {
            // The literal runs to the next quote; backslashes have no special meaning at this
            // level.
            size_t e = s_.find('"', p_ + 1);
            if (e == std::string::npos) fail("unterminated string");
            std::string v = s_.substr(p_ + 1, e - p_ - 1);
            p_ = e + 1;
            return v;
        }
        size_t b = p_;
        // Letters directly after the digits are taken along, so 12px is one value. It can be
        // compared as text, but arithmetic on it fails in num.
        if (p_ < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[p_])) || s_[p_] == '.')) {
            while (p_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[p_])) || s_[p_] == '.')) ++p_;
            return s_.substr(b, p_ - b);
        }
        while (p_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[p_])) || s_[p_] == '_')) ++p_;
        if (b == p_) fail(p_ < s_.size() ? "unexpected '" + std::string(1, s_[p_]) + "'" : "missing value");
        std::string id = s_.substr(b, p_ - b);
        if (eat("(")) {
            std::vector<std::string> args;
            if (!eat(")")) {
                do args.push_back(orExpr());
                while (eat(","));
                if (!eat(")")) fail("missing ')' after arguments of " + id);
            }
            return call(id, args);
        }
        // The stored text is returned as it is, without being evaluated: a variable holding "1+2"
        // is not 3, and using it in arithmetic is an error.
        auto it = vars_.find(id);
        if (it == vars_.end()) fail("unknown variable " + id);
        return it->second;
    }
    std::string call(const std::string& f, const std::vector<std::string>& a) {
        auto need = [&](size_t n) {
            if (a.size() != n) fail(f + " takes " + std::to_string(n) + " arguments");
        };
        if (f == "len") {
            need(1);
            return std::to_string(listOf(a[0]).size());
        }
        if (f == "floor") {
            need(1);
            return fmtNum(std::floor(num(a[0])));
        }
        if (f == "ceil") {
            need(1);
            return fmtNum(std::ceil(num(a[0])));
        }
        if (f == "round") {
            need(1);
            return fmtNum(std::round(num(a[0])));
        }
        if (f == "abs") {
            need(1);
            return fmtNum(std::fabs(num(a[0])));
        }
        if (f == "min") {
            need(2);
            return fmtNum(std::min(num(a[0]), num(a[1])));
        }
        if (f == "max") {
            need(2);
            return fmtNum(std::max(num(a[0]), num(a[1])));
        }
        // Rounds down rather than toward zero: idiv(-7, 2) is -4.
        if (f == "idiv") {
            need(2);
            double d = num(a[1]);
            if (d == 0) fail("division by zero");
            return fmtNum(std::floor(num(a[0]) / d));
        }
        // The width is a minimum: pad(7, 3) gives "007", while pad(1234, 3) stays "1234".
        if (f == "pad") {
            need(2);
            std::string s = fmtNum(num(a[0]));
            while (s.size() < static_cast<size_t>(num(a[1]))) s = "0" + s;
            return s;
        }
        fail("unknown function " + f);
    }

    const std::string& s_;
    const std::map<std::string, std::string>& vars_;
    Loc loc_;
    size_t p_ = 0;
};

}  // namespace

std::string Preprocessor::eval(const std::string& expr, const std::map<std::string, std::string>& vars,
                               const Loc& loc) {
    return Eval(expr, vars, loc).run();
}

// Lines are counted before empty ones are dropped, so each kept line carries its real line number
// for error messages.
void Preprocessor::addFile(const std::string& displayName, const std::string& content) {
    File f;
    f.name = displayName;
    std::istringstream in(content);
    std::string raw;
    int n = 0;
    std::vector<Line> all;
    while (std::getline(in, raw)) {
        ++n;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        std::string t = stripComment(raw);
        if (t.empty()) continue;
        all.push_back({{displayName, n}, t});
    }
    // Macros are lifted out of the file so that every file can call them.
    for (size_t i = 0; i < all.size(); ++i) {
        if (firstWord(all[i].text) == "macro") {
            auto w = splitWords(all[i].text, all[i].loc);
            if (w.size() < 2) throw SourceError(all[i].loc, "macro needs a name");
            // e is the index of the endmacro line. The body is copied without the two framing
            // lines, and setting i to e makes the loop carry on after the block.
            size_t e = findBlockEnd(all, i + 1, all.size(), "macro", "endmacro", all[i].loc);
            Macro m;
            m.loc = all[i].loc;
            m.params.assign(w.begin() + 2, w.end());
            m.body.assign(all.begin() + static_cast<long>(i) + 1, all.begin() + static_cast<long>(e));
            if (macros_.count(w[1]))
                throw SourceError(all[i].loc, "macro " + w[1] + " is already defined at " + macros_[w[1]].loc.str());
            macros_[w[1]] = std::move(m);
            i = e;
            continue;
        }
        f.lines.push_back(all[i]);
    }
    files_.push_back(std::move(f));
}

// Each file starts with an empty set of variables, so a let does not reach the next file, whereas
// macros are shared.
std::vector<Line> Preprocessor::expandAll() {
    std::vector<Line> out;
    for (auto& f : files_) {
        Vars vars;
        // Marks where each file begins: file-level settings ("defaults") end there.
        out.push_back({{f.name, 0}, std::string(kFileMark)});
        expand(f.lines, 0, f.lines.size(), vars, out, 0);
    }
    return out;
}

// Expects from to be the line after the opening one, hence the starting depth of 1. Only the given
// pair of words is counted: a search for next passes over if and endif without checking how they
// are nested.
size_t Preprocessor::findBlockEnd(const std::vector<Line>& in, size_t from, size_t end, const std::string& open,
                                  const std::string& close, const Loc& loc) const {
    int depth = 1;
    for (size_t i = from; i < end; ++i) {
        std::string w = firstWord(in[i].text);
        if (w == open)
            ++depth;
        else if (w == close && --depth == 0)
            return i;
    }
    throw SourceError(loc, open + " without " + close);
}

// Replaces each ${...} with its value and copies the rest. The result is not scanned again, so a
// "${" that comes out of a value stays as text.
std::string Preprocessor::substitute(const std::string& text, const Vars& vars, const Loc& loc) const {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '$' && i + 1 < text.size() && text[i + 1] == '{') {
            int depth = 1;
            size_t j = i + 2;
            for (; j < text.size(); ++j) {
                // Counting braces finds the matching end: in ${L${n}} the first } closes only the
                // inner part. With n = 3 the inner call yields L3, which eval then looks up as a
                // variable.
                if (text[j] == '{')
                    ++depth;
                else if (text[j] == '}' && --depth == 0)
                    break;
            }
            if (j >= text.size()) throw SourceError(loc, "unterminated ${");
            out += eval(substitute(text.substr(i + 2, j - i - 2), vars, loc), vars, loc);  // ${L${n}} nests
            i = j;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Works on lines begin to end, without end. Loops and conditions share the caller's vars, so a let
// inside them stays in force afterwards. Only macro calls raise depth, which makes the limit one
// on calls, not on nested blocks.
void Preprocessor::expand(const std::vector<Line>& in, size_t begin, size_t end, Vars& vars, std::vector<Line>& out,
                          int depth) {
    if (depth > 64) throw SourceError(in[begin].loc, "macros nested too deeply (a macro calling itself?)");
    for (size_t i = begin; i < end; ++i) {
        const Line& l = in[i];
        std::string w = firstWord(l.text);
        if (w == "for") {
            size_t e = findBlockEnd(in, i + 1, end, "for", "next", l.loc);
            // The header is substituted once, before the first pass, so changes made in the body
            // do not alter the number of passes. Splitting comes after substitution: if L holds "a
            // b", then "in ${L}" gives two values.
            auto words = splitWords(substitute(l.text, vars, l.loc), l.loc);
            if (words.size() < 4 || words[2] != "in")
                throw SourceError(l.loc, "expected: for VAR in A..B  or  for VAR in w1 w2 ...");
            std::vector<std::string> values;
            size_t dots = words[3].find("..");
            double a, b;
            if (words.size() <= 6 && dots != std::string::npos && parseNum(words[3].substr(0, dots), a) &&
                parseNum(words[3].substr(dots + 2), b)) {
                double step = 1;
                if (words.size() == 6) {
                    if (words[4] != "step" || !parseNum(words[5], step) || step <= 0)
                        throw SourceError(l.loc, "expected: for VAR in A..B step S (S > 0)");
                } else if (words.size() != 4) {
                    throw SourceError(l.loc, "expected: for VAR in A..B [step S]");
                }
                // The small margin keeps the last value despite rounding: 0..0.3 step 0.1 reaches
                // 0.30000000000000004, which a plain v <= b would drop. If A is above B, the body
                // does not run at all.
                for (double v = a; v <= b + 1e-9; v += step) values.push_back(fmtNum(v));
            } else {
                for (size_t k = 3; k < words.size(); ++k) values.push_back(unquote(words[k]));
            }
            const std::string& var = words[1];
            // An outer variable with the loop variable's name gets its old value back after the
            // loop; without one, the name is removed again.
            auto saved = vars.find(var) != vars.end() ? std::optional<std::string>(vars[var]) : std::nullopt;
            for (auto& v : values) {
                vars[var] = v;
                expand(in, i + 1, e, vars, out, depth);
            }
            if (saved)
                vars[var] = *saved;
            else
                vars.erase(var);
            i = e;
        } else if (w == "if") {
            size_t e = findBlockEnd(in, i + 1, end, "if", "endif", l.loc);
            // find a top-level else
            size_t elseAt = e;
            // d counts nested ifs, so an else belonging to an inner if is not mistaken for this
            // one. If none is found, elseAt stays at e and the first branch runs up to the endif.
            int d = 0;
            for (size_t k = i + 1; k < e; ++k) {
                std::string kw = firstWord(in[k].text);
                if (kw == "if")
                    ++d;
                else if (kw == "endif")
                    --d;
                else if (kw == "else" && d == 0) {
                    elseAt = k;
                    break;
                }
            }
            std::string cond = eval(substitute(l.text.substr(2), vars, l.loc), vars, l.loc);
            double c;
            // A condition that is not a number is true unless it is empty, so the word "no" counts
            // as true and only a numeric zero or empty text as false.
            if (!parseNum(cond, c)) c = cond.empty() ? 0 : 1;
            if (c != 0)
                expand(in, i + 1, elseAt, vars, out, depth);
            else if (elseAt < e)
                expand(in, elseAt + 1, e, vars, out, depth);
            i = e;
        } else if (w == "let") {
            // The value is substituted but not calculated: "let n = 1+2" stores the text 1+2,
            // while "let n = ${1+2}" stores 3. The split is at the first =, so the value may
            // contain more of them.
            std::string rest = trim(l.text.substr(3));
            size_t eq = rest.find('=');
            if (eq == std::string::npos) throw SourceError(l.loc, "expected: let NAME = value");
            std::string name = trim(rest.substr(0, eq));
            if (name.empty()) throw SourceError(l.loc, "let needs a name");
            vars[name] = trim(substitute(rest.substr(eq + 1), vars, l.loc));
        } else if (w == "call") {
            // Arguments are split after substitution, so a value with blanks must be quoted in the
            // call to stay one argument.
            auto words = splitWords(substitute(l.text, vars, l.loc), l.loc);
            if (words.size() < 2) throw SourceError(l.loc, "call needs a macro name");
            auto it = macros_.find(words[1]);
            if (it == macros_.end()) throw SourceError(l.loc, "unknown macro " + words[1]);
            const Macro& m = it->second;
            if (words.size() - 2 != m.params.size())
                throw SourceError(l.loc, "macro " + words[1] + " takes " + std::to_string(m.params.size()) +
                                             " arguments, got " + std::to_string(words.size() - 2));
            // The macro works on a copy: it can read the caller's variables, but its parameters
            // and lets are gone once it ends.
            Vars inner = vars;
            for (size_t k = 0; k < m.params.size(); ++k) inner[m.params[k]] = unquote(words[k + 2]);
            // Copied because the locations are rewritten for this call; the stored macro must stay
            // unchanged for the next one.
            std::vector<Line> body = m.body;
            // Errors inside a macro name the line of the call and of the macro.
            for (auto& b : body) b.loc.file = b.loc.file + " (from " + l.loc.str() + ")";
            expand(body, 0, body.size(), inner, out, depth + 1);
        } else if (w == "next" || w == "endif" || w == "else" || w == "endmacro") {
            // Matched closing words are skipped by the branches above, and addFile has already
            // removed whole macros, so a word that arrives here has no opener.
            throw SourceError(l.loc, w + " without its opening statement");
        } else {
            std::string t = l.text[0] == '|' ? l.text : substitute(l.text, vars, l.loc);
            if (l.text[0] == '|' && l.text.find("${") != std::string::npos) t = substitute(l.text, vars, l.loc);
            // Keywords were tested before substitution, so a line that becomes "for" only through
            // a ${...} goes out as ordinary text.
            out.push_back({l.loc, t});
        }
    }
}

// Blanks inside quotes do not split, and quotes may begin in mid-word: name="a b" is one word.
// Quotes and backslashes are kept so that unquote can still interpret them.
std::vector<std::string> splitWords(const std::string& text, const Loc& loc) {
    std::vector<std::string> out;
    std::string cur;
    bool inWord = false, q = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (q) {
            cur += c;
            if (c == '\\' && i + 1 < text.size())
                cur += text[++i];
            else if (c == '"')
                q = false;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            if (inWord) out.push_back(cur), cur.clear(), inWord = false;
        } else {
            inWord = true;
            cur += c;
            if (c == '"') q = true;
        }
    }
    if (q) throw SourceError(loc, "unterminated string");
    if (inWord) out.push_back(cur);
    return out;
}

// Drops quotes wherever they stand, so a="b c" becomes a=b c. Escapes count only inside quotes: \n
// turns into a line break, and any other escaped character stands for itself, which is how \"
// yields a quote.
std::string unquote(const std::string& word) {
    std::string out;
    bool q = false;
    for (size_t i = 0; i < word.size(); ++i) {
        char c = word[i];
        if (c == '"') {
            q = !q;
            continue;
        }
        if (q && c == '\\' && i + 1 < word.size()) {
            char n = word[++i];
            out += n == 'n' ? '\n' : n;
            continue;
        }
        out += c;
    }
    return out;
}

}  // namespace assetc

#pragma once

// Test names for the case tables: each case's own `name`, made into a test
// name ("a full stop never starts a line" -> a_full_stop_never_starts_a_line),
// so a failure says which case failed and ctest's names stay the same from
// build to build (gtest would print the case's bytes, pointers included).

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>

namespace urno_test {

inline std::string identifier(const std::string& text) {
    std::string out;
    bool gap = false;
    for (unsigned char c : text) {
        bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!keep) {
            gap = !out.empty();
            continue;
        }
        if (gap) out += '_';
        gap = false;
        out += static_cast<char>(c);
    }
    return out.empty() ? "case" : out;
}

// For ValuesIn(table) over a struct with a `name`.
struct CaseName {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return identifier(info.param.name);
    }
};

// For Combine(ValuesIn(table), Bool()): the case's name, then which of the
// two the flag picks.
struct CaseAndFlagName {
    CaseAndFlagName(const char* whenFalse, const char* whenTrue) : whenFalse(whenFalse), whenTrue(whenTrue) {}
    const char* whenFalse;
    const char* whenTrue;
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<std::tuple<Case, bool>>& info) const {
        return identifier(std::get<0>(info.param).name) + "_" + (std::get<1>(info.param) ? whenTrue : whenFalse);
    }
};

}  // namespace urno_test

// How gtest prints a case (in a failure, and in the names ctest lists): by
// its name. In the test files' own unnamed namespace, where their case
// structs live, so gtest finds it.
namespace {
template <class Case>
requires requires(const Case& c) {
    c.name;
}
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}
}  // namespace

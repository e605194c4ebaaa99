#pragma once
// URNO_FIELDS(a, b, c): the JSON object {"a": a, "b": b, "c": c}, each
// member's name written once, for a class's fields() (what the scenario
// runner prints of it). A value that is not a member of the same name goes
// in by hand after it: j["count"] = list.size().
//
// URNO_NOT_PRINTED(d, e), in the same fields(), names the members left out
// on purpose, with a comment saying why. The fields test (tests/fields) reads
// both lists with clang and fails on a data member named in neither, so a
// member added later is printed or left out by choice, never forgotten. The
// list compiles to nothing; naming a member that is gone fails the build.
#include <nlohmann/json.hpp>

#define URNO_FIELDS(...) (nlohmann::json{__VA_OPT__(URNO_FIELDS_EXPAND(URNO_FIELDS_EACH(__VA_ARGS__)))})

#define URNO_FIELDS_PARENS ()
#define URNO_FIELDS_EXPAND(...) \
    URNO_FIELDS_EXPAND3(URNO_FIELDS_EXPAND3(URNO_FIELDS_EXPAND3(URNO_FIELDS_EXPAND3(__VA_ARGS__))))
#define URNO_FIELDS_EXPAND3(...) \
    URNO_FIELDS_EXPAND2(URNO_FIELDS_EXPAND2(URNO_FIELDS_EXPAND2(URNO_FIELDS_EXPAND2(__VA_ARGS__))))
#define URNO_FIELDS_EXPAND2(...) \
    URNO_FIELDS_EXPAND1(URNO_FIELDS_EXPAND1(URNO_FIELDS_EXPAND1(URNO_FIELDS_EXPAND1(__VA_ARGS__))))
#define URNO_FIELDS_EXPAND1(...) __VA_ARGS__
#define URNO_FIELDS_EACH(first, ...) {#first, first} __VA_OPT__(, URNO_FIELDS_AGAIN URNO_FIELDS_PARENS(__VA_ARGS__))
#define URNO_FIELDS_AGAIN() URNO_FIELDS_EACH

#define URNO_NOT_PRINTED(...) static_cast<void>(URNO_FIELDS_EXPAND(URNO_NOT_PRINTED_EACH(__VA_ARGS__)))
#define URNO_NOT_PRINTED_EACH(first, ...) \
    sizeof(first) __VA_OPT__(+URNO_NOT_PRINTED_AGAIN URNO_FIELDS_PARENS(__VA_ARGS__))
#define URNO_NOT_PRINTED_AGAIN() URNO_NOT_PRINTED_EACH

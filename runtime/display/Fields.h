#pragma once
// URNO_FIELDS(a, b, c): the JSON object {"a": a, "b": b, "c": c}, each
// member's name written once, for a class's fields() (what the scenario
// runner prints of it). A value that is not a member of the same name goes
// in by hand after it: j["count"] = list.size().
#include <nlohmann/json.hpp>

#define URNO_FIELDS(...) (nlohmann::json{__VA_OPT__(URNO_FIELDS_EXPAND(URNO_FIELDS_EACH(__VA_ARGS__)))})

#define URNO_FIELDS_PARENS ()
#define URNO_FIELDS_EXPAND(...) URNO_FIELDS_EXPAND3(URNO_FIELDS_EXPAND3(URNO_FIELDS_EXPAND3(URNO_FIELDS_EXPAND3(__VA_ARGS__))))
#define URNO_FIELDS_EXPAND3(...) URNO_FIELDS_EXPAND2(URNO_FIELDS_EXPAND2(URNO_FIELDS_EXPAND2(URNO_FIELDS_EXPAND2(__VA_ARGS__))))
#define URNO_FIELDS_EXPAND2(...) URNO_FIELDS_EXPAND1(URNO_FIELDS_EXPAND1(URNO_FIELDS_EXPAND1(URNO_FIELDS_EXPAND1(__VA_ARGS__))))
#define URNO_FIELDS_EXPAND1(...) __VA_ARGS__
#define URNO_FIELDS_EACH(first, ...) {#first, first} __VA_OPT__(, URNO_FIELDS_AGAIN URNO_FIELDS_PARENS(__VA_ARGS__))
#define URNO_FIELDS_AGAIN() URNO_FIELDS_EACH

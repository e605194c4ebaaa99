#include "store/SaveKeyTable.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

using K = SaveKeyRule::Kind;

constexpr double kIntMin = std::numeric_limits<int32_t>::min();
constexpr double kIntMax = std::numeric_limits<int32_t>::max();
constexpr double kMost = std::numeric_limits<double>::max();  // the balance stops here

constexpr int kFloors = 14;     // GamePro::FLOOR_NUM_MAX
constexpr int kFloorItems = 3;  // GamePro::FLOOR_ITEM_MAX
constexpr int kMainItems = 4;   // GamePro::MAIN_ITEM_MAX

// The counter and the version are the store's; the counter wraps at 32 bits.
constexpr SaveKeyRule kStoreKeys[] = {
    {"savelastIterator", K::Int, kIntMin, kIntMax},
    {"used_mfo_version_no_logx", K::Text, 0, 0},
    {"oldSharedObjectDataConvertedFlg", K::Int, 0, 1},
};

// As the game writes them. Gold only grows from 0 and never goes below it;
// times are copies of the wall clock (a fresh game's fever time lies 40
// minutes before it, so below 0 for a clock near 1970) and the pacing clock
// adds up clock differences, so those take any finite value; counters wrap
// as the game's int does; flags and stages keep to the values the screens set.
constexpr SaveKeyRule kGameKeys[] = {
    {"initFlg", K::Int, 0, 1},
    {"money", K::Number, 0, kMost},
    {"tapCount", K::Int, kIntMin, kIntMax},
    {"totalMakeMoney", K::Number, 0, kMost},
    {"moneyMax", K::Number, 0, kMost},
    {"tapMakeMoney", K::Number, 0, kMost},
    {"lastTime", K::Number, -kMost, kMost},
    {"lastFeverTime", K::Number, -kMost, kMost},
    {"feverInfoFlg", K::Int, 0, 1},
    {"feverTimeNum", K::Int, kIntMin, kIntMax},
    {"feverTotalMoney", K::Number, 0, kMost},
    {"feverMoneyMax", K::Number, 0, kMost},
    {"gameStartFlg", K::Int, 0, 1},
    {"tutoFlg", K::Int, 0, 5},
    {"bossModeFlg", K::Int, 0, 1},
    {"floorOpenFlgArray", K::IntList, 0, 1, kFloors},
    {"souchiNumArray", K::IntList, 0, kIntMax, kFloors},
    {"floorItemBuyFlgArray", K::IntRows, 0, 1, kFloors, kFloorItems},
    {"mainItemBuyFlgArray", K::IntList, 0, 1, kMainItems},
    {"floorItemCheckFlgArray", K::IntRows, 0, 2, kFloors, kFloorItems},  // 0 locked, 1 new, 2 seen
    {"mainItemCheckFlgArray", K::IntList, 0, 2, kMainItems},
    {"feverUrnoMoneyKiroku", K::Number, 0, kMost},
    {"feverTutoFlg", K::Int, 0, 1},
    {"soundNg", K::Int, 0, 1},
    {"lastAppData", K::Int, kIntMin, kIntMax},  // whole seconds, cut to the game's int
    {"reviewFlg", K::Int, 0, 1},
    {"pushFirst", K::Int, 0, 1},
    {"pushYes", K::Int, 0, 1},
    {"pushComp", K::Int, 0, 1},
    {"install", K::Int, 0, 1},
    {"interTimeNum", K::Number, -kMost, kMost},
};

const SaveKeyRule* findIn(std::span<const SaveKeyRule> rules, std::string_view key) {
    for (const auto& r : rules)
        if (r.key == key) return &r;
    return nullptr;
}

// An int as JSON brings it: an int, or a Number with no fraction (1.0).
bool wholeWithin(const rt::Value& v, double min, double max) {
    if (!v.isNumber()) return false;
    double d = v.asNumber();
    return std::isfinite(d) && std::trunc(d) == d && d >= min && d <= max;
}

bool listWithin(const rt::Value& v, size_t length, double min, double max) {
    const rt::ValueArray* a = v.arrayData();
    if (!a || a->items.size() != length || !a->props.empty()) return false;
    for (const auto& e : a->items)
        if (!e || !wholeWithin(*e, min, max)) return false;
    return true;
}

std::string number(double d) {
    if (d == kIntMin) return "-2147483648";
    if (d == kIntMax) return "2147483647";
    return std::to_string(static_cast<int64_t>(d));
}

std::string range(const SaveKeyRule& r) {
    return "from " + number(r.min) + " to " + number(r.max);
}

// The value as the message shows it: its JSON, cut short.
std::string shown(const rt::Value& v) {
    std::string s;
    try {
        s = v.toJson();
    } catch (const std::exception&) {
        s = "a value nested too deeply";
    }
    if (v.isDouble() && !std::isfinite(v.asNumber()))
        s = std::isnan(v.asNumber()) ? "NaN" : v.asNumber() > 0 ? "Infinity" : "-Infinity";
    if (s.size() > 40) s = s.substr(0, 37) + "...";
    return s;
}

}  // namespace

std::span<const SaveKeyRule> SaveKeyTable::storeKeys() {
    return kStoreKeys;
}

std::span<const SaveKeyRule> SaveKeyTable::gameKeys() {
    return kGameKeys;
}

const SaveKeyRule* SaveKeyTable::find(std::string_view store, std::string_view key) {
    if (const SaveKeyRule* r = findIn(kStoreKeys, key)) return r;
    return store == GAME_STORE ? findIn(kGameKeys, key) : nullptr;
}

const SaveKeyRule& SaveKeyTable::rule(std::string_view key) {
    const SaveKeyRule* r = find(GAME_STORE, key);
    if (!r) throw std::logic_error("no save key rule for " + std::string(key));
    return *r;
}

bool SaveKeyTable::holds(const SaveKeyRule& r, const rt::Value& v) {
    switch (r.kind) {
        case K::Number:
            return v.isNumber() && std::isfinite(v.asNumber()) && v.asNumber() >= r.min && v.asNumber() <= r.max;
        case K::Int:
            return wholeWithin(v, r.min, r.max);
        case K::Text:
            return v.isString();
        case K::IntList:
            return listWithin(v, static_cast<size_t>(r.length), r.min, r.max);
        case K::IntRows: {
            const rt::ValueArray* a = v.arrayData();
            if (!a || a->items.size() != static_cast<size_t>(r.length) || !a->props.empty()) return false;
            for (const auto& row : a->items)
                if (!row || !listWithin(*row, static_cast<size_t>(r.rowLength), r.min, r.max)) return false;
            return true;
        }
    }
    return false;
}

std::string SaveKeyTable::describe(const SaveKeyRule& r) {
    switch (r.kind) {
        case K::Number:
            return r.min == 0 ? "a finite number of 0 or more" : "a finite number";
        case K::Int:
            return "a whole number " + range(r);
        case K::Text:
            return "a text";
        case K::IntList:
            return "a list of " + std::to_string(r.length) + " whole numbers " + range(r);
        case K::IntRows:
            return "a list of " + std::to_string(r.length) + " lists of " + std::to_string(r.rowLength) +
                   " whole numbers " + range(r);
    }
    return {};
}

std::optional<std::string> SaveKeyTable::check(std::string_view store, const rt::Value& tree) {
    const rt::ValueObject* o = tree.objectData();
    if (!o) return "the save must be an object of keys";
    for (const auto& [key, value] : o->members()) {
        const SaveKeyRule* r = find(store, key);
        if (r && !holds(*r, value)) return "\"" + key + "\" must be " + describe(*r) + ", not " + shown(value);
    }
    return std::nullopt;
}

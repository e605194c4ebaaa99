#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "runtime/value/Value.h"

// Every key that the game keeps in its stores, with the kind and the range of
// values that the game itself writes under it: the store's own keys (in every
// store) and the game's keys (in the store "urno"). The game's loader takes
// its ranges from here, and a tree brought in from outside (urno-save import)
// is held against it, so that nothing reaches a start that the game could not
// have saved.
struct SaveKeyRule {
    enum class Kind {
        Number,   // a finite Number within min..max
        Int,      // a whole number within min..max (the game's int)
        Text,     // a String
        IntList,  // `length` whole numbers, each within min..max
        IntRows,  // `length` lists of `rowLength` whole numbers, each within min..max
    };
    std::string_view key;
    Kind kind;
    double min;
    double max;
    int length = 0;
    int rowLength = 0;
};

class SaveKeyTable {
public:
    // The store's bookkeeping keys, in every store.
    static std::span<const SaveKeyRule> storeKeys();
    // The keys of the game's store "urno".
    static std::span<const SaveKeyRule> gameKeys();
    static constexpr std::string_view GAME_STORE = "urno";

    // The rule for a key of the store `store`; nullptr for a key the game
    // does not know there.
    static const SaveKeyRule* find(std::string_view store, std::string_view key);
    // The same for a key the game's own code reads (a missing one is a fault
    // of this table, not of the save).
    static const SaveKeyRule& rule(std::string_view key);

    // Whether `v` is a value that the game writes under the rule's key.
    static bool holds(const SaveKeyRule& r, const rt::Value& v);
    // What the rule asks for, in words: "a whole number from 0 to 1".
    static std::string describe(const SaveKeyRule& r);
    // The first key of `tree` whose value the game could not have written,
    // as a message that names it; nothing when every key it knows fits.
    // Keys it does not know are left to the store, which keeps them as they are.
    static std::optional<std::string> check(std::string_view store, const rt::Value& tree);
};

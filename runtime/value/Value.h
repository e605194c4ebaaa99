#pragma once
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "runtime/value/StringIndex.h"

namespace rt {

struct ValueArray;
struct ValueObject;

// The dynamic tree that the stores hold: undefined, null, booleans, ints
// (int32), Numbers (double), strings, arrays (holes allowed, plus an
// associative part of string keys, as AMF 3 arrays have) and objects (keys in
// insertion order).
//
// Arrays and objects are held by reference, as in the game's language: copying
// a Value that holds an object copies the reference, so `Value d = so.data;
// d.set("money", 5.0)` changes the store's tree. `clone()` makes a deep copy.
// Scalars and strings are held by value.
class Value {
public:
    enum class Type : uint8_t { Undefined, Null, Boolean, Int, Number, String, Array, Object };

    Value() noexcept {}
    Value(std::nullptr_t) noexcept : type_(Type::Null) {}
    Value(bool b) noexcept : type_(Type::Boolean) { scalar_.b = b; }
    Value(int32_t i) noexcept : type_(Type::Int) { scalar_.i = i; }
    Value(double d) noexcept : type_(Type::Number) { scalar_.d = d; }
    Value(float d) noexcept : Value(static_cast<double>(d)) {}
    // Any other integer: an int when it fits, else a Number.
    template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, int32_t>) Value(T v)
    noexcept {
        if (std::cmp_greater_equal(v, INT32_MIN) && std::cmp_less_equal(v, INT32_MAX)) {
            type_ = Type::Int;
            scalar_.i = static_cast<int32_t>(v);
        } else {
            type_ = Type::Number;
            scalar_.d = static_cast<double>(v);
        }
    }
    Value(const char* s) : type_(Type::String), str_(s) {}
    Value(std::string s) : type_(Type::String), str_(std::move(s)) {}
    Value(std::string_view s) : type_(Type::String), str_(s) {}

    static Value undefined() { return {}; }
    static Value null() { return nullptr; }
    static Value array();
    static Value array(std::initializer_list<Value> items);
    static Value object();
    static Value object(std::initializer_list<std::pair<std::string, Value>> members);

    Type type() const { return type_; }
    bool isUndefined() const { return type_ == Type::Undefined; }
    bool isNull() const { return type_ == Type::Null; }
    bool isNullish() const { return type_ == Type::Undefined || type_ == Type::Null; }
    bool isBool() const { return type_ == Type::Boolean; }
    bool isInt() const { return type_ == Type::Int; }
    bool isDouble() const { return type_ == Type::Number; }
    bool isNumber() const { return type_ == Type::Int || type_ == Type::Number; }  // int or Number
    bool isString() const { return type_ == Type::String; }
    bool isArray() const { return type_ == Type::Array; }
    bool isObject() const { return type_ == Type::Object; }
    bool isContainer() const { return type_ == Type::Array || type_ == Type::Object; }

    // Strict accessors: the default unless the value has that kind (an int
    // and a Number both count as numbers; asInt truncates a Number by ToInt32).
    bool asBool(bool def = false) const { return isBool() ? scalar_.b : def; }
    int32_t asInt(int32_t def = 0) const;
    double asNumber(double def = 0) const;
    const std::string& asString() const;  // empty string unless a string
    std::string asString(std::string_view def) const { return isString() ? str_ : std::string(def); }

    // The game language's conversions (ECMAScript ToNumber, ToInt32, ToString,
    // ToBoolean): `int(so.data.savelastIterator)` is toInt32(), and a missing
    // key (undefined, NaN) gives 0.
    double toNumber() const;
    int32_t toInt32() const;
    std::string toString() const;
    bool toBoolean() const;

    // Object members, and the associative part of an array. get answers
    // undefined for a missing key; on an array an index key ("3") reads the
    // element. set on undefined or null turns this value into a new object.
    bool has(std::string_view key) const;
    Value get(std::string_view key) const;
    Value& set(std::string_view key, Value v);
    bool remove(std::string_view key);
    std::vector<std::string> keys() const;  // objects: members in order; arrays: present indices, then keys
    // Object member (inserted as undefined when missing); see set().
    Value& operator[](std::string_view key);
    Value& operator[](const char* key) { return (*this)[std::string_view(key)]; }

    // Array elements. at() answers undefined for a hole or past the end.
    // set(i) grows the array with holes; set on undefined or null turns this
    // value into a new array.
    size_t length() const;          // arrays: dense length; objects: member count; else 0
    bool hasIndex(size_t i) const;  // present (not a hole)
    Value at(size_t i) const;
    Value& set(size_t i, Value v);
    void push(Value v);
    Value& operator[](size_t i);  // grows; see set(i)
    template <std::integral T>
    requires(!std::same_as<T, size_t> && !std::same_as<T, bool>) Value& operator[](T i) {
        return (*this)[static_cast<size_t>(i)];
    }
    void setLength(size_t n);  // shortens, or grows with holes

    // Direct access to the containers (nullptr unless of that kind).
    ValueArray* arrayData() { return isArray() ? array_.get() : nullptr; }
    const ValueArray* arrayData() const { return isArray() ? array_.get() : nullptr; }
    ValueObject* objectData() { return isObject() ? object_.get() : nullptr; }
    const ValueObject* objectData() const { return isObject() ? object_.get() : nullptr; }

    // Same array or object (reference identity); for scalars, same value.
    bool sameRef(const Value& o) const;
    // Deep copy. Shared subtrees stay shared in the copy.
    Value clone() const;

    // Deep structural equality. Kinds must match (an int 1 and a Number 1 are
    // not equal); Numbers compare as SameValue (NaN equals NaN, 0 and -0
    // differ); arrays compare holes, elements and keys; objects compare
    // members in order.
    friend bool operator==(const Value& a, const Value& b);

    // JSON text, as the game language's JSON.stringify writes it: object
    // members that are undefined are left out; undefined elements and holes
    // write null; NaN and the infinities write null; ints write as integers
    // and Numbers as their shortest round-trip text; an array's associative
    // part is not written. indent < 0: one line.
    std::string toJson(int indent = -1) const;
    // JSON input for tools: integers that fit an int become ints, all other
    // numbers Numbers; object member order is kept. Throws std::runtime_error
    // on malformed text.
    static Value fromJson(std::string_view text);

private:
    friend struct ValueArray;
    friend struct ValueObject;
    Type type_ = Type::Undefined;
    union {
        bool b;
        int32_t i;
        double d;
    } scalar_{};
    std::string str_;
    std::shared_ptr<ValueArray> array_;
    std::shared_ptr<ValueObject> object_;
};

// Writes toJson(), for test output.
std::ostream& operator<<(std::ostream& os, const Value& v);

// An array: elements 0..length-1, each present or a hole, and an associative
// part of string keys in insertion order (where indices too large to keep
// densely also go, as their decimal text).
struct ValueArray {
    std::vector<std::optional<Value>> items;
    std::vector<std::pair<std::string, Value>> props;

    // A key that names an array index (canonical decimal below 2^32-1).
    static std::optional<uint32_t> indexKey(std::string_view key);
};

// An object: members in insertion order; a key index is kept once the
// object grows past a few members. className is empty for anonymous objects
// (AMF 3 typed objects keep theirs).
struct ValueObject {
    std::string className;

    const std::vector<std::pair<std::string, Value>>& members() const { return members_; }
    size_t size() const { return members_.size(); }
    const Value* find(std::string_view key) const;
    Value* find(std::string_view key);
    Value& set(std::string_view key, Value v);  // replaces in place, or appends
    // set() for each member in turn; many at once look their keys up ahead.
    void setAll(std::vector<std::pair<std::string, Value>>&& members);
    bool remove(std::string_view key);
    void clear();
    void reserve(size_t n);  // room for n members

private:
    std::vector<std::pair<std::string, Value>> members_;
    StringIndex index_;  // past kIndexFrom members
    static constexpr size_t kIndexFrom = 16;
    void reindex();
    uint32_t indexed(std::string_view key, size_t hash) const;
};

}  // namespace rt

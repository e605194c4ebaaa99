/*
 * Implements the dynamic value behind the runtime: scalars and strings sit in the value itself,
 * while arrays and objects sit behind shared pointers, so copying a value shares its container and
 * clone() is what separates two trees. An object keeps its members in an ordered list and, once
 * that list is long enough, a hash index of positions into it; whatever shifts positions must
 * rebuild the index before the next lookup. An array has a dense part with holes and an
 * associative part, and keyed access first tries the key as an index. Equality, cloning and JSON
 * output are recursive walks that carry their depth and throw past a limit. JSON input is scanned
 * for nesting, then parsed through events that build the tree directly.
 */
#include "runtime/value/Value.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <ostream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "runtime/base/Num.h"

namespace rt {

namespace {

// Past this, set(i) keeps the element in the associative part under its
// decimal key rather than growing the dense vector (sparse arrays are legal in
// the game's language; a 4-billion-slot vector is not).
constexpr size_t kMaxDense = size_t(1) << 24;
// Nesting past this is refused by the recursive walks (equality, JSON).
constexpr int kMaxWalkDepth = 2000;

// A tree that contains itself also ends here, since its walk never reaches a leaf and the depth
// keeps growing.
[[noreturn]] void tooDeep() {
    throw std::runtime_error("value tree nested too deeply");
}

// Stricter and looser than ==: two NaNs count as equal, while 0 and -0 differ.
bool sameNumber(double a, double b) {
    if (std::isnan(a) && std::isnan(b)) return true;
    return a == b && std::signbit(a) == std::signbit(b);
}

bool isJsSpace(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// ECMAScript StringToNumber, for the ASCII forms.
double stringToNumber(std::string_view s) {
    while (!s.empty() && isJsSpace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && isJsSpace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    // Text that is blank after trimming converts to 0, not NaN.
    if (s.empty()) return 0;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The size test demands a digit after the prefix: a bare "0x" goes on to the decimal path,
    // where the leftover x makes it NaN. A signed form such as "-0x10" does not start with 0 and
    // ends the same way.
    if (s.size() > 2 && s[0] == '0') {
        int base = 0;
        if (s[1] == 'x' || s[1] == 'X') base = 16;
        if (s[1] == 'o' || s[1] == 'O') base = 8;
        if (s[1] == 'b' || s[1] == 'B') base = 2;
        if (base) {
            double v = 0;
            for (char c : s.substr(2)) {
                int d = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                               : 99;
                // The 99 lies above every base, so a foreign character fails here just as a digit
                // too large for the base does, such as 8 in "0o8". For "0x1F" the steps give 1,
                // then 1 * 16 + 15 = 31.
                if (d >= base) return nan;
                v = v * base + d;
            }
            return v;
        }
    }
    // body[0] exists because blank text has already returned; after the sign is cut the body may
    // be empty, and then the mantissa check gives NaN.
    bool neg = false;
    std::string_view body = s;
    if (body[0] == '+' || body[0] == '-') {
        neg = body[0] == '-';
        body.remove_prefix(1);
    }
    // Only this exact spelling is infinity. Forms that strtod would also take, such as "inf" or
    // "nan", fail the digit checks below.
    if (body == "Infinity")
        return neg ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    // digits [. digits] [e [sign] digits], at least one digit in the mantissa
    size_t i = 0, mant = 0;
    while (i < body.size() && std::isdigit(static_cast<unsigned char>(body[i]))) ++i, ++mant;
    if (i < body.size() && body[i] == '.') {
        ++i;
        while (i < body.size() && std::isdigit(static_cast<unsigned char>(body[i]))) ++i, ++mant;
    }
    // One digit on either side of the point is enough: "5." and ".5" pass, "." and "e5" do not.
    if (mant == 0) return nan;
    if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
        ++i;
        if (i < body.size() && (body[i] == '+' || body[i] == '-')) ++i;
        size_t exp = 0;
        while (i < body.size() && std::isdigit(static_cast<unsigned char>(body[i]))) ++i, ++exp;
        // An exponent mark needs digits after it, so "1e" and "1e+" are NaN.
        if (exp == 0) return nan;
    }
    // Trailing text spoils the whole number: "12px" is NaN, not 12.
    if (i != body.size()) return nan;
    // strtod needs a terminating zero, which a string_view does not promise, hence the copy.
    std::string tmp(body);
    // The text is already checked to be a plain decimal, so strtod reads all
    // of it; it rounds correctly, gives infinity above the range and zero
    // (or a subnormal) below it, in the "C" locale the game always runs in.
    double v = std::strtod(tmp.c_str(), nullptr);
    // Negating after the conversion keeps the sign of zero, so "-0" gives -0.
    return neg ? -v : v;
}

void appendJsonString(std::string& out, const std::string& s) {
    out.push_back('"');
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    size_t n = s.size();
    for (size_t i = 0; i < n;) {
        unsigned char c = p[i];
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(static_cast<char>(c));
            ++i;
        } else if (c < 0x20) {
            static const char* hex = "0123456789abcdef";
            switch (c) {
                case '\n':
                    out += "\\n";
                    break;
                case '\r':
                    out += "\\r";
                    break;
                case '\t':
                    out += "\\t";
                    break;
                case '\b':
                    out += "\\b";
                    break;
                case '\f':
                    out += "\\f";
                    break;
                default:
                    out += "\\u00";
                    out.push_back(hex[c >> 4]);
                    out.push_back(hex[c & 15]);
            }
            ++i;
        } else if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            ++i;
        } else {
            // Keep well-formed UTF-8; anything else becomes U+FFFD, so the
            // output is always valid JSON whatever a file held.
            size_t len = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 && c < 0xF0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
            // A length of 0 marks a byte that cannot start a sequence: a stray continuation byte,
            // 0xC0 or 0xC1 (which could only begin overlong forms), or anything above 0xF4. The
            // second test keeps the loop below from reading past the end of a cut string.
            bool ok = len && i + len <= n;
            uint32_t cp = 0;
            if (ok) {
                // Keeps the payload bits of the lead byte, to which each continuation byte adds
                // six. For E2 82 AC: 0x2, then 0x82, then 0x20AC.
                cp = c & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
                for (size_t k = 1; k < len; ++k) {
                    if ((p[i + k] & 0xC0) != 0x80) {
                        ok = false;
                        break;
                    }
                    cp = (cp << 6) | (p[i + k] & 0x3F);
                }
                if (ok) {
                    // Refuses overlong forms, surrogates and code points above 0x10FFFF. Two-byte
                    // sequences need no check, because the lead byte range starting at 0xC2
                    // already rules out overlong ones.
                    ok = (len == 3 && cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF)) ||
                         (len == 4 && cp >= 0x10000 && cp <= 0x10FFFF) || len == 2;
                }
            }
            if (ok) {
                out.append(s, i, len);
                i += len;
            } else {
                // Steps over one byte only, so a good character after a broken lead byte survives:
                // E2 41 becomes U+FFFD and then "A".
                out += "\xEF\xBF\xBD";
                ++i;
            }
        }
    }
    out.push_back('"');
}

// A negative indent means compact output with no line breaks; 0 still breaks lines but adds no
// spaces.
void newline(std::string& out, int indent, int level) {
    if (indent < 0) return;
    out.push_back('\n');
    out.append(static_cast<size_t>(indent) * static_cast<size_t>(level), ' ');
}

// `level` serves both as the indentation step and as the nesting guard. When the guard throws,
// `out` is left holding the text written so far.
void writeJson(const Value& v, std::string& out, int indent, int level) {
    if (level > kMaxWalkDepth) tooDeep();
    switch (v.type()) {
        case Value::Type::Undefined:
        case Value::Type::Null:
            out += "null";
            return;
        case Value::Type::Boolean:
            out += v.asBool() ? "true" : "false";
            return;
        case Value::Type::Int:
            out += std::to_string(v.asInt());
            return;
        case Value::Type::Number: {
            double d = v.asNumber();
            // JSON has no spelling for NaN or the infinities, so they become null and do not come
            // back as numbers.
            out += std::isfinite(d) ? numberToString(d) : "null";
            return;
        }
        case Value::Type::String:
            appendJsonString(out, v.asString());
            return;
        case Value::Type::Array: {
            // Only the dense part is written: elements under associative keys do not appear, and
            // an array that has nothing else prints as [].
            const auto& items = v.arrayData()->items;
            if (items.empty()) {
                out += "[]";
                return;
            }
            out.push_back('[');
            for (size_t i = 0; i < items.size(); ++i) {
                if (i) out.push_back(',');
                newline(out, indent, level + 1);
                // A hole must still fill its place, or the elements after it would move to lower
                // indices when read back.
                if (items[i])
                    writeJson(*items[i], out, indent, level + 1);
                else
                    out += "null";
            }
            newline(out, indent, level);
            out.push_back(']');
            return;
        }
        case Value::Type::Object: {
            // Tracks whether a member has been written, which the loop position cannot tell:
            // undefined members are skipped, so the first one written may not be the first in the
            // list.
            bool any = false;
            out.push_back('{');
            for (const auto& [k, m] : v.objectData()->members()) {
                if (m.isUndefined()) continue;
                if (any) out.push_back(',');
                any = true;
                newline(out, indent, level + 1);
                appendJsonString(out, k);
                out += indent < 0 ? ":" : ": ";
                writeJson(m, out, indent, level + 1);
            }
            if (any) newline(out, indent, level);
            out.push_back('}');
            return;
        }
    }
}

bool equalAt(const Value& a, const Value& b, int depth) {
    if (depth > kMaxWalkDepth) tooDeep();
    // Types must match before values are looked at, so an Int 1 and a Number 1.0 are unequal.
    if (a.type() != b.type()) return false;
    switch (a.type()) {
        case Value::Type::Undefined:
        case Value::Type::Null:
            return true;
        case Value::Type::Boolean:
            return a.asBool() == b.asBool();
        case Value::Type::Int:
            return a.asInt() == b.asInt();
        case Value::Type::Number:
            return sameNumber(a.asNumber(), b.asNumber());
        case Value::Type::String:
            return a.asString() == b.asString();
        case Value::Type::Array: {
            // One shared container is equal to itself without a walk, which also lets an array
            // that contains itself be compared with itself.
            if (a.sameRef(b)) return true;
            const auto& x = *a.arrayData();
            const auto& y = *b.arrayData();
            // Associative keys are compared position by position below, so the same pairs added in
            // another order make the arrays unequal.
            if (x.items.size() != y.items.size() || x.props.size() != y.props.size()) return false;
            for (size_t i = 0; i < x.items.size(); ++i) {
                // A hole and a stored undefined are different, although at() returns undefined for
                // both.
                if (x.items[i].has_value() != y.items[i].has_value()) return false;
                if (x.items[i] && !equalAt(*x.items[i], *y.items[i], depth + 1)) return false;
            }
            for (size_t i = 0; i < x.props.size(); ++i)
                if (x.props[i].first != y.props[i].first || !equalAt(x.props[i].second, y.props[i].second, depth + 1))
                    return false;
            return true;
        }
        case Value::Type::Object: {
            if (a.sameRef(b)) return true;
            const auto& x = *a.objectData();
            const auto& y = *b.objectData();
            // The class name and the member order are part of equality: {a, b} and {b, a} are
            // unequal.
            if (x.className != y.className || x.size() != y.size()) return false;
            for (size_t i = 0; i < x.size(); ++i)
                if (x.members()[i].first != y.members()[i].first ||
                    !equalAt(x.members()[i].second, y.members()[i].second, depth + 1))
                    return false;
            return true;
        }
    }
    return false;
}

// Builds the tree straight from the parser's events. Going through a
// document first costs the square of an object's size: an order-keeping
// document finds each key by a walk over the keys before it.
class TreeBuilder {
public:
    using json = nlohmann::json;

    // The finished top-level value; it stays undefined until the outermost value is complete.
    Value result;

    // Every handler returns true, which tells the parser to go on; failures leave by exception
    // instead.
    bool null() { return add(nullptr); }
    bool boolean(bool b) { return add(b); }
    bool number_integer(json::number_integer_t v) { return add(Value(static_cast<int64_t>(v))); }
    bool number_unsigned(json::number_unsigned_t v) { return add(Value(static_cast<uint64_t>(v))); }
    bool number_float(json::number_float_t v, const json::string_t&) { return add(static_cast<double>(v)); }
    // The parser lets a handler move from the string it passes, which saves a copy of each key and
    // text.
    bool string(json::string_t& s) { return add(Value(std::move(s))); }
    bool binary(json::binary_t&) { throw std::runtime_error("unsupported JSON value"); }
    bool start_object(std::size_t) { return open(Value::object()); }
    bool key(json::string_t& k) {
        key_ = std::move(k);
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(Value::array()); }
    bool end_array() { return close(); }
    // Throws a runtime_error, which is not a json::exception, so it passes the catch in fromJson
    // and gets its prefix only once.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        throw std::runtime_error(std::string("bad JSON: ") + e.what());
    }

private:
    // A container whose end has not been read yet.
    struct Open {
        Value container;
        std::string key;                                     // the member that the container fills, in its parent
        std::vector<std::pair<std::string, Value>> members;  // an object's, set all at once at its end
    };
    // Innermost open container last; empty before the first container and again once the outermost
    // has closed.
    std::vector<Open> stack_;
    // The last key read, waiting for its value. Inside an array it is not used.
    std::string key_;

    // A member keeps the place of its first appearance and the last value,
    // as the game language's JSON.parse has it.
    bool add(Value v) {
        // Array elements go straight into their container, while object members are gathered in a
        // list so that close() can set them in one go.
        if (stack_.empty())
            result = std::move(v);
        else if (stack_.back().container.isArray())
            stack_.back().container.push(std::move(v));
        else
            stack_.back().members.emplace_back(std::move(key_), std::move(v));
        return true;
    }
    bool open(Value c) {
        // The pending key is put away because keys inside the new container overwrite key_. In
        // {"a":{"b":1}}, "a" waits here while "b" is read.
        stack_.push_back({std::move(c), std::move(key_), {}});
        return true;
    }
    bool close() {
        Open top = std::move(stack_.back());
        // The container must leave the stack before add() runs, or it would be added to itself
        // instead of its parent.
        stack_.pop_back();
        // Repeated keys are folded here: {"a":1,"b":2,"a":3} ends as a = 3, b = 2. An array has no
        // object data and was filled as its elements came.
        if (ValueObject* o = top.container.objectData()) o->setAll(std::move(top.members));
        // Brings back the key saved by open(), so that add() files the container under its own
        // name in the parent.
        key_ = std::move(top.key);
        return add(std::move(top.container));
    }
};

}  // namespace

// --- ValueArray, ValueObject --------------------------------------------

std::optional<uint32_t> ValueArray::indexKey(std::string_view key) {
    // Accepts only the spelling that printing the index would give: "7" is an index, while "07",
    // "+7" and "" are ordinary keys. At most ten digits also means the 64-bit sum below cannot
    // overflow.
    if (key.empty() || key.size() > 10) return std::nullopt;
    if (key.size() > 1 && key[0] == '0') return std::nullopt;
    uint64_t v = 0;
    for (char c : key) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    // 4294967295 is the greatest array length in ECMAScript, so the greatest index is one less.
    if (v >= 4294967295ull) return std::nullopt;
    return static_cast<uint32_t>(v);
}

// Keys are read from members_ at the moment of the look, so the index survives a reallocation of
// the list but not a shift of positions.
uint32_t ValueObject::indexed(std::string_view key, size_t hash) const {
    return index_.find(key, hash, [this](uint32_t i) { return std::string_view(members_[i].first); });
}

// The index is either empty or covers every member, so a miss in it is final. The returned pointer
// holds only until the member list next changes.
const Value* ValueObject::find(std::string_view key) const {
    if (!index_.empty()) {
        uint32_t at = indexed(key, StringIndex::hash(key));
        return at == StringIndex::npos ? nullptr : &members_[at].second;
    }
    for (const auto& m : members_)
        if (m.first == key) return &m.second;
    return nullptr;
}

Value* ValueObject::find(std::string_view key) {
    return const_cast<Value*>(static_cast<const ValueObject*>(this)->find(key));
}

Value& ValueObject::set(std::string_view key, Value v) {
    if (!index_.empty()) {
        // One probe finds the member or the place of the new one.
        size_t h = StringIndex::hash(key);
        // An existing member gets the new value but keeps its place in the order.
        if (uint32_t at = indexed(key, h); at != StringIndex::npos) return members_[at].second = std::move(v);
        members_.emplace_back(std::string(key), std::move(v));
        index_.insert(h, static_cast<uint32_t>(members_.size() - 1));
        return members_.back().second;
    }
    if (Value* existing = find(key)) {
        *existing = std::move(v);
        return *existing;
    }
    members_.emplace_back(std::string(key), std::move(v));
    // Crossing the threshold enters the whole list at once, the new member included; from then on
    // set() keeps the index up to date itself.
    if (members_.size() > kIndexFrom) reindex();
    return members_.back().second;
}

bool ValueObject::remove(std::string_view key) {
    for (size_t i = 0; i < members_.size(); ++i) {
        if (members_[i].first == key) {
            members_.erase(members_.begin() + static_cast<std::ptrdiff_t>(i));
            // Erasing moves each later member down by one, so the stored positions are wrong:
            // after removing position 2 of 5, old 3 and 4 are 2 and 3. The index is cleared even
            // for a short list, because find() trusts any index that is not empty.
            index_.clear();
            if (members_.size() > kIndexFrom) reindex();
            return true;
        }
    }
    return false;
}

void ValueObject::clear() {
    members_.clear();
    index_.clear();
}

void ValueObject::reserve(size_t n) {
    members_.reserve(n);
    // Makes room only: the index still counts as empty, so lookups walk the list until members are
    // entered.
    if (n > kIndexFrom) index_.reserve(n);
}

// Gives the same result as calling set() for each pair in order, and uses up the list it is given.
void ValueObject::setAll(std::vector<std::pair<std::string, Value>>&& members) {
    if (members_.size() + members.size() <= kIndexFrom) {
        for (auto& [k, v] : members) set(k, std::move(v));
        return;
    }
    // Each key's hash is worked out a few members ahead and its slot fetched
    // meanwhile: a big tree then waits for memory once, not once a key.
    constexpr size_t kAhead = 8;
    // A ring of the next eight hashes, with member i in slot i % 8.
    size_t ahead[kAhead];
    auto look = [&](size_t i) {
        ahead[i % kAhead] = StringIndex::hash(members[i].first);
        index_.prefetch(ahead[i % kAhead]);
    };
    if (members_.empty()) {
        // A new object (a copy, a decoded one) takes the list as it is and
        // only folds a key met again into its first place.
        index_.clear();
        // Room for every key up front means no insert rebuilds the table, which would move the
        // slots already being fetched.
        index_.reserve(members.size());
        std::vector<bool> gone;
        for (size_t i = 0; i < kAhead && i < members.size(); ++i) look(i);
        for (size_t i = 0; i < members.size(); ++i) {
            // Must be read before the look ahead, which reuses the slot: at i = 3 the hash is in
            // slot 3, and look(11) then overwrites it.
            size_t h = ahead[i % kAhead];
            if (i + kAhead < members.size()) look(i + kAhead);
            // During this loop the positions refer to the incoming list, not to members_; they
            // become valid for the object when the list is moved in whole.
            uint32_t at =
                index_.find(members[i].first, h, [&members](uint32_t j) { return std::string_view(members[j].first); });
            if (at == StringIndex::npos) {
                index_.insert(h, static_cast<uint32_t>(i));
                continue;
            }
            // For a=1, b=2, a=3 the third pair finds position 0, puts 3 there and is marked gone,
            // leaving a=3, b=2.
            members[at].second = std::move(members[i].second);
            // Allocated at the first repeated key, so an empty `gone` means that there were none
            // and the list needs no squeezing.
            if (gone.empty()) gone.resize(members.size());
            gone[i] = true;
        }
        members_ = std::move(members);
        if (!gone.empty()) {
            size_t kept = 0;
            for (size_t i = 0; i < members_.size(); ++i) {
                if (gone[i]) continue;
                // Skips the move while nothing has been dropped yet, as it would move a member
                // onto itself.
                if (kept != i) members_[kept] = std::move(members_[i]);
                ++kept;
            }
            members_.resize(kept);
            // Closing the gaps changed the positions that the index had recorded.
            reindex();
        }
        return;
    }
    reserve(members_.size() + members.size());
    // A list too short to have been indexed must be entered now, or the loop would miss its keys
    // and add them a second time.
    if (index_.empty()) reindex();
    for (size_t i = 0; i < kAhead && i < members.size(); ++i) look(i);
    for (size_t i = 0; i < members.size(); ++i) {
        size_t h = ahead[i % kAhead];
        if (i + kAhead < members.size()) look(i + kAhead);
        auto& [k, v] = members[i];
        if (uint32_t at = indexed(k, h); at != StringIndex::npos) {
            members_[at].second = std::move(v);
        } else {
            // The key may be moved away because its hash was taken earlier and later looks only
            // touch members further on.
            members_.emplace_back(std::move(k), std::move(v));
            index_.insert(h, static_cast<uint32_t>(members_.size() - 1));
        }
    }
}

// Relies on the keys being distinct, since the index inserts without checking for one already
// there.
void ValueObject::reindex() {
    index_.clear();
    index_.reserve(members_.size());
    for (size_t i = 0; i < members_.size(); ++i)
        index_.insert(StringIndex::hash(members_[i].first), static_cast<uint32_t>(i));
}

// --- Value --------------------------------------------------------------

Value Value::array() {
    Value v;
    v.type_ = Type::Array;
    v.array_ = std::make_shared<ValueArray>();
    return v;
}

Value Value::array(std::initializer_list<Value> items) {
    Value v = array();
    v.array_->items.reserve(items.size());
    // Elements of an initializer list are const, so they are copied; a nested container is then
    // shared with the original, not duplicated.
    for (const auto& e : items) v.array_->items.emplace_back(e);
    return v;
}

Value Value::object() {
    Value v;
    v.type_ = Type::Object;
    v.object_ = std::make_shared<ValueObject>();
    return v;
}

Value Value::object(std::initializer_list<std::pair<std::string, Value>> members) {
    Value v = object();
    // Going through set() means that a repeated key keeps its first place and takes its last
    // value.
    for (const auto& [k, m] : members) v.object_->set(k, m);
    return v;
}

// Reads numeric types only: a string "5" or a boolean gives `def`. toInt32() is the one that
// converts.
int32_t Value::asInt(int32_t def) const {
    if (type_ == Type::Int) return scalar_.i;
    if (type_ == Type::Number) return rt::toInt32(scalar_.d);
    return def;
}

double Value::asNumber(double def) const {
    if (type_ == Type::Int) return scalar_.i;
    if (type_ == Type::Number) return scalar_.d;
    return def;
}

const std::string& Value::asString() const {
    // Lives for the whole program, so the reference returned for a value of another type stays
    // valid.
    static const std::string empty;
    return isString() ? str_ : empty;
}

double Value::toNumber() const {
    switch (type_) {
        case Type::Undefined:
            return std::numeric_limits<double>::quiet_NaN();
        case Type::Null:
            return 0;
        case Type::Boolean:
            return scalar_.b ? 1 : 0;
        case Type::Int:
            return scalar_.i;
        case Type::Number:
            return scalar_.d;
        case Type::String:
            return stringToNumber(str_);
        case Type::Array:
        case Type::Object:
            // Containers convert through their text: [] becomes "" and then 0, [5] becomes 5,
            // while [1,2] and any object become NaN.
            return stringToNumber(toString());
    }
    return 0;
}

int32_t Value::toInt32() const {
    return type_ == Type::Int ? scalar_.i : rt::toInt32(toNumber());
}

std::string Value::toString() const {
    switch (type_) {
        case Type::Undefined:
            return "undefined";
        case Type::Null:
            return "null";
        case Type::Boolean:
            return scalar_.b ? "true" : "false";
        case Type::Int:
            return std::to_string(scalar_.i);
        case Type::Number:
            return numberToString(scalar_.d);
        case Type::String:
            return str_;
        case Type::Array: {
            std::string out;
            const auto& items = array_->items;
            for (size_t i = 0; i < items.size(); ++i) {
                if (i) out.push_back(',');
                // Holes, null and undefined leave nothing between the commas: [1,null,3] gives
                // "1,,3". Nested arrays run together, so [1,[2,3]] gives "1,2,3".
                if (items[i] && !items[i]->isNullish()) out += items[i]->toString();
            }
            return out;
        }
        case Type::Object:
            return "[object Object]";
    }
    return {};
}

bool Value::toBoolean() const {
    switch (type_) {
        case Type::Undefined:
        case Type::Null:
            return false;
        case Type::Boolean:
            return scalar_.b;
        case Type::Int:
            return scalar_.i != 0;
        case Type::Number:
            return !(scalar_.d == 0 || std::isnan(scalar_.d));
        case Type::String:
            // Only the length counts, so "0" and "false" are true.
            return !str_.empty();
        default:
            return true;
    }
}

bool Value::has(std::string_view key) const {
    if (isObject()) return object_->find(key) != nullptr;
    if (isArray()) {
        // Within the dense part a hole counts as absent, while a stored undefined counts as
        // present, a difference get() cannot show. An index past the dense part falls through to
        // the associative keys.
        if (auto i = ValueArray::indexKey(key); i && *i < array_->items.size()) return array_->items[*i].has_value();
        for (const auto& p : array_->props)
            if (p.first == key) return true;
    }
    return false;
}

Value Value::get(std::string_view key) const {
    if (isObject()) {
        const Value* v = object_->find(key);
        // The result is a copy, so assigning to it does not change the object; a missing key and a
        // stored undefined look alike.
        return v ? *v : Value();
    }
    if (isArray()) {
        if (auto i = ValueArray::indexKey(key); i && *i < array_->items.size()) return at(*i);
        for (const auto& p : array_->props)
            if (p.first == key) return p.second;
    }
    return {};
}

Value& Value::set(std::string_view key, Value v) {
    // Null and undefined turn into an empty object on the first keyed write; other scalars throw
    // below.
    if (isNullish()) *this = object();
    if (isObject()) return object_->set(key, std::move(v));
    if (isArray()) {
        // An index key goes to the dense part even when written as text: set("5", v) on an empty
        // array gives length 6 with five holes.
        if (auto i = ValueArray::indexKey(key); i && *i < kMaxDense) return set(static_cast<size_t>(*i), std::move(v));
        for (auto& p : array_->props)
            if (p.first == key) return p.second = std::move(v);
        array_->props.emplace_back(std::string(key), std::move(v));
        return array_->props.back().second;
    }
    throw std::logic_error("Value::set(key) on a " + toString());
}

bool Value::remove(std::string_view key) {
    if (isObject()) return object_->remove(key);
    if (isArray()) {
        // The length stays as it was, since later elements must keep their indices.
        if (auto i = ValueArray::indexKey(key); i && *i < array_->items.size()) {
            bool had = array_->items[*i].has_value();
            array_->items[*i].reset();  // delete leaves a hole
            return had;
        }
        auto& props = array_->props;
        for (size_t k = 0; k < props.size(); ++k) {
            if (props[k].first == key) {
                props.erase(props.begin() + static_cast<std::ptrdiff_t>(k));
                return true;
            }
        }
    }
    return false;
}

// An array lists its filled indices in ascending order, then its associative keys in the order
// they were added.
std::vector<std::string> Value::keys() const {
    std::vector<std::string> out;
    if (isObject()) {
        for (const auto& m : object_->members()) out.push_back(m.first);
    } else if (isArray()) {
        for (size_t i = 0; i < array_->items.size(); ++i)
            if (array_->items[i]) out.push_back(std::to_string(i));
        for (const auto& p : array_->props) out.push_back(p.first);
    }
    return out;
}

Value& Value::operator[](std::string_view key) {
    if (isNullish()) *this = object();
    if (isObject()) {
        // Looked up first because set() would overwrite the member. A missing key is added as
        // undefined, so even a read through this operator can grow the object.
        if (Value* v = object_->find(key)) return *v;
        return object_->set(key, Value());
    }
    if (isArray()) {
        if (auto i = ValueArray::indexKey(key); i && *i < kMaxDense) return (*this)[static_cast<size_t>(*i)];
        for (auto& p : array_->props)
            if (p.first == key) return p.second;
        array_->props.emplace_back(std::string(key), Value());
        return array_->props.back().second;
    }
    throw std::logic_error("Value[key] on a " + toString());
}

size_t Value::length() const {
    // Counts holes but not associative elements, even those kept there because their index reached
    // kMaxDense.
    if (isArray()) return array_->items.size();
    if (isObject()) return object_->size();
    return 0;
}

bool Value::hasIndex(size_t i) const {
    return isArray() && i < array_->items.size() && array_->items[i].has_value();
}

Value Value::at(size_t i) const {
    if (!isArray()) return {};
    if (i < array_->items.size()) return array_->items[i] ? *array_->items[i] : Value();
    // Mirrors set(i), which files such an element under its decimal key. get() comes back to at()
    // only for an index inside the dense part, already ruled out here, so the two cannot call each
    // other endlessly.
    if (i >= kMaxDense) return get(std::to_string(i));
    return {};
}

Value& Value::set(size_t i, Value v) {
    if (isNullish()) *this = array();
    if (!isArray()) throw std::logic_error("Value::set(index) on a " + toString());
    if (i >= kMaxDense) {
        std::string key = std::to_string(i);
        for (auto& p : array_->props)
            if (p.first == key) return p.second = std::move(v);
        array_->props.emplace_back(key, std::move(v));
        return array_->props.back().second;
    }
    auto& items = array_->items;
    // The slots between the old end and i become holes, not undefined values.
    if (i >= items.size()) items.resize(i + 1);
    items[i] = std::move(v);
    return *items[i];
}

void Value::push(Value v) {
    if (isNullish()) *this = array();
    if (!isArray()) throw std::logic_error("Value::push on a " + toString());
    array_->items.emplace_back(std::move(v));
}

Value& Value::operator[](size_t i) {
    if (isArray() && i < array_->items.size() && array_->items[i]) return *array_->items[i];
    return set(i, Value());
}

void Value::setLength(size_t n) {
    if (isNullish()) *this = array();
    if (!isArray()) throw std::logic_error("Value::setLength on a " + toString());
    // Growing adds holes and shrinking drops elements, with the dense part capped at kMaxDense
    // slots; associative keys are left alone.
    array_->items.resize(std::min(n, kMaxDense));
}

bool Value::sameRef(const Value& o) const {
    if (type_ != o.type_) return false;
    if (isArray()) return array_ == o.array_;
    if (isObject()) return object_ == o.object_;
    // Scalars have no identity, so they compare by value. This cannot loop back, because equality
    // calls sameRef() for containers only.
    return *this == o;
}

namespace {

Value cloneAt(const Value& v, std::unordered_map<const void*, Value>& memo, int depth) {
    if (!v.isContainer()) return v;
    if (depth > kMaxWalkDepth) tooDeep();
    const void* key = v.isArray() ? static_cast<const void*>(v.arrayData()) : static_cast<const void*>(v.objectData());
    // A container reached by two paths is copied once, so the clone shares it in the same places
    // as the source.
    if (auto it = memo.find(key); it != memo.end()) return it->second;
    if (v.isArray()) {
        Value out = Value::array();
        // Recorded before the children are copied, so that a container met again inside itself
        // finds its copy instead of recursing. The entry shares its container with `out`, so it
        // sees the elements added later.
        memo.emplace(key, out);
        auto& dst = *out.arrayData();
        const auto& src = *v.arrayData();
        dst.items.reserve(src.items.size());
        for (const auto& e : src.items) {
            if (e)
                dst.items.emplace_back(cloneAt(*e, memo, depth + 1));
            else
                dst.items.emplace_back();
        }
        for (const auto& [k, e] : src.props) dst.props.emplace_back(k, cloneAt(e, memo, depth + 1));
        return out;
    }
    Value out = Value::object();
    memo.emplace(key, out);
    auto& dst = *out.objectData();
    dst.className = v.objectData()->className;
    // Gathered first and set together, so that a big object is hashed in one pass.
    std::vector<std::pair<std::string, Value>> members;
    members.reserve(v.objectData()->size());
    for (const auto& [k, e] : v.objectData()->members()) members.emplace_back(k, cloneAt(e, memo, depth + 1));
    dst.setAll(std::move(members));
    return out;
}

}  // namespace

Value Value::clone() const {
    // One memo per call, so two clones of the same value share nothing with each other.
    std::unordered_map<const void*, Value> memo;
    return cloneAt(*this, memo, 0);
}

bool operator==(const Value& a, const Value& b) {
    return equalAt(a, b, 0);
}

std::string Value::toJson(int indent) const {
    std::string out;
    writeJson(*this, out, indent, 0);
    return out;
}

std::ostream& operator<<(std::ostream& os, const Value& v) {
    return os << v.toJson();
}

namespace {

// How deeply JSON input may nest: far past any saved tree (the stores'
// copies hold 64 levels), and far short of what the recursive walks can take.
constexpr int kMaxJsonDepth = 512;

// Measured on the text before it is parsed, so that hostile nesting costs
// nothing but this scan.
bool jsonNestsTooDeeply(std::string_view text) {
    // Counts only open brackets outside strings and leaves every other syntax check to the parser.
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // 512 levels pass, and the bracket that opens level 513 is refused.
            if (++depth > kMaxJsonDepth) return true;
        } else if (c == ']' || c == '}') {
            // A surplus closing bracket takes the count below zero, but the parser rejects such
            // text.
            --depth;
        }
    }
    return false;
}

}  // namespace

Value Value::fromJson(std::string_view text) {
    if (jsonNestsTooDeeply(text))
        throw std::runtime_error("JSON nested more than " + std::to_string(kMaxJsonDepth) + " levels deep");
    TreeBuilder builder;
    try {
        // The returned flag can be ignored, because the builder's handlers never return false and
        // report errors by throwing.
        nlohmann::json::sax_parse(text, &builder);
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(std::string("bad JSON: ") + e.what());
    }
    // A member of a local is not moved implicitly on return, so without std::move the value would
    // be copied.
    return std::move(builder.result);
}

}  // namespace rt

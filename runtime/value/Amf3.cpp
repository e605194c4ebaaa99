/*
 * Turns Value trees into AMF 3 bytes and back. Decoder reads one value per call through a fresh
 * Impl, whose tables of strings, objects and traits fill in the order in which things appear, so
 * that later references can name them by number. Encoder keeps matching tables and has to number
 * things just as the decoder does. Inside the decoder a fault is thrown as a Failure, which run
 * turns into the Decoder's error, while the encoding functions throw to their caller.
 * encodeWithinLimits and cloneBySerialising run one half on the output of the other.
 */
#include "runtime/value/Amf3.h"

#include <cstring>
#include <deque>
#include <limits>
#include <unordered_map>

#include "runtime/base/Num.h"
#include "runtime/value/StringIndex.h"

namespace rt::amf3 {

namespace {

enum Marker : uint8_t {
    kUndefined = 0x00,
    kNull = 0x01,
    kFalse = 0x02,
    kTrue = 0x03,
    kInteger = 0x04,
    kDouble = 0x05,
    kString = 0x06,
    kXmlDoc = 0x07,
    kDate = 0x08,
    kArray = 0x09,
    kObject = 0x0A,
    kXml = 0x0B,
    kByteArray = 0x0C,
    kVectorInt = 0x0D,
    kVectorUint = 0x0E,
    kVectorDouble = 0x0F,
    kVectorObject = 0x10,
    kDictionary = 0x11,
};

constexpr uint32_t kU29Max = 0x1FFFFFFF;
// The range of a signed 29-bit integer, -268435456 to 268435455. The encoder writes an int outside
// it as a double.
constexpr int32_t kIntMin = -(1 << 28);
constexpr int32_t kIntMax = (1 << 28) - 1;
constexpr size_t kMaxLength = (size_t(1) << 28) - 1;  // lengths are U29 >> 1
// Bounds the encoder's recursion, and so its use of the call stack; cloneBySerialising takes its
// decoding depth from it.
constexpr int kMaxEncodeDepth = 1000;

// Thrown within the decoder and caught in Decoder::run. The offset is where reading stood when the
// fault was noticed, which may be past the start of the value at fault.
struct Failure {
    ErrorKind kind;
    std::string message;
    size_t offset;
};

}  // namespace

// --- decoding -----------------------------------------------------------

struct Decoder::Impl {
    std::span<const uint8_t> in;
    // Refers to the Decoder's own position, so the progress made shows there even when decoding
    // fails.
    size_t& pos;
    const Limits& lim;
    // False: only walks the bytes, applying every rule and limit, and builds
    // nothing; the answer to whether they decode costs no tree.
    bool build = true;

    struct ObjEntry {
        Value v;
        bool complete = false;
        size_t nodes = 0;  // nodes of the whole subtree, once complete
        size_t bytes = 0;
    };
    // The shape of an object: its class and the names whose values come first, in this order and
    // without their names. The names are views into the input, like the string table.
    struct Traits {
        std::string className;
        bool dynamic = false;
        std::vector<std::string_view> sealed;
    };
    std::vector<std::string_view> strings;  // into the input, which outlives the decoding
    std::vector<ObjEntry> objects;
    std::vector<Traits> traits;
    size_t nodes = 0;
    size_t bytes = 0;
    size_t depth = 0;

    [[noreturn]] void fail(ErrorKind k, std::string msg) { throw Failure{k, std::move(msg), pos}; }
    [[noreturn]] void invalid(std::string msg) { fail(ErrorKind::Invalid, std::move(msg)); }

    size_t left() const { return in.size() - pos; }
    void need(size_t n) {
        // Compared with what is left rather than by adding n to pos, so a huge n cannot wrap
        // around.
        if (n > left()) fail(ErrorKind::EndOfInput, "input ends inside a value");
    }
    // A declared count of items each at least `each` bytes long must fit in
    // what is left, before anything is allocated for it.
    void needItems(size_t count, size_t each) {
        // Dividing avoids the overflow that count * each could have. With 10 bytes left and items
        // of 8, one item is allowed and two are refused.
        if (count > left() / each) fail(ErrorKind::EndOfInput, "declared length exceeds the input");
    }
    uint8_t byte() {
        need(1);
        return in[pos++];
    }
    // Up to three bytes give 7 bits each, the top bit saying that another follows; a fourth gives
    // all its 8 bits, 29 in total. The bytes 81 00 read as 128.
    uint32_t u29() {
        uint32_t v = 0;
        for (int i = 0; i < 3; ++i) {
            uint8_t b = byte();
            v = (v << 7) | (b & 0x7F);
            if (!(b & 0x80)) return v;
        }
        return (v << 8) | byte();
    }
    double float64() {
        need(8);
        // Built by shifting from the most significant byte down, which gives the same number on a
        // host of either byte order.
        uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) bits = (bits << 8) | in[pos++];
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    uint32_t uint32be() {
        need(4);
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v = (v << 8) | in[pos++];
        return v;
    }
    void countBytes(size_t n) {
        bytes += n;
        if (bytes > lim.maxStringBytes) invalid("too much string data");
    }
    void countNode() {
        if (++nodes > lim.maxNodes) invalid("too many values");
    }

    // Counts the text but does not enter it in the string table: XML text comes through here too,
    // and that is numbered among the objects instead.
    std::string_view rawString(size_t len) {
        need(len);
        countBytes(len);
        std::string_view s(reinterpret_cast<const char*>(in.data() + pos), len);
        pos += len;
        return s;
    }

    // UTF-8-vr: inline (registered unless empty) or a string-table reference.
    std::string_view string() {
        // The low bit tells the two forms apart: header 7 is an inline string of 3 bytes, header 6
        // a reference to string number 3.
        uint32_t h = u29();
        if (!(h & 1)) {
            uint32_t idx = h >> 1;
            if (idx >= strings.size()) invalid("string reference out of range");
            // A reference is charged the full length again, so a short input cannot stand for more
            // text than the limit allows.
            countBytes(strings[idx].size());
            return strings[idx];
        }
        size_t len = h >> 1;
        // The empty string gets no number; entering it would shift the number of every string
        // after it. It also serves as the end mark of keyed parts.
        if (len == 0) return {};
        std::string_view s = rawString(len);
        strings.push_back(s);
        return s;
    }

    // For the complex kinds: a header whose low bit 0 means an object-table
    // reference. Returns true with `out` set for a reference.
    bool objectRef(uint32_t h, Value& out) {
        if (h & 1) return false;
        uint32_t idx = h >> 1;
        if (idx >= objects.size()) invalid("object reference out of range");
        const ObjEntry& e = objects[idx];
        // Only a container that holds itself can be met here, so a tree with a cycle is refused.
        if (!e.complete) invalid("reference to a value still being decoded");
        // A reference repeats its whole subtree for whoever walks the tree.
        nodes += e.nodes;
        if (nodes > lim.maxNodes) invalid("too many values");
        countBytes(e.bytes);
        out = e.v;
        return true;
    }

    // Called before a container's members are read, because numbers go by where a container
    // starts: an outer array is 0 and the first object in it 1. Until endEntry, the entry's nodes
    // and bytes hold the running totals at its start.
    size_t beginEntry(Value v) {
        objects.push_back(ObjEntry{std::move(v), false, nodes, bytes});
        return objects.size() - 1;
    }
    void endEntry(size_t idx) {
        ObjEntry& e = objects[idx];
        e.complete = true;
        // Turns the starting total into the subtree's own count: 5 at the start and 12 now make 7.
        // The container's own node is not among them, as value() counted it before the entry
        // began; a reference is counted by its own value() in the same way.
        e.nodes = nodes - e.nodes;
        e.bytes = bytes - e.bytes;
    }
    // Paired with leave() on success only. A failure skips leave(), which does no harm because the
    // whole Impl is dropped with it.
    void enter() {
        if (++depth > lim.maxDepth) invalid("nesting too deep");
    }
    void leave() { --depth; }

    // Reads one value, marker first, and recurses through the container readers. Without build it
    // still reads everything and fills the tables, but strings and containers come back as
    // undefined.
    Value value() {
        countNode();
        uint8_t m = byte();
        switch (m) {
            case kUndefined:
                return {};
            case kNull:
                return nullptr;
            case kFalse:
                return false;
            case kTrue:
                return true;
            case kInteger: {
                uint32_t v = u29();
                // Bit 28 is the sign: 0x1FFFFFFF is 536870911, less 536870912 gives -1.
                int32_t i = (v & 0x10000000) ? static_cast<int32_t>(v) - 0x20000000 : static_cast<int32_t>(v);
                return i;
            }
            case kDouble:
                return float64();
            case kString: {
                // Read even when nothing is built, since the string has to take its number in the
                // table and count against the limit.
                std::string_view s = string();
                return build ? Value(s) : Value();
            }
            case kXmlDoc:
            case kXml: {
                Value out;
                uint32_t h = u29();
                if (objectRef(h, out)) return out;
                // XML becomes plain text, yet it takes a number in the object table, and later
                // object references count on that.
                size_t idx = beginEntry({});
                std::string_view text = rawString(h >> 1);
                if (build) objects[idx].v = text;
                endEntry(idx);
                return objects[idx].v;
            }
            case kDate: {
                Value out;
                uint32_t h = u29();
                if (objectRef(h, out)) return out;
                size_t idx = beginEntry({});
                // The date's milliseconds are kept as a plain Number. Like XML, it still takes an
                // object number.
                objects[idx].v = float64();
                endEntry(idx);
                return objects[idx].v;
            }
            case kArray:
                return array();
            case kObject:
                return object();
            case kByteArray: {
                Value out;
                uint32_t h = u29();
                if (objectRef(h, out)) return out;
                size_t len = h >> 1;
                need(len);
                // The subtraction cannot wrap, because countNode has already refused a total above
                // maxNodes. Each byte becomes an element of its own, so each counts as a node.
                if (len > lim.maxNodes - nodes) invalid("too many values");
                nodes += len;
                Value a = build ? Value::array() : Value();
                size_t idx = beginEntry(a);
                if (build) {
                    auto& items = a.arrayData()->items;
                    items.reserve(len);
                    // Reads ahead of pos, which moves past the bytes once for both modes below.
                    for (size_t i = 0; i < len; ++i) items.emplace_back(static_cast<int32_t>(in[pos + i]));
                }
                pos += len;
                endEntry(idx);
                return a;
            }
            case kVectorInt:
            case kVectorUint:
            case kVectorDouble:
            case kVectorObject:
                return vector(m);
            case kDictionary:
                return dictionary();
            default:
                invalid("unknown marker");
        }
    }

    Value array() {
        Value out;
        uint32_t h = u29();
        if (objectRef(h, out)) return out;
        size_t count = h >> 1;
        enter();
        if (!build) {
            // Has to read in the same order as the building branch below, so that strings and
            // containers get the same numbers and the two modes agree on what is valid.
            size_t idx = beginEntry({});
            while (!string().empty()) value();
            needItems(count, 1);
            for (size_t i = 0; i < count; ++i) value();
            endEntry(idx);
            leave();
            return {};
        }
        Value a = Value::array();
        // The entry is made while the array is still empty; references to it later rely on the
        // entry and a sharing one container.
        size_t idx = beginEntry(a);
        ValueArray& arr = *a.arrayData();
        std::vector<std::pair<std::string, Value>> assoc;
        // The keyed part comes before the dense one, though its header already gave the dense
        // count. An empty key ends it.
        for (;;) {
            std::string key(string());
            if (key.empty()) break;
            Value v = value();
            assoc.emplace_back(std::move(key), std::move(v));
        }
        needItems(count, 1);
        arr.items.reserve(count);
        for (size_t i = 0; i < count; ++i) arr.items.emplace_back(value());
        // Index keys near the dense part are elements after holes (that is how
        // an array with holes is written); the bound keeps what we allocate in
        // proportion to the input.
        size_t bound = count + 2 * assoc.size() + 16;
        // A key met again replaces the value at its first place; found by
        // hash, so an array with many keys costs no more than their number.
        std::unordered_map<std::string, size_t> propAt;
        for (auto& [k, v] : assoc) {
            auto i = ValueArray::indexKey(k);
            if (i && *i < count) continue;  // the dense part wins, as it is read last
            if (i && *i < bound) {
                // The slots skipped over stay empty, which is how items marks a hole.
                if (*i >= arr.items.size()) arr.items.resize(*i + 1);
                // When the same index key comes twice, the later value stands.
                arr.items[*i] = std::move(v);
            } else if (auto [it, fresh] = propAt.try_emplace(k, arr.props.size()); !fresh) {
                arr.props[it->second].second = std::move(v);
            } else {
                arr.props.emplace_back(std::move(k), std::move(v));
            }
        }
        endEntry(idx);
        leave();
        return a;
    }

    Value object() {
        Value out;
        uint32_t h = u29();
        if (objectRef(h, out)) return out;
        size_t traitsIdx;
        // The low bits choose the form. 5 is 101 in binary: an inline object with a reference to
        // traits number 1. The encoder's 0x0B is 1011: inline object, inline traits, not
        // externalizable, dynamic, with no sealed names.
        if ((h & 3) == 1) {
            traitsIdx = h >> 2;
            if (traitsIdx >= traits.size()) invalid("traits reference out of range");
        } else if ((h & 7) == 7) {
            // Such an object's body has a format known only to its class, so there is no telling
            // where it ends.
            invalid("externalizable object");
        } else {
            Traits t;
            t.dynamic = (h & 8) != 0;
            size_t sealed = h >> 4;
            t.className = std::string(string());
            needItems(sealed, 2);  // a name and a value, at least a byte each
            t.sealed.reserve(sealed);
            for (size_t i = 0; i < sealed; ++i) t.sealed.push_back(string());
            // Entered before the members are read, so that objects nested in this one can already
            // refer to these traits.
            traits.push_back(std::move(t));
            traitsIdx = traits.size() - 1;
        }
        enter();
        Value o = build ? Value::object() : Value();
        size_t idx = beginEntry(o);
        // The tests of obj below stand for build: without it there is no object to fill, but names
        // and values are still read for the tables and limits.
        ValueObject* obj = o.objectData();
        // Copies: the table may grow (and move) while members decode.
        const std::vector<std::string_view> sealed = traits[traitsIdx].sealed;
        const bool dynamic = traits[traitsIdx].dynamic;
        if (obj) obj->className = traits[traitsIdx].className;
        std::vector<std::pair<std::string, Value>> members;
        // Sealed values come first, in the order of the names; any dynamic members follow as pairs
        // of name and value up to an empty name.
        for (const auto& name : sealed) {
            Value v = value();
            if (obj) members.emplace_back(name, std::move(v));
        }
        if (dynamic) {
            for (;;) {
                std::string_view key = string();
                if (key.empty()) break;
                Value v = value();
                if (obj) members.emplace_back(key, std::move(v));
            }
        }
        if (obj) obj->setAll(std::move(members));
        endEntry(idx);
        leave();
        return o;
    }

    // All four vector kinds become ordinary arrays; the element type and the fixed-length flag are
    // read and dropped.
    Value vector(uint8_t m) {
        Value out;
        uint32_t h = u29();
        if (objectRef(h, out)) return out;
        size_t count = h >> 1;
        byte();                            // fixed-length flag: nothing to keep
        // Read through string() because the name takes its place in the string table, even though
        // nothing keeps it.
        if (m == kVectorObject) string();  // element type name
        // The least that an element can take: 8 bytes for a double, 4 for an int or uint, and one
        // marker byte for a value of any kind.
        size_t each = m == kVectorDouble ? 8 : m == kVectorObject ? 1 : 4;
        needItems(count, each);
        enter();
        Value a = build ? Value::array() : Value();
        size_t idx = beginEntry(a);
        // Gives items something to refer to when nothing is built; it stays empty.
        std::vector<std::optional<Value>> scratch;
        auto& items = build ? a.arrayData()->items : scratch;
        if (build) items.reserve(count);
        for (size_t i = 0; i < count; ++i) {
            Value v;
            switch (m) {
                case kVectorInt:
                    // Bare numbers have no marker and do not go through value(), so they are
                    // counted here. Elements of an object vector are counted by value() itself.
                    countNode();
                    v = static_cast<int32_t>(uint32be());
                    break;
                case kVectorUint:
                    countNode();
                    v = Value(uint32be());
                    break;
                case kVectorDouble:
                    countNode();
                    v = float64();
                    break;
                default:
                    v = value();
                    break;
            }
            if (build) items.emplace_back(std::move(v));
        }
        endEntry(idx);
        leave();
        return a;
    }

    // Becomes an object, with each key turned into text. Keys that are containers have no such
    // text and are refused.
    Value dictionary() {
        Value out;
        uint32_t h = u29();
        if (objectRef(h, out)) return out;
        size_t count = h >> 1;
        byte();  // weak-keys flag
        // Each entry is a key and a value of at least one byte each.
        needItems(count, 2);
        enter();
        Value o = build ? Value::object() : Value();
        size_t idx = beginEntry(o);
        for (size_t i = 0; i < count; ++i) {
            if (!build) {
                // The key's kind shows in its marker: the plain values, and
                // XML (text) and Date (a Number) as they decode.
                need(1);
                // Without build a container key comes back as undefined, which would pass for a
                // plain value, so the marker is looked at instead. The key is read before it is
                // judged, as in the building branch.
                uint8_t km = in[pos];
                value();
                if (km > kXml || km == kArray || km == kObject) invalid("dictionary key that is not a plain value");
                value();
                continue;
            }
            Value k = value();
            std::string key;
            switch (k.type()) {
                case Value::Type::String:
                case Value::Type::Int:
                case Value::Type::Number:
                case Value::Type::Boolean:
                case Value::Type::Null:
                case Value::Type::Undefined:
                    key = k.toString();
                    break;
                default:
                    invalid("dictionary key that is not a plain value");
            }
            o.objectData()->set(key, value());
        }
        endEntry(idx);
        leave();
        return o;
    }
};

Decoder::Decoder(std::span<const uint8_t> in, Limits limits) : in_(in), limits_(limits) {}

bool Decoder::decode(Value& out) {
    return run(&out);
}

bool Decoder::skip() {
    return run(nullptr);
}

bool Decoder::run(Value* out) {
    // An error is final: after a failure further calls answer false and leave the position alone.
    if (error_.kind != ErrorKind::None) return false;
    // The tables belong to one value, as the runtime's readObject has it.
    Impl impl{in_, pos_, limits_, out != nullptr, {}, {}, {}};
    try {
        // Decoded in full before out is touched, so a failure leaves the caller's value as it was.
        Value v = impl.value();
        if (out) *out = std::move(v);
        return true;
    } catch (const Failure& f) {
        error_ = Error{f.kind, f.message, f.offset};
    } catch (const std::bad_alloc&) {
        error_ = Error{ErrorKind::Invalid, "out of memory", pos_};
    }
    return false;
}

// Bytes after the value are no error here; a caller that wants the whole input used compares
// consumed with its size, as SharedObjectStore::getLocal does.
DecodeResult decode(std::span<const uint8_t> in, Limits limits) {
    Decoder d(in, limits);
    DecodeResult r;
    if (!d.decode(r.value)) r.error = d.error();
    r.consumed = d.position();
    return r;
}

// --- encoding -----------------------------------------------------------

namespace {

// Writes one tree. Its tables hold views of strings and addresses of containers, so the tree must
// stay alive and unchanged until the encoding is done.
struct Encoder {
    std::vector<uint8_t>& out;
    std::vector<std::string_view> strings;  // the string table, by reference number
    StringIndex stringIndex;
    std::unordered_map<const void*, uint32_t> objects;
    std::unordered_map<std::string_view, uint32_t> traits;  // dynamic, no sealed members, by class name
    uint32_t nextObject = 0;
    int depth = 0;

    // Expects v to fit in 29 bits. 300 is written as 82 2C. In the longest form the last byte
    // holds 8 bits, so the other shifts are 22, 15 and 8 instead of multiples of 7.
    void u29(uint32_t v) {
        if (v < 0x80) {
            out.push_back(static_cast<uint8_t>(v));
        } else if (v < 0x4000) {
            out.push_back(static_cast<uint8_t>((v >> 7) | 0x80));
            out.push_back(static_cast<uint8_t>(v & 0x7F));
        } else if (v < 0x200000) {
            out.push_back(static_cast<uint8_t>((v >> 14) | 0x80));
            out.push_back(static_cast<uint8_t>(((v >> 7) & 0x7F) | 0x80));
            out.push_back(static_cast<uint8_t>(v & 0x7F));
        } else {
            out.push_back(static_cast<uint8_t>((v >> 22) | 0x80));
            out.push_back(static_cast<uint8_t>(((v >> 15) & 0x7F) | 0x80));
            out.push_back(static_cast<uint8_t>(((v >> 8) & 0x7F) | 0x80));
            out.push_back(static_cast<uint8_t>(v & 0xFF));
        }
    }
    void length(size_t n) {
        // Above this the shifted number would need more than 29 bits. The low bit set marks an
        // inline item: length 3 is written as 7.
        if (n > kMaxLength) throw EncodeError("too long for AMF 3");
        u29(static_cast<uint32_t>(n << 1 | 1));
    }
    void float64(double d) {
        uint64_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        for (int i = 7; i >= 0; --i) out.push_back(static_cast<uint8_t>(bits >> (i * 8)));
    }
    void string(std::string_view s) { string(s, StringIndex::hash(s)); }
    void string(std::string_view s, size_t h) {
        if (s.empty()) {
            out.push_back(0x01);
            return;
        }
        // The index is asked by hash and given a way to look a string up by its number, so it can
        // compare the texts themselves.
        if (uint32_t at = stringIndex.find(s, h, [this](uint32_t i) { return strings[i]; }); at != StringIndex::npos) {
            u29(at << 1);
            return;
        }
        length(s.size());
        // The number is the table's size before the push, which is the number the decoder will
        // give this string.
        stringIndex.insert(h, static_cast<uint32_t>(strings.size()));
        strings.push_back(s);
        out.insert(out.end(), s.begin(), s.end());
    }
    // Writes a reference and answers true when the container was met before.
    bool reference(const void* key) {
        if (auto it = objects.find(key); it != objects.end()) {
            u29(it->second << 1);
            return true;
        }
        // Numbered before its members are written, to match the decoder's beginEntry. A container
        // met inside itself is written as a reference, so encoding ends, though the decoder
        // refuses to read it.
        objects.emplace(key, nextObject++);
        return false;
    }

    void value(const Value& v) {
        switch (v.type()) {
            case Value::Type::Undefined:
                out.push_back(kUndefined);
                return;
            case Value::Type::Null:
                out.push_back(kNull);
                return;
            case Value::Type::Boolean:
                out.push_back(v.asBool() ? kTrue : kFalse);
                return;
            case Value::Type::Int: {
                int32_t i = v.asInt();
                if (i >= kIntMin && i <= kIntMax) {
                    out.push_back(kInteger);
                    // Keeps the low 29 bits of the two's complement: -1 becomes 0x1FFFFFFF, which
                    // the decoder turns back into -1.
                    u29(static_cast<uint32_t>(i) & kU29Max);
                } else {
                    out.push_back(kDouble);
                    float64(i);
                }
                return;
            }
            case Value::Type::Number:
                out.push_back(kDouble);
                float64(v.asNumber());
                return;
            case Value::Type::String:
                out.push_back(kString);
                string(v.asString());
                return;
            case Value::Type::Array:
                array(v);
                return;
            case Value::Type::Object:
                object(v);
                return;
        }
    }

    void array(const Value& v) {
        out.push_back(kArray);
        const ValueArray& a = *v.arrayData();
        if (reference(&a)) return;
        if (++depth > kMaxEncodeDepth) throw EncodeError("nesting too deep");
        // The dense part ends at the first hole, and elements after it go out under their index as
        // a key. For a, b, hole, d this is 2, and d is written under "3", which the decoder puts
        // back at index 3.
        size_t dense = 0;
        while (dense < a.items.size() && a.items[dense]) ++dense;
        length(dense);
        for (size_t i = dense; i < a.items.size(); ++i) {
            if (!a.items[i]) continue;
            // The key is a temporary: keep it alive for the string table.
            keep.push_back(std::to_string(i));
            string(keep.back());
            value(*a.items[i]);
        }
        for (const auto& [k, e] : a.props) {
            // An empty key would read as the end of the keyed part, so such an entry is left out.
            if (k.empty()) continue;
            string(k);
            value(e);
        }
        // The empty string that ends the keyed part; the dense elements follow it.
        out.push_back(0x01);
        for (size_t i = 0; i < dense; ++i) value(*a.items[i]);
        --depth;
    }

    void object(const Value& v) {
        out.push_back(kObject);
        const ValueObject& o = *v.objectData();
        if (reference(&o)) return;
        if (++depth > kMaxEncodeDepth) throw EncodeError("nesting too deep");
        // The class name is enough to find the traits again, since every object is written as
        // dynamic with no sealed names.
        if (auto it = traits.find(o.className); it != traits.end()) {
            u29(it->second << 2 | 1);
        } else {
            traits.emplace(o.className, static_cast<uint32_t>(traits.size()));
            out.push_back(0x0B);  // inline traits, dynamic, no sealed members
            string(o.className);
        }
        // The keys' hashes are worked out a few members ahead and their
        // places in the string table fetched meanwhile.
        const auto& members = o.members();
        constexpr size_t kAhead = 8;
        // A ring of the next eight hashes. It is local to the call, so nested objects use their
        // own and leave this one alone.
        size_t ahead[kAhead];
        auto look = [&](size_t i) {
            ahead[i % kAhead] = StringIndex::hash(members[i].first);
            stringIndex.prefetch(ahead[i % kAhead]);
        };
        for (size_t i = 0; i < kAhead && i < members.size(); ++i) look(i);
        for (size_t i = 0; i < members.size(); ++i) {
            // Taken out before look() runs, which reuses the slot: at i = 3 slot 3 is given the
            // hash of member 11.
            size_t h = ahead[i % kAhead];
            if (i + kAhead < members.size()) look(i + kAhead);
            const auto& [k, e] = members[i];
            if (k.empty()) continue;
            string(k, h);
            value(e);
        }
        out.push_back(0x01);
        --depth;
    }

    // Owns the index keys that the string table refers to. A deque does not move its elements when
    // it grows at the end, so those views stay valid.
    std::deque<std::string> keep;
};

}  // namespace

// Appends to out without clearing it. When it throws, the bytes written so far stay there.
void encodeTo(const Value& v, std::vector<uint8_t>& out) {
    Encoder e{out, {}, {}, {}, {}, 0, 0, {}};
    e.value(v);
}

std::vector<uint8_t> encode(const Value& v) {
    std::vector<uint8_t> out;
    out.reserve(256);
    encodeTo(v, out);
    return out;
}

void encodeWithinLimits(const Value& v, std::vector<uint8_t>& out, const Limits& limits) {
    size_t start = out.size();
    encodeTo(v, out);
    // The decoder is the judge of what it accepts: counting while encoding
    // would have to repeat its every rule (references count their subtree).
    std::span<const uint8_t> written(out.data() + start, out.size() - start);
    Decoder d(written, limits);
    // skip() applies the limits without building a tree, and the position check makes sure that
    // the bytes are exactly one value.
    if (!d.skip() || d.position() != written.size()) {
        // Puts out back to what the caller passed in.
        out.resize(start);
        throw LimitError("the tree is past what a copy may hold: " + d.error().message);
    }
}

Value cloneBySerialising(const Value& v) {
    std::vector<uint8_t> bytes = encode(v);
    // One level deeper than the encoder can go, with no bound on nodes or text, so the copy is not
    // refused for its size. A tree that holds itself still fails here, as the decoder refuses the
    // inner reference.
    Limits unbounded{static_cast<size_t>(kMaxEncodeDepth) + 1, std::numeric_limits<size_t>::max(),
                     std::numeric_limits<size_t>::max()};
    DecodeResult r = decode(bytes, unbounded);
    if (!r.ok()) throw EncodeError("value cannot be copied: " + r.error.message);
    return r.value;
}

}  // namespace rt::amf3

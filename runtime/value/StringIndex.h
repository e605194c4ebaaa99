#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace rt {

// A hash index over strings that live elsewhere (an object's member list, an
// encoder's string table): it keeps only each string's hash and its position,
// in one flat array probed in place. A big save then costs one look into a
// small array per key, where a table of copied keys in separate nodes costs a
// walk over memory that no cache holds.
class StringIndex {
public:
    static constexpr uint32_t npos = UINT32_MAX;

    static size_t hash(std::string_view s) { return std::hash<std::string_view>{}(s); }

    bool empty() const { return count_ == 0; }
    size_t size() const { return count_; }
    void clear() {  // keeps the room
        std::fill(slots_.begin(), slots_.end(), Slot{});
        count_ = 0;
    }
    void reserve(size_t n) {
        if (n * 2 > slots_.size()) rebuild(n);
    }

    // The position of `key`, or npos; keyAt(i) gives the string at position i.
    template <class KeyAt>
    uint32_t find(std::string_view key, size_t h, KeyAt&& keyAt) const {
        if (slots_.empty()) return npos;
        const uint32_t t = tag(h);
        for (size_t i = t & mask(); slots_[i].pos != npos; i = (i + 1) & mask())
            if (slots_[i].tag == t && keyAt(slots_[i].pos) == key) return slots_[i].pos;
        return npos;
    }

    // Starts fetching the slot where a look for this hash begins, so that a
    // walk over many keys waits for memory once, not once a key.
    void prefetch(size_t h) const {
        if (!slots_.empty()) __builtin_prefetch(&slots_[tag(h) & mask()]);
    }

    // Records a key that is not in the index yet, at position `pos`.
    void insert(size_t h, uint32_t pos) {
        if ((count_ + 1) * 2 > slots_.size()) rebuild(count_ + 1);
        place(tag(h), pos);
        ++count_;
    }

private:
    // Eight bytes a key, so that the index of a big save stays in the cache.
    // The tag places the slot as well, so growing needs no key, and a probe
    // looks at a key only when the tags match.
    struct Slot {
        uint32_t tag = 0;
        uint32_t pos = npos;
    };
    std::vector<Slot> slots_;
    size_t count_ = 0;

    size_t mask() const { return slots_.size() - 1; }

    static uint32_t tag(size_t h) { return static_cast<uint32_t>(h) ^ static_cast<uint32_t>(uint64_t(h) >> 32); }

    void place(uint32_t t, uint32_t pos) {
        size_t i = t & mask();
        while (slots_[i].pos != npos) i = (i + 1) & mask();
        slots_[i] = Slot{t, pos};
    }

    // At most half full, so probes stay short.
    void rebuild(size_t atLeast) {
        size_t n = 16;
        while (n < atLeast * 2) n *= 2;
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(n, Slot{});
        for (const Slot& s : old)
            if (s.pos != npos) place(s.tag, s.pos);
    }
};

}  // namespace rt

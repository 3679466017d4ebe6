// A record's text (a unit's names): one pointer in the record, the characters in a block of their own
// that holds their count. Made while a record arena is active (a civilisation's read), the block is cut
// from that arena, so the many short names of a rules file cost no heap block each; made or changed
// outside one, it is on the heap. Copies own their text on the heap, and so does a move out of arena
// text, since the arena lives only as long as the records it was made for.
//
// It reads as a string: a std::string_view of its characters, size and empty, comparison with other
// texts and anything a std::string_view takes, printing, and assignment from the same.
//
//   Access    view (and the implicit std::string_view), data, size, empty
//   Change    operator= (a text, std::string_view, std::string, literal), clear
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "deps/tamberutils/src/core/RecordMemory.h"

namespace tamber {

class RecordText {
public:
    RecordText() = default;
    explicit RecordText(std::string_view text) : bits_(make(text, RecordArena::active())) {}
    RecordText(const RecordText& other) : bits_(make(other.view(), nullptr)) {}
    RecordText(RecordText&& other) : bits_(other.pooled() ? make(other.view(), nullptr) : std::exchange(other.bits_, 0)) {}
    RecordText& operator=(const RecordText& other) {
        if (this != &other) replace(make(other.view(), nullptr));
        return *this;
    }
    RecordText& operator=(RecordText&& other) {
        if (this != &other) replace(other.pooled() ? make(other.view(), nullptr) : std::exchange(other.bits_, 0));
        return *this;
    }
    // The characters of `text` (which may be this text's own), in the active arena if there is one.
    RecordText& operator=(std::string_view text) {
        replace(make(text, RecordArena::active()));
        return *this;
    }
    ~RecordText() { release(bits_); }

    // Characters, not zero-terminated; null when empty.
    const char* data() const { return bits_ == 0 ? nullptr : block() + kHeader; }
    size_t size() const {
        if (bits_ == 0) return 0;
        uint32_t count;
        std::memcpy(&count, block(), sizeof count);
        return count;
    }
    bool empty() const { return bits_ == 0; }
    std::string_view view() const { return bits_ == 0 ? std::string_view() : std::string_view(data(), size()); }
    operator std::string_view() const { return view(); }

    void clear() { replace(0); }

    // Whether the characters lie in a record arena (false when empty).
    bool inArena() const { return pooled(); }

    friend bool operator==(const RecordText& a, const RecordText& b) { return a.view() == b.view(); }
    friend bool operator==(const RecordText& a, std::string_view b) { return a.view() == b; }
    friend std::ostream& operator<<(std::ostream& out, const RecordText& text) { return out << text.view(); }

private:
    // The count before the characters; arena blocks are aligned to it, so the pointer's low bit is free
    // to mark them.
    static constexpr size_t kHeader = sizeof(uint32_t);

    const char* block() const { return reinterpret_cast<const char*>(bits_ & ~uintptr_t{1}); }
    bool pooled() const { return (bits_ & 1) != 0; }

    // A block holding `text` (0 for none), cut from `arena` when there is one.
    static uintptr_t make(std::string_view text, RecordArena* arena) {
        if (text.empty()) return 0;
        if (text.size() > UINT32_MAX) throw std::length_error("record text too long");
        const uint32_t count = static_cast<uint32_t>(text.size());
        const size_t bytes = kHeader + text.size();
        char* room = static_cast<char*>(arena != nullptr ? arena->allocate(bytes, alignof(uint32_t)) : ::operator new(bytes));
        std::memcpy(room, &count, sizeof count);
        std::memcpy(room + kHeader, text.data(), text.size());
        return reinterpret_cast<uintptr_t>(room) | (arena != nullptr ? 1 : 0);
    }
    static void release(uintptr_t bits) {
        if (bits != 0 && (bits & 1) == 0) ::operator delete(reinterpret_cast<void*>(bits));
    }
    void replace(uintptr_t bits) { release(std::exchange(bits_, bits)); }

    uintptr_t bits_ = 0;
};

} // namespace tamber

// A list of record slots of which many stay empty: a slot holds its record or nothing, so an empty
// slot costs one null pointer, and reads as the default record. The rules file keeps its
// civilisations' unit slots in one (a file marks an empty slot with a zero pointer and carries no
// record for it). Records live in blocks the list owns, not one heap object each; a record keeps its
// address until its slot is vacated, shrunk away or the list is cleared.
//
//   Size        size, empty, holds (whether slot i has its own record)
//   Reading     operator[] const, at const, front / back const, iteration (const records, every slot)
//   Editing     operator[], at, front, back, fill: slot i's own record, a default one made first
//               when the slot is empty; vacate empties a slot
//   Shape       resize (new slots empty), assign / push_back / emplace_back (slots with records), clear
//   Storage     reserveRecords: room for n more records in one block, so n fills allocate once;
//               keepArena: records made while that arena is active come from it (the list keeps it)
//   Each        forEachHeld: every record held, in slot order
#pragma once

#include "deps/tamberutils/src/core/RecordMemory.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

namespace tamber {

template <typename T> class SlotList {
public:
    class ConstIterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;

        ConstIterator() = default;
        ConstIterator(const SlotList* list, size_t at) : list_(list), at_(at) {}
        const T& operator*() const { return (*list_)[at_]; }
        const T* operator->() const { return &(*list_)[at_]; }
        ConstIterator& operator++() {
            advance();
            return *this;
        }
        ConstIterator operator++(int) {
            ConstIterator before = *this;
            advance();
            return before;
        }
        bool operator==(const ConstIterator& other) const { return at_ == other.at_; }
        bool operator!=(const ConstIterator& other) const { return at_ != other.at_; }

    private:
        // A walk reaches each record through its slot's pointer, which the processor cannot foresee:
        // ask for the record a few slots ahead while this one is used. An empty slot has nothing to
        // ask for (and no address to step from).
        static constexpr size_t kLookAhead = 16;
        void advance() {
            ++at_;
            const std::vector<T*>& slots = list_->slots_;
            if (at_ + kLookAhead < slots.size() && slots[at_ + kLookAhead] != nullptr) {
                const char* record = reinterpret_cast<const char*>(slots[at_ + kLookAhead]);
                __builtin_prefetch(record);
                __builtin_prefetch(record + 64);
            }
        }

        const SlotList* list_ = nullptr;
        size_t at_ = 0;
    };

    SlotList() = default;
    SlotList(const SlotList& other) { copyFrom(other); }
    SlotList(SlotList&& other) noexcept
        : slots_(std::move(other.slots_)), blocks_(std::move(other.blocks_)), arena_(std::move(other.arena_)) {
        other.slots_.clear();
        other.blocks_.clear();
    }
    SlotList& operator=(const SlotList& other) {
        if (this != &other) {
            SlotList copy(other);
            swap(copy);
        }
        return *this;
    }
    SlotList& operator=(SlotList&& other) noexcept {
        if (this != &other) {
            SlotList taken(std::move(other));
            swap(taken);
        }
        return *this;
    }
    ~SlotList() { clear(); }

    size_t size() const { return slots_.size(); }
    bool empty() const { return slots_.empty(); }
    // Whether slot i (below size) has its own record.
    bool holds(size_t i) const { return slots_[i] != nullptr; }

    // Slot i's record, the default record when it is empty (i below size).
    const T& operator[](size_t i) const { return slots_[i] != nullptr ? *slots_[i] : vacant(); }
    const T& at(size_t i) const { return (*this)[checked(i)]; }
    const T& front() const { return (*this)[0]; }
    const T& back() const { return (*this)[slots_.size() - 1]; }

    // Slot i's own record, a default one made first when the slot is empty (i below size).
    T& fill(size_t i) {
        if (slots_[i] == nullptr) slots_[i] = make();
        return *slots_[i];
    }
    T& operator[](size_t i) { return fill(i); }
    T& at(size_t i) { return fill(checked(i)); }
    T& front() { return fill(0); }
    T& back() { return fill(slots_.size() - 1); }
    // Drops slot i's record (i below size); its room in the block is not reused.
    void vacate(size_t i) {
        if (slots_[i] != nullptr) std::destroy_at(std::exchange(slots_[i], nullptr));
    }

    // n slots; slots beyond the old size are empty, records beyond n are destroyed.
    void resize(size_t n) {
        for (size_t i = n; i < slots_.size(); ++i) vacate(i);
        slots_.resize(n, nullptr);
    }
    // n slots, each with its own copy of `record`.
    void assign(size_t n, const T& record) {
        clear();
        slots_.reserve(n);
        reserveRecords(n);
        for (size_t i = 0; i < n; ++i) slots_.push_back(make(record));
    }
    void clear() {
        for (size_t i = 0; i < slots_.size(); ++i) vacate(i);
        slots_.clear();
        blocks_.clear();
        arena_.reset();
    }
    void push_back(const T& record) { append(make(record)); }
    void push_back(T&& record) { append(make(std::move(record))); }
    T& emplace_back() { return *append(make()); }

    // Room for `n` more records without a further allocation.
    void reserveRecords(size_t n) {
        if (n == 0 || (!blocks_.empty() && blocks_.back().room() >= n)) return;
        blocks_.emplace_back(n);
    }

    // Records made while `arena` is this thread's active one are placed in it; the list keeps it as long
    // as it holds records (a list keeps one arena: a second replaces the first only when it is empty).
    void keepArena(std::shared_ptr<RecordArena> arena) {
        if (arena_ == nullptr || std::none_of(slots_.begin(), slots_.end(), [](const T* s) { return s != nullptr; }))
            arena_ = std::move(arena);
    }
    // The arena the list keeps; null when none.
    RecordArena* arena() const { return arena_.get(); }

    ConstIterator begin() const { return ConstIterator(this, 0); }
    ConstIterator end() const { return ConstIterator(this, slots_.size()); }

    template <typename F> void forEachHeld(F&& each) {
        for (T* slot : slots_)
            if (slot != nullptr) each(*slot);
    }

private:
    // Raw room for `capacity` records, made one by one; the list destroys them through its slots.
    struct Block {
        explicit Block(size_t records)
            : storage(static_cast<T*>(allocateRecordBlock(records * sizeof(T)))), capacity(records) {
            static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "blocks have the default alignment");
        }
        Block(Block&& other) noexcept
            : storage(std::exchange(other.storage, nullptr)), capacity(other.capacity), used(other.used) {}
        Block(const Block&) = delete;
        Block& operator=(const Block&) = delete;
        Block& operator=(Block&&) = delete;
        ~Block() {
            releaseRecordBlock(storage, capacity * sizeof(T));
        }
        size_t room() const { return capacity - used; }

        T* storage;
        size_t capacity;
        size_t used = 0;
    };

    static constexpr size_t kFirstBlock = 16;
    static constexpr size_t kLargestGrownBlock = 1024;

    template <typename... A> T* make(A&&... args) {
        if (arena_ != nullptr && RecordArena::active() == arena_.get()) {
            void* room = arena_->allocate(sizeof(T), alignof(T));
            return ::new (room) T(std::forward<A>(args)...);
        }
        if (blocks_.empty() || blocks_.back().room() == 0)
            reserveRecords(blocks_.empty() ? kFirstBlock : std::min(kLargestGrownBlock, 2 * blocks_.back().capacity));
        Block& block = blocks_.back();
        T* record = ::new (static_cast<void*>(block.storage + block.used)) T(std::forward<A>(args)...);
        ++block.used;
        return record;
    }
    T* append(T* record) {
        try {
            slots_.push_back(record);
        } catch (...) {
            std::destroy_at(record);
            throw;
        }
        return record;
    }
    void swap(SlotList& other) noexcept {
        slots_.swap(other.slots_);
        blocks_.swap(other.blocks_);
        arena_.swap(other.arena_);
    }
    // The record an empty slot reads as; never changed.
    static const T& vacant() {
        static const T record{};
        return record;
    }
    size_t checked(size_t i) const {
        if (i >= slots_.size()) throw std::out_of_range("slot index out of range");
        return i;
    }
    void copyFrom(const SlotList& other) {
        slots_.reserve(other.slots_.size());
        reserveRecords(static_cast<size_t>(
            std::count_if(other.slots_.begin(), other.slots_.end(), [](const T* slot) { return slot != nullptr; })));
        try {
            for (const T* slot : other.slots_) slots_.push_back(slot != nullptr ? make(*slot) : nullptr);
        } catch (...) {
            clear();
            throw;
        }
    }

    std::vector<T*> slots_;
    std::vector<Block> blocks_;
    std::shared_ptr<RecordArena> arena_;
};

} // namespace tamber

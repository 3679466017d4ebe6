// A list of record slots of which many stay empty: a slot holds its record or nothing, so an empty
// slot costs one null pointer, and reads as the default record. The rules file keeps its
// civilisations' unit slots in one (a file marks an empty slot with a zero pointer and carries no
// record for it).
//
//   Size        size, empty, holds (whether slot i has its own record)
//   Reading     operator[] const, at const, front / back const, iteration (const records, every slot)
//   Editing     operator[], at, front, back, fill: slot i's own record, a default one made first
//               when the slot is empty; vacate empties a slot
//   Shape       resize (new slots empty), assign / push_back / emplace_back (slots with records), clear
//   Each        forEachHeld: every record held, in slot order
#pragma once

#include <cstddef>
#include <iterator>
#include <memory>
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
            ++at_;
            return *this;
        }
        ConstIterator operator++(int) {
            ConstIterator before = *this;
            ++at_;
            return before;
        }
        bool operator==(const ConstIterator& other) const { return at_ == other.at_; }
        bool operator!=(const ConstIterator& other) const { return at_ != other.at_; }

    private:
        const SlotList* list_ = nullptr;
        size_t at_ = 0;
    };

    SlotList() = default;
    SlotList(const SlotList& other) { copyFrom(other); }
    SlotList(SlotList&&) noexcept = default;
    SlotList& operator=(const SlotList& other) {
        if (this != &other) {
            SlotList copy(other);
            slots_.swap(copy.slots_);
        }
        return *this;
    }
    SlotList& operator=(SlotList&&) noexcept = default;
    ~SlotList() = default;

    size_t size() const { return slots_.size(); }
    bool empty() const { return slots_.empty(); }
    // Whether slot i (below size) has its own record.
    bool holds(size_t i) const { return slots_[i] != nullptr; }

    // Slot i's record, the default record when it is empty (i below size).
    const T& operator[](size_t i) const { return slots_[i] ? *slots_[i] : vacant(); }
    const T& at(size_t i) const { return (*this)[checked(i)]; }
    const T& front() const { return (*this)[0]; }
    const T& back() const { return (*this)[slots_.size() - 1]; }

    // Slot i's own record, a default one made first when the slot is empty (i below size).
    T& fill(size_t i) {
        if (!slots_[i]) slots_[i] = std::make_unique<T>();
        return *slots_[i];
    }
    T& operator[](size_t i) { return fill(i); }
    T& at(size_t i) { return fill(checked(i)); }
    T& front() { return fill(0); }
    T& back() { return fill(slots_.size() - 1); }
    // Drops slot i's record (i below size).
    void vacate(size_t i) { slots_[i].reset(); }

    // n slots; slots beyond the old size are empty, records beyond n are destroyed.
    void resize(size_t n) { slots_.resize(n); }
    // n slots, each with its own copy of `record`.
    void assign(size_t n, const T& record) {
        clear();
        slots_.reserve(n);
        for (size_t i = 0; i < n; ++i) slots_.push_back(std::make_unique<T>(record));
    }
    void clear() { slots_.clear(); }
    void push_back(const T& record) { slots_.push_back(std::make_unique<T>(record)); }
    void push_back(T&& record) { slots_.push_back(std::make_unique<T>(std::move(record))); }
    T& emplace_back() {
        slots_.push_back(std::make_unique<T>());
        return *slots_.back();
    }

    ConstIterator begin() const { return ConstIterator(this, 0); }
    ConstIterator end() const { return ConstIterator(this, slots_.size()); }

    template <typename F> void forEachHeld(F&& each) {
        for (std::unique_ptr<T>& slot : slots_)
            if (slot) each(*slot);
    }

private:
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
        for (const std::unique_ptr<T>& slot : other.slots_)
            slots_.push_back(slot ? std::make_unique<T>(*slot) : nullptr);
    }

    std::vector<std::unique_ptr<T>> slots_;
};

} // namespace tamber

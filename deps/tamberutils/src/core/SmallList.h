// A list of plain values that keeps up to N of them in place and moves to the heap only beyond that.
// The short lists of the rules file's records (drop sites, attack and armour entries: a handful of
// 2- or 4-byte values each) then cost no allocation of their own, where a std::vector costs one heap
// block per list however short. It behaves as a std::vector of trivially copyable values for what the
// records use, and compares equal to a std::vector holding the same values.
//
//   Size        size, empty, capacity (N while in place)
//   Access      operator[], front, back, data, begin / end
//   Shape       resize (new values T{} or a given one), assign, push_back, pop_back, clear, reserve; copies and
//               moves own their values
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace tamber {

template <typename T, size_t N> class SmallList {
    static_assert(std::is_trivially_copyable_v<T>, "values move as raw bytes");
    static_assert(N > 0, "room for at least one value in place");

public:
    using value_type = T;
    using size_type = size_t;
    using iterator = T*;
    using const_iterator = const T*;
    using reference = T&;
    using const_reference = const T&;

    SmallList() = default;
    SmallList(size_t count, const T& value) { assign(count, value); }
    SmallList(std::initializer_list<T> values) { assignRange(values.begin(), values.size()); }
    SmallList(const SmallList& other) { assignRange(other.data(), other.size()); }
    SmallList(SmallList&& other) noexcept { take(other); }
    SmallList& operator=(const SmallList& other) {
        if (this != &other) assignRange(other.data(), other.size());
        return *this;
    }
    SmallList& operator=(SmallList&& other) noexcept {
        if (this != &other) {
            release();
            take(other);
        }
        return *this;
    }
    SmallList& operator=(std::initializer_list<T> values) {
        assignRange(values.begin(), values.size());
        return *this;
    }
    ~SmallList() { release(); }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    size_t capacity() const { return capacity_; }

    T* data() { return onHeap() ? room_.heap : room_.local; }
    const T* data() const { return onHeap() ? room_.heap : room_.local; }
    T& operator[](size_t i) { return data()[i]; }
    const T& operator[](size_t i) const { return data()[i]; }
    T& front() { return data()[0]; }
    const T& front() const { return data()[0]; }
    T& back() { return data()[size_ - 1]; }
    const T& back() const { return data()[size_ - 1]; }
    T* begin() { return data(); }
    T* end() { return data() + size_; }
    const T* begin() const { return data(); }
    const T* end() const { return data() + size_; }

    void clear() { size_ = 0; }
    // Room for `count` values without a further allocation.
    void reserve(size_t count) {
        if (count > capacity_) grow(count);
    }
    // `count` values; new ones are T{} or `value`.
    void resize(size_t count) { resize(count, T{}); }
    void resize(size_t count, const T& value) {
        const T copy = value; // `value` may live in this list's own room
        reserve(count);
        std::fill(data() + std::min<size_t>(count, size_), data() + count, copy);
        size_ = static_cast<uint32_t>(count);
    }
    void assign(size_t count, const T& value) {
        const T copy = value;
        size_ = 0;
        resize(count, copy);
    }
    void push_back(const T& value) {
        const T copy = value; // `value` may live in this list's own room
        if (size_ == capacity_) grow(static_cast<size_t>(capacity_) * 2);
        data()[size_++] = copy;
    }
    // Drops the last value (the list is not empty).
    void pop_back() { --size_; }

    friend bool operator==(const SmallList& a, const SmallList& b) { return equal(a, b.data(), b.size()); }
    friend bool operator==(const SmallList& a, const std::vector<T>& b) { return equal(a, b.data(), b.size()); }

private:
    bool onHeap() const { return capacity_ > N; }
    static bool equal(const SmallList& a, const T* b, size_t n) {
        return a.size() == n && std::equal(a.begin(), a.end(), b);
    }
    void assignRange(const T* values, size_t count) {
        reserve(count);
        if (count > 0) std::memmove(data(), values, count * sizeof(T));
        size_ = static_cast<uint32_t>(count);
    }
    // Moves the values to heap room for at least `count` (more than N).
    void grow(size_t count) {
        if (count > UINT32_MAX) throw std::length_error("small list too long");
        T* room = static_cast<T*>(::operator new(count * sizeof(T)));
        if (size_ > 0) std::memcpy(room, data(), size_ * sizeof(T));
        release();
        room_.heap = room;
        capacity_ = static_cast<uint32_t>(count);
    }
    void release() {
        if (onHeap()) ::operator delete(room_.heap);
        capacity_ = N;
    }
    // Takes `other`'s values (its heap room, or a copy of those in place) and leaves it empty.
    void take(SmallList& other) {
        size_ = other.size_;
        if (other.onHeap()) {
            room_.heap = other.room_.heap;
            capacity_ = other.capacity_;
            other.capacity_ = N;
        } else if (size_ > 0) {
            std::memcpy(room_.local, other.room_.local, size_ * sizeof(T));
        }
        other.size_ = 0;
    }

    // The values in place while capacity_ is N, else on the heap; neither member is ever constructed
    // apart from the values written into it.
    union Room {
        Room() {}
        ~Room() {}
        T local[N];
        T* heap;
    };

    uint32_t size_ = 0;
    uint32_t capacity_ = N;
    Room room_;
};

} // namespace tamber

// A std::vector held through one pointer, for a list most records leave empty (a unit's own task list,
// which most game versions do not store): an empty list costs its owner 8 bytes and no allocation, where
// a std::vector costs 24. It behaves as the vector for what the records use; copies own their values.
//
//   Size      size, empty
//   Access    operator[], front, back, data, begin / end; get (the vector, an empty one when none)
//   Shape     own (the vector itself, made first when none), resize, push_back, pop_back, clear,
//             assignment from a braced list
#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace tamber {

template <typename T> class HeldList {
public:
    HeldList() = default;
    HeldList(std::initializer_list<T> values) { *this = values; }
    HeldList(const HeldList& other) : list_(other.empty() ? nullptr : std::make_unique<std::vector<T>>(*other.list_)) {}
    HeldList(HeldList&&) noexcept = default;
    HeldList& operator=(const HeldList& other) {
        if (this != &other) list_ = other.empty() ? nullptr : std::make_unique<std::vector<T>>(*other.list_);
        return *this;
    }
    HeldList& operator=(HeldList&&) noexcept = default;
    HeldList& operator=(std::initializer_list<T> values) {
        if (values.size() == 0) list_.reset();
        else own().assign(values);
        return *this;
    }
    ~HeldList() = default;

    size_t size() const { return list_ != nullptr ? list_->size() : 0; }
    bool empty() const { return size() == 0; }

    // The vector, or an empty one while none is held.
    const std::vector<T>& get() const { return list_ != nullptr ? *list_ : none(); }
    // The vector itself, made empty first while none is held.
    std::vector<T>& own() {
        if (list_ == nullptr) list_ = std::make_unique<std::vector<T>>();
        return *list_;
    }

    T* data() { return list_ != nullptr ? list_->data() : nullptr; }
    const T* data() const { return list_ != nullptr ? list_->data() : nullptr; }
    T& operator[](size_t i) { return (*list_)[i]; }
    const T& operator[](size_t i) const { return (*list_)[i]; }
    T& front() { return list_->front(); }
    const T& front() const { return list_->front(); }
    T& back() { return list_->back(); }
    const T& back() const { return list_->back(); }
    T* begin() { return data(); }
    T* end() { return data() + size(); }
    const T* begin() const { return data(); }
    const T* end() const { return data() + size(); }

    void resize(size_t count) {
        if (count == 0) list_.reset();
        else own().resize(count);
    }
    void push_back(const T& value) { own().push_back(value); }
    void push_back(T&& value) { own().push_back(std::move(value)); }
    void pop_back() { list_->pop_back(); }
    void clear() { list_.reset(); }

private:
    static const std::vector<T>& none() {
        static const std::vector<T> empty;
        return empty;
    }

    std::unique_ptr<std::vector<T>> list_;
};

} // namespace tamber

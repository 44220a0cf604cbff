/*
 * Wraps a std::vector behind int indices. Each indexed access, removal and insertion checks the
 * index first and raises OutOfBoundsException, so no bad index reaches the vector. Ubound is
 * always one less than Count.
 */
#pragma once

#include "platform/errors/Exceptions.h"

#include <vector>

namespace platform {

// A dynamic array whose bad index raises OutOfBoundsException. Ubound is the last index (-1 empty).
template <class T> class Array {
public:
    Array() = default;
    // A negative count makes an empty array.
    explicit Array(int count) : mItems(count > 0 ? count : 0) {}
    Array(std::initializer_list<T> items) : mItems(items) {}

    int Ubound() const { return static_cast<int>(mItems.size()) - 1; }
    int Count() const { return static_cast<int>(mItems.size()); }
    bool Empty() const { return mItems.empty(); }

    T& operator()(int i) { return mItems[Check(i)]; }
    const T& operator()(int i) const { return mItems[Check(i)]; }
    T& operator[](int i) { return mItems[Check(i)]; }
    const T& operator[](int i) const { return mItems[Check(i)]; }

    void Append(T item) { mItems.push_back(std::move(item)); }
    void Insert(int i, T item) {
        // Count itself is allowed here and appends at the end.
        if (i < 0 || i > Count())
            throw OutOfBoundsException();
        mItems.insert(mItems.begin() + i, std::move(item));
    }
    void Remove(int i) { mItems.erase(mItems.begin() + Check(i)); }
    // Redim to a new last index, as the game's arrays do: -1 empties.
    void Redim(int ubound) { mItems.resize(ubound + 1 > 0 ? ubound + 1 : 0); }
    void Clear() { mItems.clear(); }

    auto begin() { return mItems.begin(); }
    auto end() { return mItems.end(); }
    auto begin() const { return mItems.begin(); }
    auto end() const { return mItems.end(); }

private:
    std::size_t Check(int i) const {
        if (i < 0 || i >= Count())
            throw OutOfBoundsException();
        // Converted only after the check, so a negative index never turns into a huge unsigned
        // one.
        return static_cast<std::size_t>(i);
    }

    std::vector<T> mItems;
};

} // namespace platform

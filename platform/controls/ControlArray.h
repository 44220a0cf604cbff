#pragma once

#include "platform/errors/Exceptions.h"

#include <memory>
#include <utility>
#include <vector>

namespace platform {

// Controls of one kind sharing a name, told apart by index from 0. The window's constructor
// adds them in index order and binds their events with the index.
template <class T> class ControlArray {
public:
    ControlArray() = default;
    ControlArray(const ControlArray&) = delete;
    ControlArray& operator=(const ControlArray&) = delete;

    // Makes the next element; the arguments go to T's constructor.
    template <class... Args> T& Add(Args&&... args) {
        mItems.push_back(std::make_unique<T>(std::forward<Args>(args)...));
        return *mItems.back();
    }

    // Raises OutOfBoundsException for an index that is not there.
    T& operator()(int index) const {
        if (index < 0 || index >= Count())
            throw OutOfBoundsException();
        return *mItems[static_cast<std::size_t>(index)];
    }

    int Count() const { return static_cast<int>(mItems.size()); }
    int Ubound() const { return Count() - 1; }

private:
    std::vector<std::unique_ptr<T>> mItems;
};

} // namespace platform

#pragma once

#include "platform/errors/Exceptions.h"

#include <cstddef>
#include <memory>
#include <utility>

namespace platform {

namespace detail {
// Why a reference is null, kept as the deleter of a control block that owns no object: the
// reference stays the size of a shared pointer, and every copy and conversion keeps the reason.
struct NilReason {
    QString text;
    template <class P> void operator()(P) const noexcept {}
};
} // namespace detail

// A shared reference whose dereference raises NilObjectException instead of crashing.
template <class T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    explicit Ref(std::shared_ptr<T> p) : mPtr(std::move(p)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : mPtr(other.Shared()) {}

    // A null reference that says why it is null (a file that would not open), so that the
    // failure where it is used can tell the player.
    static Ref NullBecause(QString reason) {
        Ref ref;
        ref.mPtr = std::shared_ptr<T>(nullptr, detail::NilReason{std::move(reason)});
        return ref;
    }
    // The reason given to NullBecause; empty for a reference that holds an object or was made
    // null without one.
    QString NilReason() const {
        if (mPtr)
            return {};
        const auto* reason = std::get_deleter<detail::NilReason>(mPtr);
        return reason ? reason->text : QString();
    }
    // What using this null reference raises: its reason, else the given message, else the
    // exception's own.
    NilObjectException NilError(QString otherwise = {}) const {
        QString message = NilReason();
        if (message.isEmpty())
            message = std::move(otherwise);
        return message.isEmpty() ? NilObjectException() : NilObjectException(std::move(message));
    }

    T* operator->() const { return &Deref(); }
    T& operator*() const { return Deref(); }
    explicit operator bool() const { return mPtr != nullptr; }
    bool IsNull() const { return mPtr == nullptr; }
    T* Get() const { return mPtr.get(); }
    const std::shared_ptr<T>& Shared() const { return mPtr; }
    void Reset() { mPtr.reset(); }
    long UseCount() const { return mPtr ? mPtr.use_count() : 0; }

    template <class U> bool operator==(const Ref<U>& other) const { return Get() == other.Get(); }
    bool operator==(std::nullptr_t) const { return mPtr == nullptr; }

private:
    T& Deref() const {
        if (!mPtr)
            throw NilError();
        return *mPtr;
    }

    std::shared_ptr<T> mPtr;
};

template <class T, class... Args> Ref<T> New(Args&&... args) {
    return Ref<T>(std::make_shared<T>(std::forward<Args>(args)...));
}

// Downcast that raises TypeMismatchException when the object is not a U; null stays null.
template <class U, class T> Ref<U> Cast(const Ref<T>& ref) {
    if (!ref)
        return Ref<U>();
    auto p = std::dynamic_pointer_cast<U>(ref.Shared());
    if (!p)
        throw TypeMismatchException();
    return Ref<U>(std::move(p));
}

// Downcast that gives null when the object is not a U.
template <class U, class T> Ref<U> As(const Ref<T>& ref) {
    return Ref<U>(std::dynamic_pointer_cast<U>(ref.Shared()));
}

} // namespace platform

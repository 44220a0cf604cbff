// The ucontext back end of Boost.Context (used in the sanitizer build) expects the program to
// define where each OS thread keeps its running fiber record.
#if defined(BOOST_USE_UCONTEXT)

#include <boost/context/fiber.hpp>

#include <new>

namespace boost::context::detail {

fiber_activation_record*& fiber_activation_record::current() noexcept {
    // The record of the thread's own stack is built in place and never destroyed: fibers may
    // still be unwound during static destruction, after thread-local objects are gone.
    alignas(fiber_activation_record) thread_local unsigned char
        storage[sizeof(fiber_activation_record)];
    thread_local fiber_activation_record* current = nullptr;
    if (!current)
        current = ::new (static_cast<void*>(storage)) fiber_activation_record();
    return current;
}

} // namespace boost::context::detail

#endif

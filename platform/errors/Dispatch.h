#pragma once

#include "platform/errors/Exceptions.h"

#include <boost/context/fiber.hpp>

#include <functional>

namespace platform {

// The application's unhandled-exception event: true means handled, and the program goes on.
using FailureHandler = std::function<bool(const Failure&)>;

void SetFailureHandler(FailureHandler handler);

// What happens when a failure is not handled (false, or the handler itself throws). Prints and
// exits with code 1 by default; tests replace it.
void SetFatalFailureHook(std::function<void(const Failure&)> hook);

// Delivers a failure to the handler. While the handler runs (its box is up) or during shutdown,
// further failures are counted and written to stderr instead of being delivered.
void ReportFailure(const Failure& failure);
int DroppedFailures();
void SetShuttingDown(bool down);

// Every call from Qt into game code goes through here.
template <class F> void Dispatch(F&& body) {
    try {
        body();
    } catch (const boost::context::detail::forced_unwind&) {
        throw; // a fiber being destroyed: let its stack unwind
    } catch (...) {
        ReportFailure(CurrentFailure());
    }
}

} // namespace platform

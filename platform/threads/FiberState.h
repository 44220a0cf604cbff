#pragma once

#include "platform/errors/Exceptions.h"
#include "platform/threads/Thread.h"

#include <boost/context/fiber.hpp>

#include <cstdint>
#include <optional>

namespace platform {

// What the scheduler keeps of one thread; private to threads/.
struct Thread::Fiber {
    boost::context::fiber context; // the parked fiber; empty while it runs and once it has ended
    boost::context::fiber main;    // inside the fiber: the way back to the main context
    bool runRequested = false;
    bool started = false; // the fiber exists and has been entered
    bool finished = false;
    bool suspended = false;
    bool waiting = false; // for its wake-up entry in the timer queue
    bool killRequested = false;
    bool unwinding = false;
    std::uint64_t wakeToken = 0;
    std::optional<Failure> failure; // what ended the body, reported after the pass
};

} // namespace platform

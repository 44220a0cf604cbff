#pragma once

#include "platform/errors/Ref.h"
#include "platform/testing/VirtualClock.h"
#include "platform/threads/Thread.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace platform::testing {

// A thread whose body is a function.
class FunctionThread final : public Thread {
public:
    explicit FunctionThread(std::function<void()> body) : mBody(std::move(body)) {}

protected:
    void Event_Run() override { mBody(); }

private:
    std::function<void()> mBody;
};

// Makes a FunctionThread and runs it.
Ref<FunctionThread> StartThread(std::function<void()> body);

// Makes each call from inside a game thread, on a harness of its own, and counts the calls that
// the platform refused with PlatformUsageError (modal loops are not allowed there).
int RefusedInGameThread(const std::vector<std::function<void()>>& calls);

// Runs timers, posted events and game threads on a virtual clock, deterministically: time stands
// still while anything can run and jumps to the next due entry when nothing can. Uses the
// installed VirtualClock, or installs one of its own for its lifetime. Ending the harness kills
// every thread left (their stacks unwind), so each test starts clean.
class Harness final {
public:
    explicit Harness(double startMicroseconds = 0);
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    VirtualClock& Clock() { return *mClock; }
    double Now() const { return mClock->Now(); }

    // Runs everything due up to Now() + microseconds, then leaves the clock there. A round with
    // a fiber slice, a fired entry or a delivered event keeps the clock still; StallLimit such
    // rounds in a row fail the test (a fiber that never waits) and end the run.
    void RunFor(double microseconds);
    // Like RunFor, but stops as soon as done() holds after a step. True when it did.
    bool RunUntil(const std::function<bool()>& done, double limitMicroseconds);

    // Runs fn in the main context right after the nth fiber yield (counted from 1 over all
    // fibers since the harness was made).
    void AtYield(std::int64_t n, std::function<void()> fn);
    // Every yield also delivers posted events and fires what is due: a handler can run between
    // any two slices, as in the real program.
    void EveryYieldProcessesEvents(bool on) { mEventsAtYields = on; }

    void SetStallLimit(std::int64_t rounds) { mStallLimit = rounds; }

    // Fiber yields and fiber slices seen so far.
    std::int64_t Yields() const { return mYields; }
    std::int64_t Slices() const { return mSlices; }

    // Delivers posted events (deferred deletes included) once. True when any was delivered.
    bool ProcessEvents();

private:
    enum class Outcome { Busy, Idle, Stalled };
    Outcome Step();
    bool Run(double end, const std::function<bool()>& done);
    void OnYield();

    std::unique_ptr<VirtualClock> mOwnClock;
    VirtualClock* mClock = nullptr;
    std::map<std::int64_t, std::vector<std::function<void()>>> mAtYield;
    bool mEventsAtYields = false;
    std::int64_t mStallLimit = 1000000;
    std::int64_t mStalledRounds = 0;
    std::int64_t mYields = 0;
    std::int64_t mSlices = 0;
};

} // namespace platform::testing

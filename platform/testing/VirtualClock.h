#pragma once

#include "platform/input/Clock.h"

namespace platform::testing {

// A platform clock that moves only when told. Installed, it drives Ticks, Microseconds, timers,
// fiber wake-ups and movie frames; install it before any timer is armed.
class VirtualClock final : public ClockSource {
public:
    explicit VirtualClock(double startMicroseconds = 0) : mNow(startMicroseconds) {}
    ~VirtualClock() override;
    VirtualClock(const VirtualClock&) = delete;
    VirtualClock& operator=(const VirtualClock&) = delete;

    void Install();
    void Uninstall();
    bool Installed() const { return mInstalled; }
    // The installed virtual clock, or null on the real clock.
    static VirtualClock* Current();

    double NowMicroseconds() override { return mNow; }
    double Now() const { return mNow; }

    // Moves time forward, firing each timer and wake-up due on the way at its own time, in order.
    // Fibers woken on the way do not run: the harness or a main-context Yield runs them.
    void Advance(double microseconds);
    // Jumps to a time without firing anything; what fell due is late at the next firing.
    void Set(double microseconds) { mNow = microseconds; }

private:
    double mNow;
    bool mInstalled = false;
};

} // namespace platform::testing

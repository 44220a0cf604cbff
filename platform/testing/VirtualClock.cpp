/*
 * Keeps the installed clock in a file-level pointer. Install makes this object the clock source,
 * and Advance steps the timer queue through each due time up to the target.
 */
#include "platform/testing/VirtualClock.h"

#include "platform/timers/TimerQueue.h"

#include <algorithm>

namespace platform::testing {
namespace {

VirtualClock* gCurrent = nullptr;

} // namespace

VirtualClock::~VirtualClock() {
    Uninstall();
}

VirtualClock* VirtualClock::Current() {
    return gCurrent;
}

void VirtualClock::Install() {
    // Marks the clock it replaces as uninstalled, so that clock's destructor leaves the source
    // alone.
    if (gCurrent && gCurrent != this)
        gCurrent->mInstalled = false;
    SetClockSource(this);
    gCurrent = this;
    mInstalled = true;
    TimerQueue::Instance().Rearm(); // stops the real-time pump
}

void VirtualClock::Uninstall() {
    if (!mInstalled)
        return;
    SetClockSource(nullptr);
    gCurrent = nullptr;
    mInstalled = false;
    TimerQueue::Instance().Rearm();
}

void VirtualClock::Advance(double microseconds) {
    auto& queue = TimerQueue::Instance();
    // A negative amount counts as zero.
    const double end = mNow + std::max(0.0, microseconds);
    for (;;) {
        // Example: now 0, Advance(100), timers at 30 and 70: firing happens at 0, 30, 70 and
        // finally 100. The max keeps an overdue time from moving the clock back.
        queue.FireDue(mNow);
        const double next = queue.NextDue();
        if (next > end)
            break;
        mNow = std::max(mNow, next);
    }
    mNow = end;
    queue.FireDue(mNow);
}

} // namespace platform::testing

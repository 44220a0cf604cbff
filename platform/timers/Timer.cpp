#include "platform/timers/Timer.h"

#include "platform/input/Clock.h"
#include "platform/timers/TimerQueue.h"

#include <algorithm>

namespace platform {
namespace {

// Repeating timers never run faster than one display frame.
constexpr int kShortestRepeatMs = 16;

} // namespace

Timer::Timer() : mOrder(TimerQueue::Instance().NextOrder()) {}

Timer::~Timer() {
    Disarm();
}

void Timer::SetMode(int mode) {
    if (mRetired)
        return;
    mMode = mode;
    Arm();
}

void Timer::SetPeriod(int ms) {
    mPeriod = ms;
    if (mMode != 0 && !mRetired)
        Arm();
}

void Timer::Retire() {
    Disarm();
    mRetired = true;
    mMode = 0;
}

double Timer::IntervalMicroseconds() const {
    const int ms = mMode == 2 ? std::max(mPeriod, kShortestRepeatMs) : std::max(mPeriod, 0);
    return ms * 1000.0;
}

void Timer::Disarm() {
    if (mToken != 0)
        TimerQueue::Instance().Cancel(mToken);
    mToken = 0;
}

void Timer::Arm() {
    Disarm();
    if (mRetired || (mMode != 1 && mMode != 2))
        return;
    Queue(Microseconds() + IntervalMicroseconds());
}

void Timer::Queue(double due) {
    mDue = due;
    mToken = TimerQueue::Instance().Schedule(due, mOrder, [this] { Fire(); });
}

void Timer::Fire() {
    mToken = 0;
    if (mMode == 1) {
        mMode = 0;
    } else if (mMode == 2) {
        // Keep the cadence, but a late timer does not catch up in a burst.
        const double now = Microseconds();
        double next = mDue + IntervalMicroseconds();
        if (next <= now)
            next = now + IntervalMicroseconds();
        Queue(next);
    } else {
        return;
    }
    // A copy: the action may assign a new one.
    const auto action = OnAction;
    if (action)
        action();
}

} // namespace platform

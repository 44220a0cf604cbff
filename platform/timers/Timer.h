#pragma once

#include <cstdint>
#include <functional>

namespace platform {

// A window's timer. Mode 0 off, 1 single, 2 multiple; Period in milliseconds. Any assignment to
// Mode restarts the count (same value included); assigning Period restarts a running timer.
// Repeating periods under one display frame fire at most once per 16 ms. Actions run in the main
// context through the failure dispatch; a raising action keeps the timer's mode.
class Timer final {
public:
    Timer();
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    int Mode() const { return mMode; }
    void SetMode(int mode);
    int Period() const { return mPeriod; }
    void SetPeriod(int ms);

    // Stops the timer for good: its owner window has closed.
    void Retire();
    bool Retired() const { return mRetired; }

    std::function<void()> OnAction;

private:
    friend class TimerQueue;
    void Arm();
    void Fire();
    void Disarm();
    void Queue(double due);
    double IntervalMicroseconds() const;

    int mMode = 0;
    int mPeriod = 1000;
    bool mRetired = false;
    double mDue = 0;          // platform microseconds of the next action
    std::uint64_t mToken = 0; // identifies the queue entry of the present arming
    std::uint64_t mOrder = 0; // ties between equal due times go by creation
};

} // namespace platform

#pragma once

#include <cstdint>

namespace platform {

// Sixtieths of a second since program start: floor(us * 60 / 1e6).
int32_t Ticks();
// Whole microseconds since program start.
double Microseconds();

// Where the platform reads time. The default is a monotonic clock started with the program;
// tests install a virtual one, which then also drives timers, fiber wake-ups and movie frames.
class ClockSource {
public:
    virtual ~ClockSource() = default;
    virtual double NowMicroseconds() = 0;
};

// nullptr restores the real clock. Install before any timer is armed.
void SetClockSource(ClockSource* source);
bool ClockIsVirtual();

} // namespace platform

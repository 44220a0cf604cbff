#include "platform/input/Clock.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace platform {
namespace {

using SteadyClock = std::chrono::steady_clock;

// Taken during static initialisation, which is as close to program start as the platform gets.
const SteadyClock::time_point gStart = SteadyClock::now();
ClockSource* gSource = nullptr;

} // namespace

double Microseconds() {
    if (gSource)
        return std::floor(gSource->NowMicroseconds());
    const auto elapsed = SteadyClock::now() - gStart;
    return static_cast<double>(
        std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count());
}

int32_t Ticks() {
    const double us = Microseconds();
    if (!(us > 0))
        return 0;
    // Whole microseconds in integer arithmetic: 16667 µs must give 1 exactly, never 0.99999.
    const auto ticks = static_cast<std::int64_t>(std::min(us, 1e17)) * 60 / 1000000;
    return static_cast<int32_t>(std::min<std::int64_t>(ticks, std::numeric_limits<int32_t>::max()));
}

void SetClockSource(ClockSource* source) {
    gSource = source;
}

bool ClockIsVirtual() {
    return gSource != nullptr;
}

} // namespace platform

#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace platform {

// Floating point to a 32-bit integer as the game's assignments do: toward zero, with NaN as 0 and
// values outside the range clamped instead of undefined.
inline int32_t ToInt32(double value) {
    if (std::isnan(value))
        return 0;
    constexpr double lo = std::numeric_limits<int32_t>::min();
    constexpr double hi = std::numeric_limits<int32_t>::max();
    if (value <= lo)
        return std::numeric_limits<int32_t>::min();
    if (value >= hi)
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

} // namespace platform

#pragma once

#include "platform/model3dmf/Geometry.h"

#include <array>
#include <cstdint>
#include <vector>

namespace platform::model3dmf {

using IndexTriangle = std::array<uint32_t, 3>;

// Ear-clips a planar face given as an outer contour and hole contours (indices into points),
// appending triangles wound like the outer contour. Returns false when the face has no usable
// plane or is too large for the work left in budget; the caller then falls back to a fan.
bool TriangulateFace(const std::vector<Vec3>& points,
                     const std::vector<std::vector<uint32_t>>& contours,
                     std::vector<IndexTriangle>& out, int64_t& budget);

} // namespace platform::model3dmf

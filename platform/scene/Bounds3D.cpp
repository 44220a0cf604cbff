/*
 * Tests and grows a box whose corners are stored relative to an origin; the first included point
 * seeds both corners, and later points widen them axis by axis.
 */
#include "platform/scene/Bounds3D.h"

#include <algorithm>

namespace platform {

bool Bounds3D::ContainsPoint(const Vector3D& p) const {
    if (mEmpty)
        return false;
    // The point comes in the origin's frame, so the origin is subtracted before it is compared
    // with the relative corners.
    const Vector3D r = p - mOrigin;
    return r.X >= mMin.X && r.X <= mMax.X && r.Y >= mMin.Y && r.Y <= mMax.Y && r.Z >= mMin.Z &&
           r.Z <= mMax.Z;
}

void Bounds3D::Include(const Vector3D& p) {
    if (mEmpty) {
        mMin = mMax = p;
        mEmpty = false;
        return;
    }
    mMin = {std::min(mMin.X, p.X), std::min(mMin.Y, p.Y), std::min(mMin.Z, p.Z)};
    mMax = {std::max(mMax.X, p.X), std::max(mMax.Y, p.Y), std::max(mMax.Z, p.Z)};
}

} // namespace platform

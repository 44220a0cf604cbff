#pragma once

#include "platform/scene/Vector3D.h"

namespace platform {

// A world-axis box stored relative to its object's position, so it follows the object's moves
// but not its later turns or scaling. An empty box contains nothing.
class Bounds3D {
public:
    Bounds3D() = default;

    bool Empty() const { return mEmpty; }
    // Corners relative to the origin; meaningless when empty.
    const Vector3D& Min() const { return mMin; }
    const Vector3D& Max() const { return mMax; }
    // The position the box is relative to: the owner's position when asked.
    const Vector3D& Origin() const { return mOrigin; }

    // Tests p - Origin(), edges included.
    bool ContainsPoint(const Vector3D& p) const;

    void Include(const Vector3D& relativePoint);
    Bounds3D At(const Vector3D& origin) const {
        Bounds3D moved = *this;
        moved.mOrigin = origin;
        return moved;
    }

private:
    bool mEmpty = true;
    Vector3D mMin, mMax, mOrigin;
};

} // namespace platform

#pragma once

#include "platform/scene/Quaternion.h"
#include "platform/scene/Vector3D.h"

#include <array>

namespace platform {

// An affine map p -> linear * p + offset, in doubles. Scene objects produce rotation times
// uniform scale; the renderer composes them with the camera's view.
struct Transform3D {
    std::array<std::array<double, 3>, 3> linear{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    Vector3D offset;

    // position + R(orientation) * scale.
    static Transform3D FromPose(const Vector3D& position, const Quaternion& orientation,
                                double scale);

    Vector3D Apply(const Vector3D& p) const { return ApplyLinear(p) + offset; }
    Vector3D ApplyLinear(const Vector3D& v) const;
    Vector3D Column(int i) const { return {linear[0][i], linear[1][i], linear[2][i]}; }

    // this after inner: (this * inner)(p) = this(inner(p)).
    Transform3D operator*(const Transform3D& inner) const;
    // False (and this untouched) when the map is singular, e.g. scale 0.
    bool Invert(Transform3D& inverse) const;
};

// The rotation matrix of a quaternion, normalising it on the way.
std::array<std::array<double, 3>, 3> RotationMatrix(const Quaternion& q);

} // namespace platform

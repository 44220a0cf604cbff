#include "platform/scene/Quaternion.h"

#include <cmath>

namespace platform {

Quaternion Quaternion::operator*(const Quaternion& o) const {
    return {W * o.W - X * o.X - Y * o.Y - Z * o.Z, W * o.X + X * o.W + Y * o.Z - Z * o.Y,
            W * o.Y - X * o.Z + Y * o.W + Z * o.X, W * o.Z + X * o.Y - Y * o.X + Z * o.W};
}

void Quaternion::Multiply(const Quaternion& other) {
    *this = *this * other;
}

Quaternion Quaternion::AboutAxis(const Vector3D& axis, double angle) {
    Vector3D unit = axis;
    // Normalizing an axis whose squared length is exactly 1 divides by 1 and changes nothing;
    // the turns about the object's own axes and every particle's spin come here each frame.
    if (axis.Dot(axis) != 1) {
        unit.Normalize();
        if (unit.Length() == 0)
            return {};
    }
    const double s = std::sin(angle / 2);
    return {std::cos(angle / 2), unit.X * s, unit.Y * s, unit.Z * s};
}

void Quaternion::SetRotateAboutAxis(const Vector3D& axis, double angle) {
    *this = AboutAxis(axis, angle);
}

void Quaternion::Normalize() {
    const double length = std::sqrt(W * W + X * X + Y * Y + Z * Z);
    if (!(length > 0) || !std::isfinite(length)) {
        *this = {};
        return;
    }
    W /= length;
    X /= length;
    Y /= length;
    Z /= length;
}

Vector3D Quaternion::Rotate(const Vector3D& v) const {
    // v + 2w(u x v) + 2u x (u x v), u the vector part.
    const Vector3D u(X, Y, Z);
    const Vector3D t = u.Cross(v) * 2.0;
    return v + t * W + u.Cross(t);
}

} // namespace platform

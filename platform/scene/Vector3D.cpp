/*
 * Vector length, normalisation, in-place addition and the cross product, in doubles.
 */
#include "platform/scene/Vector3D.h"

#include <cmath>

namespace platform {

double Vector3D::Length() const {
    return std::sqrt(Dot(*this));
}

void Vector3D::Normalize() {
    const double length = Length();
    // A zero, infinite or NaN length leaves the vector unchanged rather than dividing by it.
    if (length > 0 && std::isfinite(length)) {
        X /= length;
        Y /= length;
        Z /= length;
    }
}

void Vector3D::Add(const Vector3D& other) {
    X += other.X;
    Y += other.Y;
    Z += other.Z;
}

Vector3D Vector3D::Cross(const Vector3D& o) const {
    return {Y * o.Z - Z * o.Y, Z * o.X - X * o.Z, X * o.Y - Y * o.X};
}

} // namespace platform

#pragma once

#include "platform/scene/Vector3D.h"

namespace platform {

// A rotation as a quaternion. The components are plain fields (the game copies orientations
// between objects); a new quaternion is the identity.
struct Quaternion {
    double W = 1;
    double X = 0;
    double Y = 0;
    double Z = 0;

    Quaternion() = default;
    Quaternion(double w, double x, double y, double z) : W(w), X(x), Y(y), Z(z) {}

    // this = this * other: other's rotation is applied first, in this one's frame.
    void Multiply(const Quaternion& other);
    // A turn by angle radians about axis, right-hand rule; a zero axis gives the identity.
    void SetRotateAboutAxis(const Vector3D& axis, double angle);
    // Back to unit length; a degenerate quaternion becomes the identity.
    void Normalize();

    Quaternion operator*(const Quaternion& o) const;
    Quaternion Conjugate() const { return {W, -X, -Y, -Z}; }
    // Rotates v, treating this as a unit quaternion.
    Vector3D Rotate(const Vector3D& v) const;
    bool operator==(const Quaternion&) const = default;

    static Quaternion AboutAxis(const Vector3D& axis, double angle);
};

} // namespace platform

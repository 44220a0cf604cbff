/*
 * Builds and composes affine maps. FromPose turns a quaternion into a rotation matrix, scales it
 * and sets the offset. The * operator chains maps, and Invert undoes one through the cofactor
 * inverse of its linear part. Picking and bounds gathering depend on composition order: outer *
 * inner applies inner first.
 */
#include "platform/scene/Transform3D.h"

#include <cmath>

namespace platform {

std::array<std::array<double, 3>, 3> RotationMatrix(const Quaternion& q) {
    const double n = q.W * q.W + q.X * q.X + q.Y * q.Y + q.Z * q.Z;
    // A zero, NaN or infinite norm gives the identity instead of dividing by it.
    if (!(n > 0) || !std::isfinite(n))
        return {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    // Dividing by the squared norm makes any non-zero quaternion act as its unit form. For
    // example, q = (2, 0, 0, 0) has n = 4, so s = 0.5, all products are zero, and the result is
    // the identity.
    const double s = 2.0 / n;
    const double xx = q.X * q.X * s, yy = q.Y * q.Y * s, zz = q.Z * q.Z * s;
    const double xy = q.X * q.Y * s, xz = q.X * q.Z * s, yz = q.Y * q.Z * s;
    const double wx = q.W * q.X * s, wy = q.W * q.Y * s, wz = q.W * q.Z * s;
    return {{{1 - yy - zz, xy - wz, xz + wy},
             {xy + wz, 1 - xx - zz, yz - wx},
             {xz - wy, yz + wx, 1 - xx - yy}}};
}

Transform3D Transform3D::FromPose(const Vector3D& position, const Quaternion& orientation,
                                  double scale) {
    Transform3D t;
    t.linear = RotationMatrix(orientation);
    // Scaling every entry applies the uniform scale before the rotation; both orders give the same
    // matrix.
    for (auto& row : t.linear)
        for (double& v : row)
            v *= scale;
    t.offset = position;
    return t;
}

Vector3D Transform3D::ApplyLinear(const Vector3D& v) const {
    return {linear[0][0] * v.X + linear[0][1] * v.Y + linear[0][2] * v.Z,
            linear[1][0] * v.X + linear[1][1] * v.Y + linear[1][2] * v.Z,
            linear[2][0] * v.X + linear[2][1] * v.Y + linear[2][2] * v.Z};
}

Transform3D Transform3D::operator*(const Transform3D& inner) const {
    Transform3D out;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out.linear[r][c] = linear[r][0] * inner.linear[0][c] +
                               linear[r][1] * inner.linear[1][c] +
                               linear[r][2] * inner.linear[2][c];
    // The offset of the composite is where inner's origin lands under this map.
    out.offset = Apply(inner.offset);
    return out;
}

bool Transform3D::Invert(Transform3D& inverse) const {
    const auto& m = linear;
    // c00, c01 and c02 are the cofactors of the first row, so det is computed from row 0.
    const double c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    const double c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    const double c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    const double det = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
    if (det == 0 || !std::isfinite(det))
        return false;
    const double k = 1.0 / det;
    Transform3D out;
    // The adjugate, which is the transposed cofactor matrix, divided by det. Column 0 reuses the
    // first row's cofactors.
    out.linear = {{{c00 * k, (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * k,
                    (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * k},
                   {c01 * k, (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * k,
                    (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * k},
                   {c02 * k, (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * k,
                    (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * k}}};
    // From p = L q + b it follows that q = L⁻¹ p - L⁻¹ b, which is why the offset is the inverse
    // applied to the old offset, negated.
    out.offset = -out.ApplyLinear(offset);
    inverse = out;
    return true;
}

} // namespace platform

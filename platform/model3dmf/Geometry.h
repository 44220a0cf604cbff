#pragma once

#include <array>
#include <cmath>

namespace platform::model3dmf {

using Vec3 = std::array<double, 3>;

inline Vec3 operator-(const Vec3& a, const Vec3& b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
inline Vec3 operator+(const Vec3& a, const Vec3& b) {
    return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}
inline Vec3 operator*(const Vec3& a, double s) {
    return {a[0] * s, a[1] * s, a[2] * s};
}
inline double Dot(const Vec3& a, const Vec3& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
inline Vec3 Cross(const Vec3& a, const Vec3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline bool Finite(const Vec3& a) {
    return std::isfinite(a[0]) && std::isfinite(a[1]) && std::isfinite(a[2]);
}
// Unit vector, or false when the vector has no usable direction.
inline bool Normalize(Vec3& a) {
    const double length = std::sqrt(Dot(a, a));
    if (!(length > 1e-300) || !std::isfinite(length))
        return false;
    a = a * (1.0 / length);
    return Finite(a);
}

// A 4x4 transform for row vectors: p' = p * M, translation in the bottom row. Only the affine part
// is used; the last column is taken as (0 0 0 1).
struct Matrix {
    std::array<double, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    double& operator()(int row, int column) { return m[row * 4 + column]; }
    double operator()(int row, int column) const { return m[row * 4 + column]; }

    static Matrix Translation(const Vec3& t) {
        Matrix r;
        r(3, 0) = t[0];
        r(3, 1) = t[1];
        r(3, 2) = t[2];
        return r;
    }
    static Matrix Scaling(const Vec3& s) {
        Matrix r;
        r(0, 0) = s[0];
        r(1, 1) = s[1];
        r(2, 2) = s[2];
        return r;
    }
    // Right-handed rotation by the angle about a unit axis through the origin.
    static Matrix Rotation(const Vec3& axis, double radians) {
        const double c = std::cos(radians);
        const double s = std::sin(radians);
        const double t = 1 - c;
        const double x = axis[0], y = axis[1], z = axis[2];
        Matrix r;
        // Rows are the images of the basis vectors.
        r(0, 0) = t * x * x + c;
        r(0, 1) = t * x * y + s * z;
        r(0, 2) = t * x * z - s * y;
        r(1, 0) = t * x * y - s * z;
        r(1, 1) = t * y * y + c;
        r(1, 2) = t * y * z + s * x;
        r(2, 0) = t * x * z + s * y;
        r(2, 1) = t * y * z - s * x;
        r(2, 2) = t * z * z + c;
        return r;
    }

    Vec3 Apply(const Vec3& p) const {
        Vec3 r;
        for (int j = 0; j < 3; ++j)
            r[j] =
                p[0] * (*this)(0, j) + p[1] * (*this)(1, j) + p[2] * (*this)(2, j) + (*this)(3, j);
        return r;
    }
    double Determinant3() const {
        const Matrix& a = *this;
        return a(0, 0) * (a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1)) -
               a(0, 1) * (a(1, 0) * a(2, 2) - a(1, 2) * a(2, 0)) +
               a(0, 2) * (a(1, 0) * a(2, 1) - a(1, 1) * a(2, 0));
    }
    bool IsFinite() const {
        for (double v : m) {
            if (!std::isfinite(v))
                return false;
        }
        return true;
    }
};

// a * b: for row vectors, a applies first.
inline Matrix operator*(const Matrix& a, const Matrix& b) {
    Matrix r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += a(i, k) * b(k, j);
            r(i, j) = sum;
        }
    }
    return r;
}

// Maps normals for row vectors: n' = n * N with N the inverse transpose of the 3x3 part, here as
// its cofactor matrix divided by the determinant's sign only, since normals are normalized after.
struct NormalMap {
    std::array<double, 9> n{};

    explicit NormalMap(const Matrix& a) {
        const double sign = a.Determinant3() < 0 ? -1.0 : 1.0;
        // Cofactors of the 3x3 part: (A^-1)^T = cof(A) / det(A).
        n[0] = sign * (a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1));
        n[1] = sign * (a(1, 2) * a(2, 0) - a(1, 0) * a(2, 2));
        n[2] = sign * (a(1, 0) * a(2, 1) - a(1, 1) * a(2, 0));
        n[3] = sign * (a(0, 2) * a(2, 1) - a(0, 1) * a(2, 2));
        n[4] = sign * (a(0, 0) * a(2, 2) - a(0, 2) * a(2, 0));
        n[5] = sign * (a(0, 1) * a(2, 0) - a(0, 0) * a(2, 1));
        n[6] = sign * (a(0, 1) * a(1, 2) - a(0, 2) * a(1, 1));
        n[7] = sign * (a(0, 2) * a(1, 0) - a(0, 0) * a(1, 2));
        n[8] = sign * (a(0, 0) * a(1, 1) - a(0, 1) * a(1, 0));
    }
    Vec3 Apply(const Vec3& v) const {
        return {v[0] * n[0] + v[1] * n[3] + v[2] * n[6], v[0] * n[1] + v[1] * n[4] + v[2] * n[7],
                v[0] * n[2] + v[1] * n[5] + v[2] * n[8]};
    }
};

} // namespace platform::model3dmf

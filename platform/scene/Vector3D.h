#pragma once

namespace platform {

// A point or direction in scene units. The coordinates are plain fields: the game reads and
// writes them one at a time.
struct Vector3D {
    double X = 0;
    double Y = 0;
    double Z = 0;

    Vector3D() = default;
    Vector3D(double x, double y, double z) : X(x), Y(y), Z(z) {}

    double Length() const;
    // Scales to unit length; a zero vector stays zero.
    void Normalize();
    void Add(const Vector3D& other);
    double Dot(const Vector3D& other) const { return X * other.X + Y * other.Y + Z * other.Z; }
    Vector3D Cross(const Vector3D& other) const;

    Vector3D operator+(const Vector3D& o) const { return {X + o.X, Y + o.Y, Z + o.Z}; }
    Vector3D operator-(const Vector3D& o) const { return {X - o.X, Y - o.Y, Z - o.Z}; }
    Vector3D operator-() const { return {-X, -Y, -Z}; }
    Vector3D operator*(double s) const { return {X * s, Y * s, Z * s}; }
    Vector3D& operator+=(const Vector3D& o) {
        Add(o);
        return *this;
    }
    bool operator==(const Vector3D&) const = default;
};

inline Vector3D operator*(double s, const Vector3D& v) {
    return v * s;
}

} // namespace platform

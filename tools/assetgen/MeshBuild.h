#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The generator's model kit: small vector maths, triangle parts with a colour per face, and the
// model text writer.
namespace assetgen {

struct Vec3 {
    double x = 0, y = 0, z = 0;

    Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator*(double s) const { return {x * s, y * s, z * s}; }
    Vec3 operator-() const { return {-x, -y, -z}; }
    double operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
};

double Dot(const Vec3& a, const Vec3& b);
Vec3 Cross(const Vec3& a, const Vec3& b);
double Length(const Vec3& v);
Vec3 Normalized(const Vec3& v);
Vec3 Lerp(const Vec3& a, const Vec3& b, double t);

// Column-vector rotation (p' = M p); right-handed turns as in the model format.
struct Mat3 {
    std::array<double, 9> m{1, 0, 0, 0, 1, 0, 0, 0, 1};

    Vec3 operator*(const Vec3& v) const;
    Mat3 operator*(const Mat3& o) const;
    Mat3 Transposed() const;
    double Determinant() const;

    static Mat3 RotationX(double radians);
    static Mat3 RotationY(double radians);
    static Mat3 RotationZ(double radians);
    // The frame whose columns are the given axes.
    static Mat3 Columns(const Vec3& u, const Vec3& v, const Vec3& w);
};

struct Rgb {
    double r = 1, g = 1, b = 1;

    bool operator==(const Rgb&) const = default;
};

Rgb Mix(const Rgb& a, const Rgb& b, double t);
Rgb Scaled(const Rgb& c, double s);

// A face colour, and whether it glows: glowing faces keep their colour, the others are shaded
// by the model's key light when the text is written.
struct Paint {
    Rgb colour;
    bool glow = false;
};

inline Paint Matte(double r, double g, double b) {
    return {{r, g, b}, false};
}
inline Paint Glow(double r, double g, double b) {
    return {{r, g, b}, true};
}

struct Box {
    Vec3 min{1e300, 1e300, 1e300};
    Vec3 max{-1e300, -1e300, -1e300};

    void Add(const Vec3& p);
    void Add(const Box& b);
    bool Empty() const { return min.x > max.x; }
    Vec3 Size() const { return max - min; }
    Vec3 Centre() const { return (min + max) * 0.5; }
};

// One TriMesh of a model: shared points and triangles wound counter-clockwise seen from outside.
class MeshPart {
public:
    struct Face {
        std::array<int, 3> v;
        Paint paint;
    };

    MeshPart() = default;
    explicit MeshPart(std::string name) : mName(std::move(name)) {}

    const std::string& Name() const { return mName; }
    const std::vector<Vec3>& Points() const { return mPoints; }
    const std::vector<Face>& Faces() const { return mFaces; }
    int TriangleCount() const { return static_cast<int>(mFaces.size()); }

    int AddPoint(const Vec3& p);
    // Triangles of (nearly) no area are dropped: they only cost space.
    void AddTriangle(int a, int b, int c, const Paint& paint);
    void AddQuad(int a, int b, int c, int d, const Paint& paint);
    void Append(const MeshPart& other);

    // Moves and turns; a matrix that mirrors also reverses the winding, as MirroredX does, so
    // that faces keep pointing outward.
    MeshPart& Transform(const Mat3& rotation, const Vec3& offset = {});
    MeshPart& Translate(const Vec3& offset);
    MeshPart& Scale(const Vec3& factors); // positive factors only
    MeshPart MirroredX() const;
    // Paints every face from its centre and outward normal (index: the face's position).
    MeshPart&
    PaintEach(const std::function<Paint(const Vec3& centre, const Vec3& normal, int index)>& paint);
    // Moves every point (shared points move once, so closed parts stay closed).
    MeshPart& MapPoints(const std::function<Vec3(const Vec3&)>& move);

    Box Bounds() const;
    // Sum over the triangles of the tetrahedra they span with the origin: positive for closed
    // parts wound outward.
    double SignedVolume() const;
    Vec3 FaceNormal(const Face& face) const;

private:
    std::string mName;
    std::vector<Vec3> mPoints;
    std::vector<Face> mFaces;
};

// A whole model: its parts, written as one display group with one TriMesh per part.
class Model {
public:
    Model& Add(MeshPart part);
    Model& Add(const Model& other);

    const std::vector<MeshPart>& Parts() const { return mParts; }
    int TriangleCount() const;
    Box Bounds() const;

    Model& Transform(const Mat3& rotation, const Vec3& offset = {});
    Model& Scale(const Vec3& factors);
    // Moves the model so that its box is centred on the origin.
    Model& Recentre();
    // Scales uniformly so that the largest side of the box is `size`.
    Model& FitLargest(double size);

    // Direction toward the key light in model space: the model's usual pose decides it, so
    // that faces turned up and toward the viewer come out lighter.
    Model& SetKeyLight(const Vec3& towardLight);
    // The key light for a model shown turned by `pose` (model to view axes).
    Model& SetPose(const Mat3& pose);

    // The model as 3DMF text (the subset the game's reader loads); numbers are rounded to a
    // grid fine enough for the model's size, so the text is short and the same on every run.
    std::string ToText() const;

private:
    std::vector<MeshPart> mParts;
    Vec3 mLight{-0.3, 0.55, 0.78};
};

// The light the baked shading assumes, in view axes: above, left of and toward the viewer.
Vec3 ViewKeyLight();

// Deterministic random numbers, the same on every platform.
class MeshRandom {
public:
    explicit MeshRandom(std::uint64_t seed) : mState(seed) {}
    std::uint64_t Next();
    double Uniform(); // [0, 1)

private:
    std::uint64_t mState;
};

// Smooth value noise on the unit sphere's directions, in [-1, 1], seeded.
double SphereNoise(const Vec3& direction, std::uint64_t seed, int octaves = 3);

} // namespace assetgen

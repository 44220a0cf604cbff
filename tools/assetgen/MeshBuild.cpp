/*
 * Implements the model kit: vector and matrix helpers, MeshPart for building and moving triangle
 * parts with a paint per face, Model for grouping parts and writing them as 3DMF text, and seeded
 * random numbers and noise. Parts are built with AddPoint and AddTriangle, then moved and added to
 * a Model. Model::ToText rounds points to a grid chosen from the model's bounds, drops triangles
 * the rounding flattened, renumbers the points still in use and bakes shading from mLight into
 * each face colour. Because shading is baked at writing time, SetKeyLight or SetPose must come
 * before ToText. MeshRandom's splitmix64 stream feeds the lattice values behind SphereNoise.
 */
#include "tools/assetgen/MeshBuild.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <stdexcept>

namespace assetgen {

double Dot(const Vec3& a, const Vec3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vec3 Cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double Length(const Vec3& v) {
    return std::sqrt(Dot(v, v));
}

Vec3 Normalized(const Vec3& v) {
    const double len = Length(v);
    // A zero-length input gives the zero vector instead of dividing by zero.
    return len > 0 ? v * (1.0 / len) : Vec3{};
}

Vec3 Lerp(const Vec3& a, const Vec3& b, double t) {
    return a + (b - a) * t;
}

Vec3 Mat3::operator*(const Vec3& v) const {
    return {m[0] * v.x + m[1] * v.y + m[2] * v.z, m[3] * v.x + m[4] * v.y + m[5] * v.z,
            m[6] * v.x + m[7] * v.y + m[8] * v.z};
}

// Row-major storage: entry (i,j) is row i of this matrix times column j of o, so (A*B)*v equals
// A*(B*v).
Mat3 Mat3::operator*(const Mat3& o) const {
    Mat3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i * 3 + j] =
                m[i * 3] * o.m[j] + m[i * 3 + 1] * o.m[3 + j] + m[i * 3 + 2] * o.m[6 + j];
    return r;
}

// For a rotation the transpose is its inverse; SetPose uses this to carry the view light back into
// model axes.
Mat3 Mat3::Transposed() const {
    return {{m[0], m[3], m[6], m[1], m[4], m[7], m[2], m[5], m[8]}};
}

// A negative determinant means the matrix mirrors; Transform reads the sign to decide whether to
// reverse the winding.
double Mat3::Determinant() const {
    return m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
           m[2] * (m[3] * m[7] - m[4] * m[6]);
}

Mat3 Mat3::RotationX(double a) {
    const double c = std::cos(a), s = std::sin(a);
    return {{1, 0, 0, 0, c, -s, 0, s, c}};
}

Mat3 Mat3::RotationY(double a) {
    const double c = std::cos(a), s = std::sin(a);
    return {{c, 0, s, 0, 1, 0, -s, 0, c}};
}

Mat3 Mat3::RotationZ(double a) {
    const double c = std::cos(a), s = std::sin(a);
    return {{c, -s, 0, s, c, 0, 0, 0, 1}};
}

Mat3 Mat3::Columns(const Vec3& u, const Vec3& v, const Vec3& w) {
    return {{u.x, v.x, w.x, u.y, v.y, w.y, u.z, v.z, w.z}};
}

Rgb Mix(const Rgb& a, const Rgb& b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb Scaled(const Rgb& c, double s) {
    return {c.r * s, c.g * s, c.b * s};
}

// A fresh box has min at +1e300 and max at -1e300, so the first point sets both corners to itself.
void Box::Add(const Vec3& p) {
    min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
    max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
}

void Box::Add(const Box& b) {
    // An empty box's corners are the ±1e300 sentinels, and adding them would blow this box up.
    if (b.Empty())
        return;
    Add(b.min);
    Add(b.max);
}

int MeshPart::AddPoint(const Vec3& p) {
    mPoints.push_back(p);
    return static_cast<int>(mPoints.size()) - 1;
}

// |n| is twice the triangle's area, and the threshold grows with the square of the longer edge, so
// the test does not depend on units. Example: unit legs at a right angle give |n| = 1 against
// 1e-9. If two corners coincide, the 1e-12 floor keeps the threshold positive while |n| is 0, so
// the triangle is dropped.
void MeshPart::AddTriangle(int a, int b, int c, const Paint& paint) {
    const Vec3 n = Cross(mPoints[b] - mPoints[a], mPoints[c] - mPoints[a]);
    const double scale =
        std::max({Length(mPoints[b] - mPoints[a]), Length(mPoints[c] - mPoints[a]), 1e-12});
    if (Length(n) < 1e-9 * scale * scale)
        return;
    mFaces.push_back({{a, b, c}, paint});
}

void MeshPart::AddQuad(int a, int b, int c, int d, const Paint& paint) {
    // The quad is split along the a–c diagonal; each half is tested on its own, so a quad with one
    // flat half still keeps the other.
    AddTriangle(a, b, c, paint);
    AddTriangle(a, c, d, paint);
}

void MeshPart::Append(const MeshPart& other) {
    // The other part's indices are shifted past this part's points. Example: with 8 points here,
    // its face (0,1,2) becomes (8,9,10).
    const int base = static_cast<int>(mPoints.size());
    mPoints.insert(mPoints.end(), other.mPoints.begin(), other.mPoints.end());
    for (Face f : other.mFaces) {
        for (int& i : f.v)
            i += base;
        mFaces.push_back(f);
    }
}

MeshPart& MeshPart::Transform(const Mat3& rotation, const Vec3& offset) {
    for (Vec3& p : mPoints)
        p = rotation * p + offset;
    // A mirroring matrix would turn faces inside out; swapping two corners restores outward
    // winding.
    if (rotation.Determinant() < 0)
        for (Face& f : mFaces)
            std::swap(f.v[1], f.v[2]);
    return *this;
}

MeshPart& MeshPart::Translate(const Vec3& offset) {
    // Mat3{} is the identity through its default member initialiser.
    return Transform(Mat3{}, offset);
}

MeshPart& MeshPart::Scale(const Vec3& s) {
    // A zero factor would flatten the part, and a negative one would mirror it without the winding
    // swap that Transform and MirroredX make.
    if (s.x <= 0 || s.y <= 0 || s.z <= 0)
        throw std::logic_error("MeshPart::Scale takes positive factors only");
    for (Vec3& p : mPoints)
        p = {p.x * s.x, p.y * s.y, p.z * s.z};
    return *this;
}

MeshPart MeshPart::MirroredX() const {
    MeshPart m(*this);
    for (Vec3& p : m.mPoints)
        p.x = -p.x;
    // Negating x mirrors the part, so the winding is reversed as well to keep faces pointing
    // outward.
    for (Face& f : m.mFaces)
        std::swap(f.v[1], f.v[2]);
    return m;
}

MeshPart& MeshPart::PaintEach(
    const std::function<Paint(const Vec3& centre, const Vec3& normal, int index)>& paint) {
    for (std::size_t i = 0; i < mFaces.size(); ++i) {
        Face& f = mFaces[i];
        const Vec3 centre = (mPoints[f.v[0]] + mPoints[f.v[1]] + mPoints[f.v[2]]) * (1.0 / 3.0);
        f.paint = paint(centre, FaceNormal(f), static_cast<int>(i));
    }
    return *this;
}

MeshPart& MeshPart::MapPoints(const std::function<Vec3(const Vec3&)>& move) {
    for (Vec3& p : mPoints)
        p = move(p);
    return *this;
}

// Only points used by faces count, so points added but never used do not widen the box; a part
// with no faces gives an empty box.
Box MeshPart::Bounds() const {
    Box b;
    for (const Face& f : mFaces)
        for (int i : f.v)
            b.Add(mPoints[i]);
    return b;
}

double MeshPart::SignedVolume() const {
    double v = 0;
    for (const Face& f : mFaces)
        v += Dot(mPoints[f.v[0]], Cross(mPoints[f.v[1]], mPoints[f.v[2]]));
    return v / 6.0;
}

Vec3 MeshPart::FaceNormal(const Face& f) const {
    return Normalized(Cross(mPoints[f.v[1]] - mPoints[f.v[0]], mPoints[f.v[2]] - mPoints[f.v[0]]));
}

Model& Model::Add(MeshPart part) {
    // Empty parts are left out, so Bounds and ToText do not see them.
    if (part.TriangleCount() > 0)
        mParts.push_back(std::move(part));
    return *this;
}

Model& Model::Add(const Model& other) {
    for (const MeshPart& p : other.mParts)
        mParts.push_back(p);
    return *this;
}

int Model::TriangleCount() const {
    int n = 0;
    for (const MeshPart& p : mParts)
        n += p.TriangleCount();
    return n;
}

Box Model::Bounds() const {
    Box b;
    for (const MeshPart& p : mParts)
        b.Add(p.Bounds());
    return b;
}

Model& Model::Transform(const Mat3& rotation, const Vec3& offset) {
    for (MeshPart& p : mParts)
        p.Transform(rotation, offset);
    return *this;
}

Model& Model::Scale(const Vec3& factors) {
    for (MeshPart& p : mParts)
        p.Scale(factors);
    return *this;
}

Model& Model::Recentre() {
    // Example: a box from (0,0,0) to (4,2,2) moves by (-2,-1,-1).
    return Transform(Mat3{}, -Bounds().Centre());
}

Model& Model::FitLargest(double size) {
    const Vec3 s = Bounds().Size();
    // Example: a box of 200 × 50 × 20 fitted to 100 gives k = 0.5 on every axis.
    const double k = size / std::max({s.x, s.y, s.z});
    return Scale({k, k, k});
}

Model& Model::SetKeyLight(const Vec3& towardLight) {
    mLight = Normalized(towardLight);
    return *this;
}

Model& Model::SetPose(const Mat3& pose) {
    // The pose maps model axes to view axes, so its transpose maps the fixed view light back into
    // model axes.
    return SetKeyLight(pose.Transposed() * ViewKeyLight());
}

Vec3 ViewKeyLight() {
    return Normalized({-0.3, 0.55, 0.78});
}

namespace {

// Digits after the point for a model of this size: about five significant digits.
int DecimalsFor(double extent) {
    // Example: an extent of 470 gives magnitude 2 and therefore 2 decimals; 0.05 gives magnitude
    // -2 and therefore 6. A zero extent gets 4 decimals.
    const int magnitude = extent > 0 ? static_cast<int>(std::floor(std::log10(extent))) : 0;
    return std::clamp(4 - magnitude, 0, 6);
}

double Quantise(double v, int decimals) {
    const double scale = std::pow(10.0, decimals);
    const double q = std::round(v * scale) / scale;
    // -0.0 compares equal to 0, so it is replaced by +0.0.
    return q == 0 ? 0.0 : q; // no "-0"
}

void AppendNumber(std::string& out, double v) {
    char buf[64];
    // Fixed format with no precision prints the shortest digits that read back to the same double,
    // so quantised values stay short.
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    out.append(buf, res.ptr);
}

void AppendTriple(std::string& out, const std::string& indent, double a, double b, double c) {
    out += indent;
    AppendNumber(out, a);
    out += ' ';
    AppendNumber(out, b);
    out += ' ';
    AppendNumber(out, c);
    out += '\n';
}

Rgb Shade(const Paint& paint, const Vec3& normal, const Vec3& light) {
    if (paint.glow)
        return paint.colour;
    // Faces toward the key light come out up to full colour, faces away keep enough to read;
    // the game's own lighting adds its share on top.
    const double k = 0.68 + 0.4 * std::max(0.0, Dot(normal, light));
    return Scaled(paint.colour, k);
}

Rgb ClampedColour(const Rgb& c) {
    // Rounding to 3 decimals lets colours that differ only by tiny float error compare equal in
    // the one-colour test.
    auto q = [](double v) { return Quantise(std::clamp(v, 0.0, 1.0), 3); };
    return {q(c.r), q(c.g), q(c.b)};
}

} // namespace

std::string Model::ToText() const {
    const Vec3 size = Bounds().Size();
    const int decimals = DecimalsFor(std::max({size.x, size.y, size.z}));

    std::string out = "3DMetafile ( 1 6 Stream toc> )\n";
    out += "BeginGroup ( DisplayGroup ( ) )\n";
    for (const MeshPart& part : mParts) {
        // Round the points first, then drop what rounding flattened and the points left unused.
        std::vector<Vec3> rounded;
        rounded.reserve(part.Points().size());
        for (const Vec3& p : part.Points())
            rounded.push_back(
                {Quantise(p.x, decimals), Quantise(p.y, decimals), Quantise(p.z, decimals)});
        std::vector<std::array<int, 3>> triangles;
        std::vector<Rgb> colours;
        // Maps each original point index to its new index, so only points of kept triangles are
        // written, in the order they are first used.
        std::map<int, int> used;
        std::vector<Vec3> points;
        for (const MeshPart::Face& f : part.Faces()) {
            const Vec3 n =
                Cross(rounded[f.v[1]] - rounded[f.v[0]], rounded[f.v[2]] - rounded[f.v[0]]);
            // Rounding can collapse a triangle onto a line or a point; these are dropped with an
            // exact zero test.
            if (Length(n) <= 0)
                continue;
            std::array<int, 3> t{};
            for (int k = 0; k < 3; ++k) {
                auto [it, fresh] = used.emplace(f.v[k], static_cast<int>(points.size()));
                if (fresh)
                    points.push_back(rounded[f.v[k]]);
                t[k] = it->second;
            }
            triangles.push_back(t);
            colours.push_back(ClampedColour(Shade(f.paint, Normalized(n), mLight)));
        }
        // A part whose triangles all collapsed writes nothing, not even its name.
        if (triangles.empty())
            continue;
        Box box;
        for (const Vec3& p : points)
            box.Add(p);
        // One shared colour is written as a single DiffuseColor; otherwise an AttributeArray holds
        // one colour per triangle.
        const bool oneColour = std::all_of(colours.begin(), colours.end(),
                                           [&](const Rgb& c) { return c == colours[0]; });

        if (!part.Name().empty())
            out += "# " + part.Name() + "\n";
        out += "Container (\n  TriMesh (\n    ";
        // The second number is 1 when a per-triangle attribute array follows and 0 when it does
        // not.
        out += std::to_string(triangles.size()) + (oneColour ? " 0 0 0 " : " 1 0 0 ") +
               std::to_string(points.size()) + " 0\n";
        for (const auto& t : triangles)
            out += "    " + std::to_string(t[0]) + ' ' + std::to_string(t[1]) + ' ' +
                   std::to_string(t[2]) + '\n';
        for (const Vec3& p : points)
            AppendTriple(out, "    ", p.x, p.y, p.z);
        out += "    ";
        // The box is taken from the rounded, kept points only, written min then max.
        for (double v : {box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z}) {
            AppendNumber(out, v);
            out += ' ';
        }
        out += "False\n  )\n";
        if (oneColour) {
            out += "  Container ( AttributeSet ( ) DiffuseColor ( ";
            AppendNumber(out, colours[0].r);
            out += ' ';
            AppendNumber(out, colours[0].g);
            out += ' ';
            AppendNumber(out, colours[0].b);
            out += " ) )\n";
        } else {
            out += "  AttributeArray (\n    5 0 0 0 0\n";
            for (const Rgb& c : colours)
                AppendTriple(out, "    ", c.r, c.g, c.b);
            out += "  )\n";
        }
        out += ")\n";
    }
    out += "EndGroup ( )\n";
    return out;
}

std::uint64_t MeshRandom::Next() {
    // splitmix64: small, fast and the same everywhere.
    std::uint64_t z = (mState += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double MeshRandom::Uniform() {
    // The top 53 bits times 2^-53 give an exactly representable double in [0, 1).
    return static_cast<double>(Next() >> 11) * 0x1.0p-53;
}

namespace {

double LatticeValue(std::int64_t x, std::int64_t y, std::int64_t z, std::uint64_t seed) {
    // Each lattice corner hashes to its own seed, so the same corner and seed always give the same
    // value in [-1, 1).
    std::uint64_t h = seed;
    h ^= static_cast<std::uint64_t>(x) * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<std::uint64_t>(y) * 0xC2B2AE3D27D4EB4Full;
    h ^= static_cast<std::uint64_t>(z) * 0x165667B19E3779F9ull;
    MeshRandom r(h);
    return r.Uniform() * 2.0 - 1.0;
}

double Smooth(double t) {
    // Smoothstep has zero slope at 0 and 1, so the noise has no creases at cell borders.
    return t * t * (3 - 2 * t);
}

double ValueNoise(const Vec3& p, std::uint64_t seed) {
    const double fx = std::floor(p.x), fy = std::floor(p.y), fz = std::floor(p.z);
    const auto ix = static_cast<std::int64_t>(fx), iy = static_cast<std::int64_t>(fy),
               iz = static_cast<std::int64_t>(fz);
    const double tx = Smooth(p.x - fx), ty = Smooth(p.y - fy), tz = Smooth(p.z - fz);
    double c[2][2][2];
    // The eight corners of the cell around p are blended trilinearly with the smoothed fractions.
    for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b)
            for (int d = 0; d < 2; ++d)
                c[a][b][d] = LatticeValue(ix + a, iy + b, iz + d, seed);
    auto lerp = [](double u, double v, double t) { return u + (v - u) * t; };
    const double x00 = lerp(c[0][0][0], c[1][0][0], tx), x10 = lerp(c[0][1][0], c[1][1][0], tx);
    const double x01 = lerp(c[0][0][1], c[1][0][1], tx), x11 = lerp(c[0][1][1], c[1][1][1], tx);
    return lerp(lerp(x00, x10, ty), lerp(x01, x11, ty), tz);
}

} // namespace

double SphereNoise(const Vec3& direction, std::uint64_t seed, int octaves) {
    double sum = 0, amplitude = 1, total = 0, frequency = 1.6;
    for (int o = 0; o < octaves; ++o) {
        // Each octave gets its own lattice through the 977·o seed offset. Example with 3 octaves:
        // amplitudes 1, 0.5 and 0.25 at frequencies 1.6, 3.36 and 7.056; dividing by the total of
        // 1.75 keeps the result within [-1, 1].
        sum += amplitude * ValueNoise(Normalized(direction) * frequency, seed + 977 * o);
        total += amplitude;
        amplitude *= 0.5;
        frequency *= 2.1;
    }
    return sum / total;
}

} // namespace assetgen

/*
 * Finds the object under a pixel by turning the pixel into a ray and testing it against every
 * shown shape. For each item, the ray is carried into the object's own space through the inverse
 * world transform. The sign of the world determinant tells whether the transform mirrors, which
 * swaps front and back faces. Sprites are tested against their quad at z = 0. Meshes are first
 * rejected by their bounding box, then tested triangle by triangle. The far limit shrinks to the
 * nearest hit found so far, so later items must be closer to win.
 */
#include "platform/scene/Picking.h"

#include "platform/scene/Group3D.h"
#include "platform/scene/SceneWalk.h"
#include "platform/scene/ViewProjection.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform {
namespace {

// Where the ray o + t d meets the box, as a t interval; false when it misses.
bool RayHitsBox(const Vector3D& o, const Vector3D& d, const std::array<double, 3>& lo,
                const std::array<double, 3>& hi, double tMin, double tMax) {
    const double origin[3] = {o.X, o.Y, o.Z};
    const double dir[3] = {d.X, d.Y, d.Z};
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to this slab can only hit if its origin already lies between the slab's
        // faces.
        if (std::abs(dir[i]) < 1e-300) {
            if (origin[i] < lo[i] || origin[i] > hi[i])
                return false;
            continue;
        }
        // Slab method: for origin z = -5, direction z = 1 and box z in [-1, 1], this gives t0 = 4
        // and t1 = 6. The interval is then narrowed by the other axes.
        double t0 = (lo[i] - origin[i]) / dir[i];
        double t1 = (hi[i] - origin[i]) / dir[i];
        // A negative direction component reverses the entry and exit order.
        if (t0 > t1)
            std::swap(t0, t1);
        tMin = std::max(tMin, t0);
        tMax = std::min(tMax, t1);
        if (tMin > tMax)
            return false;
    }
    return true;
}

// Moller-Trumbore; front faces wind counter-clockwise. The hit's t, or infinity.
double RayTriangle(const Vector3D& o, const Vector3D& d, const Vector3D& a, const Vector3D& b,
                   const Vector3D& c, bool hitBack, bool mirrored) {
    const Vector3D e1 = b - a, e2 = c - a;
    const Vector3D p = d.Cross(e2);
    const double det = e1.Dot(p);
    // det > 0: the ray meets the front (counter-clockwise) side.
    const bool front = (det > 0) != mirrored;
    // A zero det means the ray is parallel to the triangle's plane.
    if (det == 0 || (!front && !hitBack))
        return std::numeric_limits<double>::infinity();
    const double inv = 1.0 / det;
    const Vector3D s = o - a;
    const double u = s.Dot(p) * inv;
    // u and v are barycentric coordinates. The hit lies inside only when u >= 0, v >= 0 and u + v
    // <= 1.
    if (u < 0 || u > 1)
        return std::numeric_limits<double>::infinity();
    const Vector3D q = s.Cross(e1);
    const double v = d.Dot(q) * inv;
    if (v < 0 || u + v > 1)
        return std::numeric_limits<double>::infinity();
    // This t may be negative or beyond the limits; HitShape filters it against tMin and tMax.
    return e2.Dot(q) * inv;
}

double HitShape(const Shape3D& shape, const Vector3D& o, const Vector3D& d, bool hitBack,
                bool mirrored, double tMin, double tMax) {
    constexpr double none = std::numeric_limits<double>::infinity();
    if (shape.IsSprite()) {
        if (d.Z == 0)
            return none;
        // A quad facing +Z is hit from its front by a ray heading toward -Z, unless the transform
        // mirrors it.
        const bool front = (d.Z < 0) != mirrored;
        if (!front && !hitBack)
            return none;
        // t is where the ray crosses the quad's plane z = 0.
        const double t = -o.Z / d.Z;
        const Vector3D p = o + d * t;
        if (std::abs(p.X) > shape.SpriteWidth() / 2 || std::abs(p.Y) > shape.SpriteHeight() / 2)
            return none;
        return t;
    }
    const Mesh& mesh = *shape.MeshData();
    // The cheap box test skips every triangle of a mesh the ray cannot reach within the current
    // interval.
    if (!RayHitsBox(o, d, mesh.boxMin, mesh.boxMax, tMin, tMax))
        return none;
    double best = none;
    const auto& v = mesh.vertices;
    // Vertices are read as consecutive triples, one triangle each; leftover vertices after the
    // last full triple are ignored.
    for (std::size_t i = 0; i + 2 < v.size(); i += 3) {
        const auto at = [&](std::size_t k) {
            return Vector3D(v[k].position[0], v[k].position[1], v[k].position[2]);
        };
        const double t = RayTriangle(o, d, at(i), at(i + 1), at(i + 2), hitBack, mirrored);
        if (t >= tMin && t <= tMax && t < best)
            best = t;
    }
    return best;
}

} // namespace

Ref<Object3D> PickObject(const Group3D& root, const ViewProjection& projection, double x,
                         double y) {
    Vector3D origin, direction;
    projection.PixelRay(x, y, origin, direction);
    double nearest = std::numeric_limits<double>::infinity();
    Ref<Object3D> found;
    ForEachShown(root, [&](const ShownItem& item) {
        Transform3D toLocal;
        if (!item.world.Invert(toLocal))
            return; // scale 0 shows nothing
        // The ray keeps its parameter, the depth, in the object's own space.
        const Vector3D o = toLocal.Apply(origin);
        const Vector3D d = toLocal.ApplyLinear(direction);
        const auto& m = item.world.linear;
        // A negative determinant means the world transform mirrors, as with a negative scale,
        // which reverses the winding of every triangle.
        const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
        // Passing the current nearest hit as the far limit lets farther items be rejected early at
        // the box test.
        const double t = HitShape(*item.shape, o, d, item.backFaces, det < 0, projection.nearPlane,
                                  std::min(nearest, projection.farPlane));
        if (t < nearest) {
            nearest = t;
            found = *item.object;
        }
    });
    return found;
}

} // namespace platform

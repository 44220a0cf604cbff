#pragma once

#include "tools/assetgen/MeshBuild.h"

#include <functional>
#include <string>
#include <vector>

// Shape builders for the models: lofts, lathes, extrusions with bevels, spheres, tubes. Every
// builder returns a closed part wound outward.
namespace assetgen {

struct Vec2 {
    double x = 0, y = 0;
};
using Contour = std::vector<Vec2>;

// A cross-section of a loft. Rings run along the loft's direction d, each counter-clockwise
// about d (right-handed); a ring of one point is a tip.
using Ring = std::vector<Vec3>;

// Paint of the band between ring `segment` and the next, side `side` (from point side to
// side + 1 of the ring).
using BandPaint = std::function<Paint(int segment, int side)>;

BandPaint Uniform(const Paint& paint);

struct LoftCaps {
    Paint start;
    Paint end;
};

// Joins consecutive rings with quads (or fans at tips) and closes open ends with flat caps
// fanned from the ring's centroid.
MeshPart Loft(const std::string& name, const std::vector<Ring>& rings, const BandPaint& paint,
              const LoftCaps& caps);
// The same as a closed loop: the last ring joins the first, no caps.
MeshPart LoftLoop(const std::string& name, const std::vector<Ring>& rings, const BandPaint& paint);

// n points centre + u cos t + v sin t, t = phase + 2 pi k / n: counter-clockwise about u x v.
Ring EllipseRing(const Vec3& centre, const Vec3& u, const Vec3& v, int n, double phase = 0);
// A rounded-square section: |cos|^(2/e) shaping, e = 2 gives the ellipse, larger is boxier.
Ring SuperRing(const Vec3& centre, const Vec3& u, const Vec3& v, int n, double exponent,
               double phase = 0);

// Turns a profile of (radius, height) points, bottom to top, about +Y; radius 0 makes a tip.
struct ProfilePoint {
    double radius;
    double height;
};
MeshPart Lathe(const std::string& name, const std::vector<ProfilePoint>& profile, int sides,
               const BandPaint& paint, const LoftCaps& caps, double phase = 0);

// A thin blade (wing, fin) from a root chord to a tip chord, each given by its leading and
// trailing edge points: diamond sections whose ridge, 40% back from the leading edge, stands
// `across` out to either side, scaled by `tipThin` at the tip. Sides for the paint: 0 and 3 the
// front faces on the +across and -across sides, 1 and 2 the rear faces.
MeshPart Blade(const std::string& name, const Vec3& rootLe, const Vec3& rootTe, const Vec3& tipLe,
               const Vec3& tipTe, const Vec3& across, double tipThin, const BandPaint& paint,
               const LoftCaps& caps);

// A right-handed frame whose +Y column is `direction`.
Mat3 FrameFromY(const Vec3& direction);

// Triangulates a polygon with holes: outer contour first (counter-clockwise), then the holes
// (clockwise); returns index triples into the concatenated contour points, counter-clockwise.
std::vector<std::array<int, 3>> Triangulate(const std::vector<Contour>& contours);

double SignedArea(const Contour& c);
// Puts the outer contour counter-clockwise and the holes clockwise.
std::vector<Contour> Oriented(std::vector<Contour> contours);
// Moves every edge `distance` to its left (into the material for oriented contours).
Contour Inset(const Contour& c, double distance);
// Drops repeated points and points on a straight line between their neighbours.
Contour Cleaned(const Contour& c, double tolerance);

struct ExtrudePaint {
    Paint front;
    Paint back;
    Paint side;
    Paint bevel;
};

// The outline in the XY plane extruded from z0 to z1 (front face at z1), with chamfers of the
// given size on the front and back edges.
MeshPart Extrude(const std::string& name, const std::vector<Contour>& contours, double z0,
                 double z1, const ExtrudePaint& paint, double frontBevel = 0, double backBevel = 0);

// A closed convex face loop: fanned, and turned so that it faces away from `inside`.
void AddConvexFace(MeshPart& part, const std::vector<int>& loop, const Paint& paint,
                   const Vec3& inside);

MeshPart BoxPart(const std::string& name, const Vec3& min, const Vec3& max, const Paint& paint);
// A box with chamfered edges and corners; `facePaint` gets the outward axis of the face (a
// unit axis for the six faces, a diagonal for bevels).
MeshPart BevelBox(const std::string& name, const Vec3& half, double bevel,
                  const std::function<Paint(const Vec3& normal, bool bevel)>& paint);

// Unit spheres from a subdivided octahedron (8, 32, 128 faces) or icosahedron (20, 80, 320).
MeshPart OctaSphere(const std::string& name, int subdivisions, const Paint& paint);
MeshPart IcoSphere(const std::string& name, int subdivisions, const Paint& paint);

// A tube of `sides` sides along a closed path, its cross-section turned so that one side
// faces away from the path's centroid.
MeshPart TubeLoop(const std::string& name, const std::vector<Vec3>& path, double radius, int sides,
                  const BandPaint& paint);

// A cone or pyramid from a base centre along `direction`.
MeshPart Spike(const std::string& name, const Vec3& base, const Vec3& direction, double radius,
               double length, int sides, const Paint& side, const Paint& tip, double phase = 0);

} // namespace assetgen

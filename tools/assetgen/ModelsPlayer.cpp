/*
 * Builds the player's fighter, its shield shell, exhaust puffs, four shot models and a star as
 * meshes made from lofted rings, lathed profiles, blades and hand-placed triangles. BuildFighter
 * adds the hull, canopy and nozzle once and the wing, cannon, intake and both fins twice, once
 * mirrored across X. BuildFighterShield wraps that same fighter in stacked glowing rib loops sized
 * from its bounds. Every paint lambda picks a face colour from a segment and side index, so which
 * band glows depends on the order in which each builder lays out its rings and points. Shots are
 * lathed about +Y and then turned onto +Z by ShotAlongZ.
 */
#include "tools/assetgen/MeshShapes.h"
#include "tools/assetgen/Models.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>

// The player's fighter (nose +Y, top +Z), its two shield looks, its exhaust puffs, the four shot
// models and the star.
namespace assetgen {

namespace {

constexpr double kPi = std::numbers::pi;

const Paint kHullWhite = Matte(0.9, 0.94, 1.0);
const Paint kHullPale = Matte(0.7, 0.78, 0.9);
const Paint kHullUnder = Matte(0.36, 0.44, 0.58);
const Paint kPanelDark = Matte(0.16, 0.22, 0.34);
const Paint kCyan = Matte(0.1, 0.85, 1.0);
const Paint kCyanGlow = Glow(0.35, 0.95, 1.0);
const Paint kGlass = Matte(0.05, 0.16, 0.3);
const Paint kGlassGlint = Glow(0.55, 0.92, 1.0);
const Paint kGunmetal = Matte(0.28, 0.34, 0.45);
const Paint kEngineGlow = Glow(0.8, 0.97, 1.0);
const Paint kIntake = Matte(0.03, 0.05, 0.09);

// A hull section about the Y axis: rounded, flatter below than above.
Ring HullRing(double y, double halfWidth, double top, double bottom) {
    Ring ring;
    const int n = 12;
    // Twelve points: k = 0 is the top centre (c = 1), k = 3 the right side, k = 6 the keel. Sides
    // 0 and 11 therefore meet on the spine.
    for (int k = 0; k < n; ++k) {
        const double t = 2 * kPi * k / n;
        const double s = std::sin(t), c = std::cos(t);
        // Raising |v| to 0.8 keeps the sign but pulls values toward ±1, which squares the outline;
        // for example 0.5 becomes about 0.57.
        auto shape = [](double v) { return (v < 0 ? -1 : 1) * std::pow(std::abs(v), 0.8); };
        // The upper half scales by `top` and the lower by `bottom`. Every station has a smaller
        // bottom than top, so the hull is flatter below.
        ring.push_back({halfWidth * shape(s), y, c >= 0 ? top * shape(c) : bottom * shape(c)});
    }
    return ring;
}

MeshPart FighterHull() {
    // Each row is {y, half width, top height, bottom height}, listed from nose to tail.
    const double stations[][4] = {{262, 16, 12, 10},  {215, 30, 24, 18},  {150, 42, 36, 24},
                                  {70, 52, 46, 28},   {-20, 60, 50, 30},  {-120, 64, 48, 30},
                                  {-200, 58, 42, 30}, {-250, 46, 34, 26}, {-268, 40, 30, 22}};
    // Rings run tail to nose (+Y); segment 8 is the nose cone.
    std::vector<Ring> rings;
    // Walking the rows backwards puts the tail ring first. The single-point ring at y = 300 then
    // closes the nose to an apex.
    for (int i = static_cast<int>(std::size(stations)) - 1; i >= 0; --i)
        rings.push_back(HullRing(stations[i][0], stations[i][1], stations[i][2], stations[i][3]));
    rings.push_back({Vec3{0, 300, -4}});
    // Sides 0 and 11 run along the spine, 5 and 6 along the keel.
    auto paint = [](int fromTail, int side) {
        // The paint callback receives segments counted from the tail, so they are flipped here to
        // make segment 0 the nose cone.
        const int segment = 8 - fromTail; // counted from the nose
        const bool spine = side == 0 || side == 11;
        // A cyan stripe runs along the spine over the middle segments, and its nose-most segment
        // glows.
        if (spine && segment >= 2 && segment <= 7)
            return segment == 2 ? kCyanGlow : kCyan;
        if (side >= 4 && side <= 7)
            return kHullUnder;
        if (side == 3 || side == 8)
            return segment >= 6 ? kPanelDark : kHullPale;
        return segment == 0 ? kHullPale : kHullWhite;
    };
    return Loft("hull", rings, paint, {kPanelDark, kPanelDark});
}

MeshPart FighterCanopy() {
    // Each row is {y, half width, height, z of centre}. The point rings at y = 25 and y = 225
    // close the canopy at its rear and front.
    const double stations[][4] = {
        {190, 14, 12, 24}, {140, 20, 16, 30}, {90, 20, 15, 34}, {50, 15, 10, 38}};
    std::vector<Ring> rings = {{Vec3{0, 25, 40}}};
    for (int i = static_cast<int>(std::size(stations)) - 1; i >= 0; --i) {
        const auto& s = stations[i];
        rings.push_back(EllipseRing({0, s[0], s[3]}, {0, 0, s[2]}, {s[1], 0, 0}, 8));
    }
    rings.push_back({Vec3{0, 225, 17}});
    auto paint = [](int segment, int side) {
        // Sides 0 and 7 are the two faces that meet at each ellipse ring's first point. Segments 1
        // and 2 on those faces carry the glint.
        const bool top = side == 0 || side == 7;
        return top && (segment == 1 || segment == 2) ? kGlassGlint : kGlass;
    };
    return Loft("canopy", rings, paint, {kGlass, kGlass});
}

MeshPart FighterWing() {
    // Root to tip along +X: leading edge, trailing edge, thickness, height of the chord.
    const double stations[][5] = {{36, 150, -236, 22, -6},
                                  {100, 20, -240, 18, -6},
                                  {190, -95, -246, 13, -5},
                                  {250, -160, -250, 9, -4}};
    std::vector<Ring> rings;
    for (const auto& s : stations) {
        const Vec3 le{s[0], s[1], s[4]}, te{s[0], s[2], s[4]};
        const Vec3 mid = Lerp(le, te, 0.4);
        // Ring order is leading edge, upper, trailing edge, lower. Side 0 is therefore the upper
        // forward face, side 1 the upper aft face, and sides 2 and 3 the underside.
        rings.push_back({le, mid + Vec3{0, 0, s[3]}, te, mid - Vec3{0, 0, s[3] * 0.6}});
    }
    auto paint = [](int segment, int side) {
        if (side >= 2)
            return kHullUnder;
        if (segment == 1 && side == 0)
            return kCyan;
        if (segment == 2 && side == 0)
            return kCyanGlow;
        return side == 0 ? kHullWhite : kHullPale;
    };
    return Loft("wing", rings, paint, {kHullPale, kHullPale});
}

MeshPart FighterCannon() {
    const double x = 266, z = -4;
    // The cannon is a barrel along Y at x = 266, given as {y, radius} rows. It tapers from 13 to 7
    // over its last 60 units.
    const double stations[][2] = {{-262, 13}, {-250, 13}, {-60, 13}, {-30, 9}, {0, 7}};
    std::vector<Ring> rings;
    for (const auto& s : stations)
        rings.push_back(EllipseRing({x, s[0], z}, {0, 0, s[1]}, {s[1], 0, 0}, 8, kPi / 8));
    auto paint = [](int segment, int side) {
        if (segment == 3)
            return kCyanGlow;
        if (segment == 1 && (side == 0 || side == 7))
            return kHullWhite;
        return kGunmetal;
    };
    return Loft("cannon", rings, paint, {kPanelDark, kEngineGlow});
}

MeshPart FighterIntake() {
    const double x = 58, z = -8;
    // The rows are {y, half size}. SuperRing with exponent 3 gives a squarer section than an
    // ellipse.
    const double stations[][2] = {{90, 15}, {60, 16}, {-100, 16}, {-150, 10}};
    std::vector<Ring> rings;
    for (const auto& s : stations)
        rings.push_back(SuperRing({x, s[0], z}, {0, 0, s[1]}, {s[1], 0, 0}, 8, 3.0, kPi / 8));
    // Rings run rear to front (+Y): the dark mouth is the end cap.
    std::reverse(rings.begin(), rings.end());
    // Sides 3 to 5 face down and take the underside colour.
    auto paint = [](int, int side) { return side >= 3 && side <= 5 ? kHullUnder : kHullPale; };
    MeshPart part = Loft("intake", rings, paint, {kHullPale, kIntake});
    return part;
}

MeshPart FighterFin(bool ventral) {
    // Twin canted fins above, cyan-edged; a smaller dark pair below.
    auto paint = [ventral](int, int side) {
        if (ventral)
            return kHullUnder;
        return side == 0 ? kCyan : (side == 3 ? kCyanGlow : kHullWhite);
    };
    // Only the ventral keel differs in shape and colours. Its paint callback ignores the side
    // index entirely.
    if (ventral)
        return Blade("keel", {22, -170, -22}, {22, -250, -22}, {40, -228, -68}, {40, -262, -68},
                     {5, 0, 0}, 0.6, paint, {kHullPale, kHullUnder});
    return Blade("fin", {30, -140, 38}, {30, -245, 38}, {58, -212, 80}, {58, -262, 80}, {7, 0, 0},
                 0.6, paint, {kHullPale, kCyanGlow});
}

MeshPart FighterNozzle() {
    auto paint = [](int segment, int) {
        return segment == 0 ? Matte(0.6, 0.66, 0.75) : (segment == 1 ? kCyan : kGunmetal);
    };
    // The profile pairs are {radius from the axis, y}, so the nozzle flares from 22 to 32 over y
    // −262 to −300. Its three bands are read from the rear: a light rim, a cyan ring, then
    // gunmetal.
    return Lathe("nozzle", {{26, -300}, {32, -296}, {28, -272}, {22, -262}}, 12, paint,
                 {kEngineGlow, kPanelDark});
}

// A ball of 48 faces turned about +Y: seen along Y its outline is a round octagon.
MeshPart LatheBall(const std::string& name, double radius, const BandPaint& paint,
                   const LoftCaps& caps) {
    // c and s are equal, both about 0.707 × radius. The profile therefore steps from pole to pole
    // at 45° intervals, giving four bands.
    const double c = std::cos(kPi / 4) * radius, s = std::sin(kPi / 4) * radius;
    return Lathe(name, {{0, -radius}, {s, -c}, {radius, 0}, {s, c}, {0, radius}}, 8, paint, caps,
                 kPi / 8);
}

} // namespace

Model BuildFighter() {
    Model m;
    m.Add(FighterHull()).Add(FighterCanopy()).Add(FighterNozzle());
    // Each part is copied into the loop variable. Its mirror must be taken before the part is
    // moved into the model, because the move leaves it unusable.
    for (MeshPart part :
         {FighterWing(), FighterCannon(), FighterIntake(), FighterFin(false), FighterFin(true)}) {
        m.Add(part.MirroredX());
        m.Add(std::move(part));
    }
    // Recentring happens only after the mirrored parts are in, so their combined bounds set the
    // centre.
    m.Recentre();
    m.SetPose(Mat3{});
    return m;
}

Model BuildFighterShield(bool ending) {
    Model ship = BuildFighter();
    const Vec3 half = ship.Bounds().Size() * 0.5;
    // Ribs of a rounded shell that grows the box by under a tenth: a superellipse around the
    // hull, elliptic from top to bottom.
    const double tube = 11;
    // Each semi-axis is 108% of the half extent, less the tube radius, so the tubes' outer edge
    // reaches about 8% past the box. A half-width of 250 gives a = 270 − 11 = 259.
    const double a = half.x * 1.08 - tube, b = half.y * 1.08 - tube, c = half.z * 1.08 - tube;
    const double p = 5.0;
    // Raising |v| to 2/5 traces a superellipse of exponent 5 around the hull; for example cos t =
    // 0.5 becomes about 0.76.
    auto shaped = [p](double v) { return (v < 0 ? -1 : 1) * std::pow(std::abs(v), 2.0 / p); };
    const Paint rib = ending ? Glow(1.0, 0.46, 0.14) : Glow(0.4, 0.72, 1.0);
    const Paint ribLit = ending ? Glow(1.0, 0.76, 0.4) : Glow(0.72, 0.9, 1.0);
    const Paint ribDim = ending ? Glow(0.86, 0.28, 0.08) : Glow(0.24, 0.5, 0.95);
    auto paint = [&](int, int side) { return side == 0 ? ribLit : (side == 1 ? rib : ribDim); };

    Model shell;
    auto latitude = [&](double zFraction, int n) {
        // This shrinks each loop so that the loops sit on an ellipsoid. A fraction of 0.5 keeps
        // 0.866 of the width, and 0.86 keeps about 0.51.
        const double scale = std::sqrt(1 - zFraction * zFraction);
        std::vector<Vec3> path;
        for (int k = 0; k < n; ++k) {
            const double t = 2 * kPi * k / n;
            path.push_back(
                {a * scale * shaped(std::cos(t)), b * scale * shaped(std::sin(t)), c * zFraction});
        }
        // Each latitude becomes one tube with three sides. The paint gives side 0 the lit colour,
        // side 1 the plain rib and side 2 the dim one.
        shell.Add(TubeLoop("rib", path, tube, 3, paint));
    };
    // Stacked rings: seen from above they nest round the ship instead of crossing it.
    latitude(0, 24);
    latitude(0.5, 20);
    latitude(-0.5, 20);
    latitude(0.86, 16);
    latitude(-0.86, 16);
    // The fighter is already recentred, and the loops are built about the origin.
    Model m = ship;
    m.Add(shell);
    m.SetPose(Mat3{});
    return m;
}

Model BuildShipEmissions(int look) {
    struct Look {
        Rgb rim, core;
        std::uint64_t seed;
    };
    const Look looks[] = {{{0.55, 0.8, 1.0}, {0.95, 0.98, 1.0}, 11},
                          {{0.12, 0.36, 1.0}, {0.5, 0.75, 1.0}, 12},
                          {{0.42, 0.18, 0.95}, {0.82, 0.62, 1.0}, 13}};
    // Looks are numbered 1 to 3. Any lower value falls back to the first look and any higher value
    // to the last.
    const Look& l = looks[std::clamp(look, 1, 3) - 1];
    // Shown pitched so that +Y faces the viewer: the core glows there, the rim fades out.
    auto paint = [&](int band, int side) {
        // Bands 0 to 3 blend from rim to core, and odd sides shift 0.08 toward the core. The band
        // 3 odd side would reach 1.08 and is clamped to 1.
        const double t = std::clamp(band / 3.0 + (side % 2) * 0.08, 0.0, 1.0);
        return Paint{Mix(l.rim, l.core, t), true};
    };
    MeshPart puff = LatheBall("puff", 125, paint, {Glow(l.rim.r, l.rim.g, l.rim.b), Glow(1, 1, 1)});
    // Each point moves along its own direction by 1 + 0.1 × the noise there. Each look has its own
    // seed, so the three puffs are lumpy in different ways.
    puff.MapPoints([&](const Vec3& p) { return p * (1 + 0.1 * SphereNoise(p, l.seed)); });
    Model m;
    m.Add(puff).Recentre();
    return m;
}

namespace {

// A shot lathed about +Y and laid along +Z, its flight direction.
Model ShotAlongZ(MeshPart part) {
    // Rotating a quarter turn about X takes the lathe's +Y axis onto +Z. The opposite pose below
    // turns it back for display.
    part.Transform(Mat3::RotationX(kPi / 2));
    Model m;
    m.Add(std::move(part)).Recentre();
    m.SetPose(Mat3::RotationX(-kPi / 2));
    return m;
}

} // namespace

Model BuildShipBullet() {
    const Paint tail = Glow(0.15, 0.85, 1.0), body = Glow(0.6, 1.0, 1.0), head = Glow(0.95, 1, 1);
    auto paint = [&](int segment, int) {
        return segment == 0 ? tail : (segment == 1 ? body : head);
    };
    return ShotAlongZ(
        Lathe("bolt", {{0, -18}, {5.3, -6}, {5.3, 5}, {0, 18}}, 8, paint, {tail, head}));
}

Model BuildGreenBullet() {
    const Rgb rear{0.2, 0.72, 0.12}, front{0.82, 1.0, 0.62};
    auto paint = [&](int segment, int side) {
        // The profile has five points, so there are four segments, 0 to 3. Dividing by 3.3 makes
        // segment 3 on an odd side reach exactly 1.0.
        const double t = (segment + (side % 2) * 0.3) / 3.3;
        return Paint{Mix(rear, front, t), true};
    };
    return ShotAlongZ(Lathe("ovoid", {{0, -12}, {6.5, -7}, {8, 1}, {5.5, 8}, {0, 12}}, 8, paint,
                            {Glow(0.2, 0.72, 0.12), Glow(0.82, 1.0, 0.62)}));
}

Model BuildYellowBullet() {
    // A four-bladed bolt, twisted between its two star sections.
    auto star = [](double y, double twist) {
        Ring r;
        // Eight points alternate between tip radius 5.3 and notch radius 2.2, giving four blades.
        for (int k = 0; k < 8; ++k) {
            const double t = twist + 2 * kPi * k / 8;
            const double rad = k % 2 == 0 ? 5.3 : 2.2;
            r.push_back({rad * std::sin(t), y, rad * std::cos(t)});
        }
        return r;
    };
    const std::vector<Ring> rings = {
        {Vec3{0, -18, 0}}, star(-4, 0), star(6, kPi / 8), {Vec3{0, 18, 0}}};
    const Paint tail = Glow(1.0, 0.62, 0.05), edge = Glow(1.0, 0.86, 0.18),
                flat = Glow(0.92, 0.72, 0.08), head = Glow(1.0, 0.97, 0.62);
    // Segment 0 is the tail cone, segment 1 the twisted body and segment 2 the head cone.
    auto paint = [&](int segment, int side) {
        if (segment == 0)
            return tail;
        if (segment == 2)
            return head;
        return side % 2 == 0 ? edge : flat;
    };
    MeshPart part = Loft("bolt", rings, paint, {tail, head});
    return ShotAlongZ(std::move(part));
}

Model BuildBlueGreenBullet() {
    const Rgb deep{0.05, 0.62, 0.6}, light{0.62, 1.0, 0.92};
    MeshPart orb = LatheBall(
        "orb", 15,
        [&](int band, int side) {
            // The band index is inverted, so band 0 is the lightest. Odd sides are darkened by
            // 0.1.
            return Paint{
                Mix(deep, light, std::clamp((3 - band) / 3.0 - (side % 2) * 0.1, 0.0, 1.0)), true};
        },
        {Glow(light.r, light.g, light.b), Glow(deep.r, deep.g, deep.b)});
    Model m;
    m.Add(orb).Recentre();
    return m;
}

Model BuildWhiteStar() {
    MeshPart star("star");
    std::vector<int> rim;
    for (int k = 0; k < 10; ++k) {
        // Ten rim points alternate between radius 16 and 6.8, starting straight up at π/2, to make
        // a five-pointed outline.
        const double t = kPi / 2 + k * kPi / 5;
        const double r = k % 2 == 0 ? 16.0 : 6.8;
        rim.push_back(star.AddPoint({r * std::cos(t), r * std::sin(t), 0}));
    }
    const int front = star.AddPoint({0, 0, 4}), back = star.AddPoint({0, 0, -4});
    const Paint white = Glow(1.0, 1.0, 0.95), warm = Glow(1.0, 0.93, 0.72);
    for (int k = 0; k < 10; ++k) {
        const int a = rim[k], b = rim[(k + 1) % 10];
        // Front and back triangles use opposite winding so that each faces outward. Their colours
        // swap so that the two faces alternate out of step.
        star.AddTriangle(front, a, b, k % 2 == 0 ? white : warm);
        star.AddTriangle(back, b, a, k % 2 == 0 ? warm : white);
    }
    Model m;
    m.Add(star).Recentre();
    return m;
}

} // namespace assetgen

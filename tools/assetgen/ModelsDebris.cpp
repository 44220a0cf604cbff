/*
 * Builds the explosion particle models. Each builder shapes one mesh part and appends any extra
 * pieces to it. It then hands the part to Finished, which recentres it, calls FitLargest with the
 * given size and sets an identity pose. Fixed seeds keep the noisy shapes the same on every run.
 */
#include "tools/assetgen/MeshShapes.h"
#include "tools/assetgen/Models.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// Particle models of the explosions: about 100 units, at most 48 triangles each, since a
// cloud shows dozens of them at once.
namespace assetgen {

namespace {

constexpr double kPi = std::numbers::pi;

// Recentre runs before FitLargest and the pose is reset last, so none of these builders sets a
// pose of its own.
Model Finished(MeshPart part, double size) {
    Model m;
    m.Add(std::move(part)).Recentre().FitLargest(size);
    m.SetPose(Mat3{});
    return m;
}

} // namespace

Model BuildEscapePod() {
    const Paint hull = Matte(0.78, 0.8, 0.86), band = Matte(1.0, 0.5, 0.1);
    const Paint window = Glow(0.45, 0.85, 1.0), engine = Glow(1.0, 0.7, 0.25);
    auto paint = [&](int segment, int side) {
        if (segment == 0)
            return engine;
        if (segment == 2)
            return band;
        if (segment == 3 && side == 0)
            return window;
        return hull;
    };
    return Finished(Lathe("pod", {{0, -50}, {18, -38}, {22, -10}, {22, 20}, {14, 42}, {0, 50}}, 6,
                          paint, {hull, hull}),
                    100);
}

Model BuildBentPlate() {
    // A hull plate folded 40 degrees, torn at the far end.
    const Paint top = Matte(0.56, 0.6, 0.66), under = Matte(0.3, 0.31, 0.36);
    const Paint edge = Matte(0.44, 0.46, 0.5), torn = Glow(1.0, 0.52, 0.16);
    const double fold = 40 * kPi / 180;
    const Vec3 bent{std::cos(fold), 0, std::sin(fold)};
    const Vec3 up{-std::sin(fold), 0, std::cos(fold)};
    // Builds a four-corner cross-section: Y spans the width, and the thickness is 7 (3.5 either
    // way along the normal).
    auto section = [](const Vec3& c, const Vec3& normal, double width, double skew) {
        const Vec3 w{0, width / 2, 0};
        const Vec3 n = normal * 3.5;
        // Only the two +Y corners take the skew, so a nonzero skew shears that edge along X. The
        // far section uses −9 and a narrower width of 56 for the torn end.
        return Ring{c + w + n + Vec3{skew, 0, 0}, c - w + n, c - w - n,
                    c + w - n + Vec3{skew, 0, 0}};
    };
    // mid bisects the flat normal and the bent one. Dividing by its dot with +Z (cos 20°, about
    // 0.94) lengthens it to about 1.064. The fold section's corners then sit about 3.72 out, so
    // the plate keeps its thickness of 7 on both flats, like a mitred joint.
    const Vec3 mid = Normalized(Vec3{0, 0, 1} + up);
    std::vector<Ring> rings = {section({-50, 0, 0}, {0, 0, 1}, 64, 0),
                               section({0, 0, 0}, mid * (1 / Dot(mid, Vec3{0, 0, 1})), 64, 0),
                               section(bent * 48, up, 56, -9)};
    auto paint = [&](int, int side) { return side == 0 ? top : (side == 2 ? under : edge); };
    MeshPart plate = Loft("plate", rings, paint, {edge, torn});
    // The bracket spans Z −11 to −3 under the flat half, touching the plate's underside at −3.5.
    plate.Append(BoxPart("bracket", {-40, -20, -11}, {-20, 20, -3}, under));
    return Finished(plate, 100);
}

Model BuildGirder() {
    // An I-beam outline 34 wide and 30 tall with a web 6 thick. It is extruded from −50 to 50,
    // then turned a quarter turn about Y and tilted 0.25 radians about Z.
    const Contour section = {{-17, -15}, {17, -15}, {17, -9}, {3, -9}, {3, 9},   {17, 9},
                             {17, 15},   {-17, 15}, {-17, 9}, {-3, 9}, {-3, -9}, {-17, -9}};
    const Paint rust = Matte(0.72, 0.38, 0.16), hot = Glow(1.0, 0.56, 0.2);
    MeshPart beam = Extrude("girder", {section}, -50, 50, {hot, rust, rust, rust});
    beam.Transform(Mat3::RotationY(kPi / 2) * Mat3::RotationZ(0.25));
    return Finished(beam, 100);
}

Model BuildArmourPlate() {
    // A hexagon with corners at radius 50, since 25 and 43 are 50·cos 60° and about 50·sin 60°. It
    // is extruded 20 thick.
    const Contour hex = {{-50, 0}, {-25, -43}, {25, -43}, {50, 0}, {25, 43}, {-25, 43}};
    MeshPart plate = Extrude("plate", {hex}, -10, 10,
                             {Matte(0.44, 0.42, 0.52), Matte(0.26, 0.24, 0.32),
                              Glow(1.0, 0.46, 0.14), Matte(0.74, 0.72, 0.8)},
                             6);
    plate.Transform(Mat3::RotationX(0.3));
    return Finished(plate, 100);
}

Model BuildEmber() {
    MeshPart ball = IcoSphere("ember", 0, Glow(1, 1, 1));
    const std::uint64_t seed = 1701;
    // Each vertex moves along its own direction to radius 50·(1 + 0.12·noise), so the noise only
    // roughens the ball and does not shift it.
    ball.MapPoints([&](const Vec3& p) { return p * (50 * (1 + 0.12 * SphereNoise(p, seed))); });
    const Rgb rim{0.92, 0.16, 0.04}, core{1.0, 0.86, 0.32};
    ball.PaintEach([&](const Vec3&, const Vec3& n, int i) {
        // The blend runs from rim, on faces pointing along −Z, to core, on faces pointing along
        // +Z. n.z = 1 gives t = 1 and n.z = −1 gives 0. A sideways face whose index divides by 3
        // gets 0.5 + 0.15 = 0.65.
        const double t = std::clamp(0.5 + 0.5 * n.z + (i % 3 == 0 ? 0.15 : 0.0), 0.0, 1.0);
        return Paint{Mix(rim, core, t), true};
    });
    return Finished(ball, 100);
}

Model BuildShard(bool blue) {
    // Two fused crystals, cut differently for each colour.
    const Rgb deep = blue ? Rgb{0.16, 0.42, 1.0} : Rgb{0.62, 0.2, 0.96};
    const Rgb light = blue ? Rgb{0.66, 0.86, 1.0} : Rgb{0.92, 0.68, 1.0};
    auto facet = [&](int segment, int side) {
        // The parity of side plus segment gives a checkerboard of light and deep facets.
        return Paint{(side + segment) % 2 == 0 ? light : deep, true};
    };
    MeshPart shard =
        Lathe("shard", {{0, -50}, {15, -8}, {10, 22}, {0, 50}}, 5, facet,
              {Glow(deep.r, deep.g, deep.b), Glow(deep.r, deep.g, deep.b)}, blue ? 0.3 : 0.0);
    MeshPart chip = Lathe("chip", {{0, -26}, {9, -4}, {6, 12}, {0, 28}}, 5, facet,
                          {Glow(light.r, light.g, light.b), Glow(light.r, light.g, light.b)});
    // The chip's turn and its ±12 X offset flip with the colour, so the blue and purple shards
    // differ in cut as well as hue.
    chip.Transform(Mat3::RotationZ(blue ? -0.9 : 0.8) * Mat3::RotationX(blue ? 0.4 : -0.3),
                   {blue ? 12.0 : -12.0, -14, 4});
    shard.Append(chip);
    shard.Transform(Mat3::RotationZ(blue ? 0.35 : -0.25));
    return Finished(shard, 100);
}

} // namespace assetgen

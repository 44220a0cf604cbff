/*
 * Builds the enemy models, each from lathed, lofted, extruded and boxed parts added into one
 * Model, sharing the dark hull and gunmetal paints. Builders call Recentre once their parts are
 * placed, some then call FitLargest, and most end with an identity pose. The armoured ship takes a
 * quarter turn about X instead, the gyro drone sets no pose, and the invader skips Recentre
 * because its lattice is centred by construction. Noisy shapes use fixed seeds, so each run yields
 * the same mesh.
 */
#include "tools/assetgen/MeshShapes.h"
#include "tools/assetgen/Models.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

// The enemy craft: dark hulls, one saturated accent per kind, noses toward the player (-Y) and
// tops toward the viewer (+Z) unless the kind is shown otherwise.
namespace assetgen {

namespace {

constexpr double kPi = std::numbers::pi;

const Paint kDarkHull = Matte(0.2, 0.18, 0.24);
const Paint kGunmetal = Matte(0.34, 0.36, 0.42);

} // namespace

Model BuildStarwars() {
    // A drifting gyro drone: a core in two crossed rings, so it reads while it tumbles.
    const Paint magenta = Matte(0.92, 0.14, 0.74), magentaGlow = Glow(1.0, 0.42, 0.92);
    const Paint ringDark = Matte(0.36, 0.31, 0.44);
    Model m;
    MeshPart core = OctaSphere("core", 1, kGunmetal);
    core.MapPoints([](const Vec3& p) { return p * 36.0; });
    // Faces whose normal points mostly along Z glow, those mostly along X go dark, and the rest
    // stay gunmetal, so the drone's axes stay visible as it tumbles.
    core.PaintEach([&](const Vec3&, const Vec3& n, int) {
        return std::abs(n.z) > 0.8 ? magentaGlow : (std::abs(n.x) > 0.8 ? ringDark : kGunmetal);
    });
    m.Add(core);
    const int segments = 16;
    for (int plane = 0; plane < 2; ++plane) {
        std::vector<Vec3> path;
        for (int k = 0; k < segments; ++k) {
            // The half step (k + 0.5) keeps every ring point off the axes, where the spokes meet
            // the ring; with 16 points the first sits at 11.25 degrees.
            const double t = 2 * kPi * (k + 0.5) / segments;
            const double c = 62 * std::cos(t), s = 62 * std::sin(t);
            // Plane 0 lies in XY and plane 1 in XZ, both at radius 62 round the core.
            path.push_back(plane == 0 ? Vec3{c, s, 0} : Vec3{c, 0, s});
        }
        // Glowing segments come every fourth segment, shifted by two on the second ring: 0, 4, 8
        // and 12 on the first, 2, 6, 10 and 14 on the second.
        auto paint = [&](int segment, int side) {
            if (side == 1 || side == 2)
                return segment % 4 == plane * 2 ? magentaGlow : magenta;
            return ringDark;
        };
        m.Add(TubeLoop("ring", path, 12, 4, paint));
    }
    for (const Vec3& dir : {Vec3{1, 0, 0}, Vec3{-1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, -1, 0},
                            Vec3{0, 0, 1}, Vec3{0, 0, -1}}) {
        const Vec3 centre = dir * 44;
        // A spoke is 30 long along its own axis and 10 across. For +X the half size is (15, 5, 5),
        // so the box spans X from 29 to 59, reaching from inside the core's radius of 36 toward
        // the rings at 62.
        const Vec3 half =
            Vec3{5, 5, 5} + Vec3{std::abs(dir.x), std::abs(dir.y), std::abs(dir.z)} * 10;
        m.Add(BoxPart("spoke", centre - half, centre + half, kGunmetal));
    }
    m.Recentre();
    return m;
}

Model BuildDiver(double bankDegrees) {
    // Symmetric under a half turn about Y, so every bank frame keeps the box centred.
    const Paint orange = Matte(1.0, 0.5, 0.08), orangeDeep = Matte(0.82, 0.3, 0.04);
    const Paint engine = Glow(1.0, 0.82, 0.32), eye = Glow(1.0, 0.66, 0.16);
    Model m;
    const double stations[][3] = {
        {-55, 9, 8}, {-20, 16, 13}, {20, 18, 14}, {45, 14, 11}, {57, 10, 8}};
    // The loft starts from a single point at Y = −78, the nose tip, and the stations follow toward
    // +Y.
    std::vector<Ring> rings = {{Vec3{0, -78, 0}}};
    for (const auto& s : stations)
        rings.push_back(EllipseRing({0, s[0], 0}, {0, 0, s[2]}, {s[1], 0, 0}, 6));
    auto hullPaint = [&](int segment, int side) {
        if (segment == 0)
            return eye;
        // Segment 0 takes the eye paint; sides 1 and 4 form the deep orange stripes, and the other
        // sides stay dark.
        return side == 1 || side == 4 ? orangeDeep : kDarkHull;
    };
    m.Add(Loft("hull", rings, hullPaint, {kDarkHull, engine}));

    auto wingPaint = [&](int, int side) { return side == 0 || side == 3 ? orange : orangeDeep; };
    const MeshPart wing = Blade("wing", {10, -28, 0}, {10, 38, 0}, {64, 30, 0}, {64, 50, 0},
                                {0, 0, 5}, 0.5, wingPaint, {orangeDeep, orange});
    m.Add(wing).Add(wing.MirroredX());
    const MeshPart fin = Blade("fin", {0, 8, 9}, {0, 52, 9}, {0, 36, 34}, {0, 60, 34}, {4, 0, 0},
                               0.5, wingPaint, {orangeDeep, orange});
    m.Add(fin);
    // A copy of the fin turned half a turn about Y has X and Z negated, putting a second fin on
    // the far side of the hull.
    m.Add(MeshPart(fin).Transform(Mat3::RotationY(kPi)));
    const MeshPart prong = Blade("prong", {12, -8, 0}, {12, 12, 0}, {22, -52, 0}, {22, -42, 0},
                                 {0, 0, 5}, 0.6, Uniform(kDarkHull), {kDarkHull, orange});
    m.Add(prong).Add(prong.MirroredX());
    // Recentre runs before the bank turn, so the rotation is about the box centre. SetPose then
    // resets the pose, leaving the bank built into the vertices; BuildDiver(−40), for example,
    // turns the model by −40·π/180 ≈ −0.698 radians.
    m.Recentre();
    m.Transform(Mat3::RotationY(bankDegrees * kPi / 180));
    m.SetPose(Mat3{});
    return m;
}

Model BuildBomber() {
    // A four-armed pinwheel that spins in the screen plane, bombs at the arm tips.
    const Paint violet = Matte(0.6, 0.26, 0.94), violetBright = Matte(0.82, 0.56, 1.0);
    const Paint hull = Matte(0.22, 0.12, 0.34), core = Glow(0.92, 0.5, 1.0);
    Model m;
    MeshPart hub = Lathe(
        "hub", {{0, -22}, {26, -18}, {34, -6}, {34, 6}, {24, 18}, {0, 22}}, 8,
        [&](int segment, int) { return segment == 4 ? core : hull; }, {hull, hull}, kPi / 8);
    hub.Transform(Mat3::RotationX(kPi / 2)); // its axis along Z, the glowing cap toward the viewer
    m.Add(hub);
    // The arm outline runs out from X = 22 to 71. It is extruded 24 thick and turned by k quarter
    // turns about Z, giving four arms.
    const Contour arm = {{22, -15}, {52, -17}, {68, -8}, {71, 5}, {58, 13}, {22, 15}};
    for (int k = 0; k < 4; ++k) {
        MeshPart blade = Extrude("arm", {arm}, -12, 12, {violet, hull, hull, violetBright}, 4, 4);
        blade.Transform(Mat3::RotationZ(k * kPi / 2));
        m.Add(blade);
        MeshPart bomb = OctaSphere("bomb", 1, Glow(0.86, 0.58, 1.0));
        // Stretched to 11 by 11 by 15, so the bomb is longest along Z, toward the viewer.
        bomb.MapPoints([](const Vec3& p) { return Vec3{p.x * 11, p.y * 11, p.z * 15}; });
        bomb.PaintEach([](const Vec3&, const Vec3& n, int) {
            // Faces whose normal has Z above 0.3, on the side toward the viewer, glow; the rest
            // stay matte violet.
            return n.z > 0.3 ? Glow(0.95, 0.75, 1.0) : Matte(0.5, 0.22, 0.78);
        });
        // Each bomb sits at (56, −2, 0) turned by the same quarter turns as its arm, so it rides
        // at that arm's tip.
        bomb.Translate(Mat3::RotationZ(k * kPi / 2) * Vec3{56, -2, 0});
        m.Add(bomb);
    }
    m.Recentre();
    m.SetPose(Mat3{});
    return m;
}

Model BuildShaker() {
    // A chunky armoured drum with four prongs and a glowing eye on both faces: it tumbles, and
    // still reads when it shrinks to the drone it launches.
    const Paint crimson = Matte(0.9, 0.12, 0.22), crimsonLight = Matte(1.0, 0.42, 0.46);
    const Paint crimsonDark = Matte(0.42, 0.05, 0.1);
    const Paint eye = Glow(1.0, 0.88, 0.26), eyeRim = Glow(1.0, 0.56, 0.12);
    Model m;
    // A regular octagon of radius 52: 36.8 is about 52·cos 45°.
    const Contour drum = {{52, 0},  {36.8, 36.8},   {0, 52},  {-36.8, 36.8},
                          {-52, 0}, {-36.8, -36.8}, {0, -52}, {36.8, -36.8}};
    // Extruded from Z −26 to 26, so the drum's flat faces lie at ±26.
    m.Add(Extrude("drum", {drum}, -26, 26, {crimson, crimson, crimsonDark, crimsonLight}, 10, 10));
    for (double side : {-1.0, 1.0}) {
        MeshPart dome = Lathe(
            "eye", {{0, 20}, {22, 24}, {18, 32}, {9, 37}, {0, 38}}, 8,
            [&](int segment, int) {
                return segment == 0 ? crimsonDark : (segment == 1 ? eyeRim : eye);
            },
            {crimsonDark, eye}, std::numbers::pi / 8);
        // Side −1 and side +1 give opposite quarter turns about X, so each drum face gets its own
        // dome.
        dome.Transform(Mat3::RotationX(side * kPi / 2));
        m.Add(dome);
    }
    for (int k = 0; k < 4; ++k) {
        const Mat3 turn = Mat3::RotationZ(kPi / 4 + k * kPi / 2);
        // Each prong box is centred 58 out and turned to 45, 135, 225 or 315 degrees about Z.
        m.Add(BevelBox("prong", {17, 12, 14}, 4, [&](const Vec3& n, bool bevel) {
                  return bevel ? kGunmetal : (std::abs(n.z) > 0.5 ? crimsonDark : kDarkHull);
              }).Transform(turn, turn * Vec3{58, 0, 0}));
        // The tip spans X 72 to 80 before the same turn, overlapping the prong's outer end at 58 +
        // 17 = 75.
        m.Add(BoxPart("tip", {72, -7, -8}, {80, 7, 8}, eyeRim).Transform(turn));
    }
    // FitLargest with 150 runs after Recentre, once the prongs and domes are in place.
    m.Recentre().FitLargest(150);
    m.SetPose(Mat3{});
    return m;
}

Model BuildRoid() {
    MeshPart rock = IcoSphere("rock", 2, Matte(1, 1, 1));
    const std::uint64_t seed = 6021;
    rock.MapPoints([&](const Vec3& p) {
        // The radius is 55·(1 + 0.22·noise) on a shape scaled by 1.06, 0.9 and 0.94 along X, Y and
        // Z, so the rock is both lumpy and slightly flattened.
        const double r = 1 + 0.22 * SphereNoise(p, seed, 3);
        return Vec3{p.x * 1.06, p.y * 0.9, p.z * 0.94} * (55 * r);
    });
    const Rgb stone{0.56, 0.5, 0.45}, dark{0.33, 0.3, 0.28}, rim{0.46, 0.62, 0.95};
    rock.PaintEach([&](const Vec3& c, const Vec3& n, int) {
        // The grain uses seed + 7, so its pattern is independent of the shape's noise.
        const double grain = SphereNoise(c, seed + 7, 2);
        // With t = 0.5 − 1.4·grain, grain 0 gives an even mix, grain at or above about 0.36 pure
        // stone, and at or below −0.36 pure dark. The rim weight below peaks at 0.405 for |n.z| =
        // 0 but is capped at 0.35, and it is 0 from |n.z| = 0.45 up.
        Rgb col = Mix(stone, dark, std::clamp(0.5 - grain * 1.4, 0.0, 1.0));
        // A cool rim where the surface turns away from the viewer.
        col = Mix(col, rim, std::clamp((0.45 - std::abs(n.z)) * 0.9, 0.0, 0.35));
        return Paint{col, false};
    });
    Model m;
    // FitLargest with 110 runs on the recentred rock.
    m.Add(rock).Recentre().FitLargest(110);
    m.SetPose(Mat3{});
    return m;
}

Model BuildArmouredShip() {
    // Nose +Z, top +Y; the game pitches it so the top faces the player.
    const Paint steel = Matte(0.56, 0.6, 0.66), steelDark = Matte(0.26, 0.28, 0.33);
    const Paint accent = Matte(1.0, 0.36, 0.1), glow = Glow(1.0, 0.68, 0.22);
    Model m;
    // Each station gives Z, the half width, the height above the centreline and the depth below
    // it; at Z = −6, for example, that is 6.5 to each side, 3.6 up and 2.8 down.
    const double stations[][4] = {
        {-15, 5, 2.6, 2.2}, {-6, 6.5, 3.6, 2.8}, {6, 5.5, 3.2, 2.5}, {13, 3, 2, 1.6}};
    std::vector<Ring> rings;
    for (const auto& s : stations) {
        Ring r;
        for (int k = 0; k < 8; ++k) {
            // The π/8 offset keeps the eight points off the axes, so each ring has flat top,
            // bottom and sides.
            const double t = 2 * kPi * k / 8 + kPi / 8;
            const double c = std::cos(t), sn = std::sin(t);
            // Points with sine ≥ 0 use the height above and the rest the depth below, so the hull
            // is deeper on top.
            r.push_back({s[1] * c, sn >= 0 ? s[2] * sn : s[3] * sn, s[0]});
        }
        rings.push_back(r);
    }
    // A single point at Z = 16 closes the nose.
    rings.push_back({Vec3{0, 0.4, 16}});
    // Side 1 takes the accent on segment 1 only; sides 0 and 2 take a mid grey, and the rest dark
    // steel.
    auto hullPaint = [&](int segment, int side) {
        if (side == 1) // the spine
            return segment == 1 ? accent : steel;
        return side == 0 || side == 2 ? Matte(0.44, 0.47, 0.53) : steelDark;
    };
    m.Add(Loft("hull", rings, hullPaint, {glow, steel}));

    // Armour plates either side, lying in the XZ plane.
    const Contour plate = {{4, -14}, {14, -11}, {16, -3}, {13, 7}, {4, 10}};
    for (bool left : {false, true}) {
        MeshPart p =
            Extrude("armour", {plate}, -1.5, 1.5, {steel, steelDark, steelDark, accent}, 0.6, 0.4);
        // Outline X stays X, outline Y runs aft (-Z), the extrusion's front (+Z) faces up (+Y).
        p.Transform(Mat3::Columns({1, 0, 0}, {0, 0, -1}, {0, 1, 0}), {0, -0.6, 0});
        // The left plate is the right one mirrored in X.
        m.Add(left ? p.MirroredX() : p);
    }
    for (double side : {-1.0, 1.0}) {
        MeshPart gun = Lathe("cannon", {{1.2, -4}, {1.2, 12}, {0.8, 16}}, 6,
                             [&](int segment, int) { return segment == 1 ? accent : steelDark; },
                             {steelDark, glow});
        // Each cannon is turned a quarter turn about X and set 9 to its side; the nozzles below
        // sit 2.8 out.
        gun.Transform(Mat3::RotationX(kPi / 2), {side * 9, 0.3, 0});
        m.Add(gun);
        MeshPart nozzle = Lathe("engine", {{1.6, -17}, {2.2, -15}, {2.0, -10}}, 8,
                                Uniform(steelDark), {glow, steelDark});
        nozzle.Transform(Mat3::RotationX(kPi / 2), {side * 2.8, 0, 0});
        m.Add(nozzle);
    }
    // Turret on the spine.
    m.Add(Lathe("turret", {{2.8, 2.4}, {2.8, 4.2}, {1.6, 5.6}, {0, 5.9}}, 8,
                [&](int segment, int) { return segment == 1 ? accent : steel; }, {steelDark, steel})
              .Translate({0, 0, -3}));
    // No FitLargest is called, so the ship stays in its own small units, with the hull running
    // from Z −15 to 16.
    m.Recentre();
    // The pose is a quarter turn about X, unlike the identity pose the other enemies set.
    m.SetPose(Mat3::RotationX(kPi / 2));
    return m;
}

Model BuildJunk() {
    // A torn-off chunk of a satellite: a hull block with hazard stripes, a broken solar wing
    // and a snapped pipe glowing at the break. It tumbles, so every side carries something.
    const Paint steel = Matte(0.5, 0.53, 0.58), steelDark = Matte(0.27, 0.28, 0.32);
    const Paint hazard = Matte(1.0, 0.56, 0.1), hot = Glow(1.0, 0.52, 0.14);
    const Paint cell = Matte(0.14, 0.26, 0.62), cellEdge = Matte(0.5, 0.6, 0.78);
    Model m;
    // BevelBox takes half sizes, here 46 by 40 by 34 with a bevel of 9. Faces with normals mostly
    // along +Z or +Y get light steel; every other face and the bevels get dark steel.
    m.Add(BevelBox("hull", {46, 40, 34}, 9, [&](const Vec3& n, bool bevel) {
        if (bevel)
            return steelDark;
        return n.z > 0.5 || n.y > 0.5 ? steel : steelDark;
    }));
    for (int k = 0; k < 3; ++k) {
        // Stripes are 12 wide and start at X −30, −6 and 18. The first set spans Z 33 to 37 across
        // the +Z face at 34, the second Y 39 to 43 across the +Y face at 40.
        const double x = -30 + 24 * k;
        m.Add(BoxPart("stripe", {x, -30, 33}, {x + 12, 30, 37}, hazard));
        m.Add(BoxPart("stripe", {x, 39, -26}, {x + 12, 43, 26}, hazard));
    }
    // The solar wing hangs off the +X side on a bent arm, one cell torn away.
    const Mat3 tilt = Mat3::RotationZ(-0.55) * Mat3::RotationY(0.35);
    const Vec3 hinge{44, -6, 0};
    m.Add(BoxPart("arm", {0, -4, -4}, {30, 4, 4}, steelDark).Transform(tilt, hinge));
    // Two rows of three cells, with row 1 column 2 skipped, leave five. Cells step 24 along X and
    // 23 along Y but are 21 by 20, leaving gaps of 3.
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col) {
            if (row == 1 && col == 2)
                continue;
            const Vec3 lo{30 + col * 24.0, -22 + row * 23.0, -2};
            m.Add(BevelBox("cell", {10.5, 10, 2}, 0, [&](const Vec3& n, bool) {
                      return std::abs(n.z) > 0.5 ? cell : cellEdge;
                  }).Transform(tilt, tilt * (lo + Vec3{10.5, 10, 2}) + hinge));
        }
    MeshPart pipe = Lathe(
        "pipe", {{9, -10}, {9, 34}, {11.5, 38}, {11.5, 46}, {9, 49}, {9, 58}}, 8,
        [&](int segment, int) { return segment == 2 ? hazard : steelDark; }, {steelDark, hot},
        kPi / 8);
    // FrameFromY aims the pipe along (−0.45, 1, 0.25) before it moves to (−22, 26, 6).
    pipe.Transform(FrameFromY({-0.45, 1, 0.25}), {-22, 26, 6});
    m.Add(pipe);
    // FitLargest with 120 runs after all pieces are placed.
    m.Recentre().FitLargest(120);
    m.SetPose(Mat3{});
    return m;
}

Model BuildSaucer() {
    // On the Y axis, dome up; the rim lights race as it spins.
    const Paint hullTop = Matte(0.44, 0.48, 0.58), hullUnder = Matte(0.22, 0.24, 0.32);
    const Paint rimBand = Matte(0.8, 0.16, 0.62), underGlow = Glow(0.55, 1.0, 0.3);
    Model m;
    auto hullPaint = [&](int segment, int side) {
        if (segment == 0)
            return underGlow;
        if (segment == 3)
            return rimBand;
        if (segment == 5 && side % 2 == 0)
            return Matte(0.3, 0.33, 0.42);
        return segment < 3 ? hullUnder : hullTop;
    };
    // Sixteen sides. Segment 0 glows underneath and segment 3 is the rim band. On segment 5 every
    // other side is darker.
    m.Add(Lathe("saucer",
                {{0, -17}, {18, -17}, {40, -10}, {60, -1.5}, {60, 1.5}, {42, 8}, {24, 11}, {0, 11}},
                16, hullPaint, {hullUnder, hullTop}));
    const Paint glass = Glow(0.45, 1.0, 0.4), glassDeep = Matte(0.1, 0.55, 0.22);
    m.Add(Lathe(
        "dome", {{0, 8}, {22, 10}, {19, 18}, {11, 23}, {0, 25}}, 16,
        [&](int segment, int side) { return segment >= 2 && side % 4 == 0 ? glass : glassDeep; },
        {glassDeep, glass}));
    for (int k = 0; k < 8; ++k) {
        // The eight lights sit at 22.5 degrees plus k·45 at radius 58 in the XZ plane, just inside
        // the 60 rim. Even ones are yellow, odd ones magenta.
        const double t = 2 * kPi * (k + 0.5) / 8;
        MeshPart light =
            OctaSphere("light", 0, k % 2 == 0 ? Glow(1.0, 0.86, 0.2) : Glow(1.0, 0.28, 0.82));
        light.MapPoints([](const Vec3& p) { return Vec3{p.x * 5, p.y * 4, p.z * 5}; });
        light.Translate({58 * std::sin(t), 0, 58 * std::cos(t)});
        m.Add(light);
    }
    m.Recentre();
    m.SetPose(Mat3{});
    return m;
}

Model BuildInvader(int frame) {
    // Eleven by eight blocks of 20 units, 40 deep; E marks the glowing eyes. The second frame
    // swings the legs inside the same box.
    static const char* const kFrames[2][8] = {
        {"....XXX....", "..XXXXXXX..", ".XXXXXXXXX.", "XXEEXXXEEXX", "XXXXXXXXXXX", "..XX.X.XX..",
         ".XX.....XX.", "XX.......XX"},
        {"....XXX....", "..XXXXXXX..", ".XXXXXXXXX.", "XXEEXXXEEXX", "XXXXXXXXXXX", "..XX.X.XX..",
         "...XX.XX...", "..XX...XX.."}};
    // Frame 2 takes the second table; any other value, 1 included, takes the first.
    const char* const* rows = kFrames[frame == 2 ? 1 : 0];
    const double cell = 20, depth = 20;
    auto filled = [&](int r, int c) {
        // Cells outside the 8 by 11 grid count as empty, so border cells get outer walls.
        return r >= 0 && r < 8 && c >= 0 && c < 11 && rows[r][c] != '.';
    };
    MeshPart body("body");
    std::map<std::array<int, 3>, int> lattice;
    // Points are keyed by column, row and side. Neighbouring cells therefore reuse the same corner
    // vertices, and the blocks join into one welded body.
    auto point = [&](int c, int r, int side) {
        const std::array<int, 3> key{c, r, side};
        auto it = lattice.find(key);
        if (it != lattice.end())
            return it->second;
        // Corners map to X = (c − 5.5)·20, Y = (4 − r)·20 and Z = side·20. Columns 0 to 11 span
        // −110 to 110 and rows 0 to 8 span 80 to −80, so the body is centred without Recentre.
        const int id = body.AddPoint({(c - 5.5) * cell, (4 - r) * cell, side * depth});
        lattice.emplace(key, id);
        return id;
    };
    const Rgb green{0.52, 1.0, 0.16}, greenDeep{0.3, 0.78, 0.08};
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 11; ++c) {
            if (!filled(r, c))
                continue;
            const bool eye = rows[r][c] == 'E';
            const Paint face =
                eye ? Glow(1.0, 0.3, 0.62)
                    : Paint{(r + c) % 2 == 0 ? green : Mix(green, greenDeep, 0.35), false};
            const Paint sidePaint{greenDeep, false};
            // The cell's centre at Z = 0. Row 0, column 5, for example, spans X −10 to 10 and Y 80
            // to 60, giving (0, 70, 0).
            const Vec3 centre{(c - 5) * cell, (3.5 - r) * cell, 0};
            // Corners: column c..c+1 left to right, row r..r+1 top to bottom.
            AddConvexFace(
                body,
                {point(c, r + 1, 1), point(c + 1, r + 1, 1), point(c + 1, r, 1), point(c, r, 1)},
                face, centre);
            AddConvexFace(body,
                          {point(c, r + 1, -1), point(c + 1, r + 1, -1), point(c + 1, r, -1),
                           point(c, r, -1)},
                          sidePaint, centre);
            // Walls are built only against an empty neighbour, so walls between two filled cells
            // never exist. The top wall takes the face paint and the other three take the side
            // paint.
            if (!filled(r - 1, c))
                AddConvexFace(
                    body,
                    {point(c, r, -1), point(c + 1, r, -1), point(c + 1, r, 1), point(c, r, 1)},
                    face, centre);
            if (!filled(r + 1, c))
                AddConvexFace(body,
                              {point(c, r + 1, -1), point(c + 1, r + 1, -1), point(c + 1, r + 1, 1),
                               point(c, r + 1, 1)},
                              sidePaint, centre);
            if (!filled(r, c - 1))
                AddConvexFace(
                    body,
                    {point(c, r, -1), point(c, r + 1, -1), point(c, r + 1, 1), point(c, r, 1)},
                    sidePaint, centre);
            if (!filled(r, c + 1))
                AddConvexFace(body,
                              {point(c + 1, r, -1), point(c + 1, r + 1, -1), point(c + 1, r + 1, 1),
                               point(c + 1, r, 1)},
                              sidePaint, centre);
        }
    Model m;
    m.Add(body);
    m.SetPose(Mat3{});
    return m;
}

Model BuildHeatSeeker() {
    // A missile falling nose first (-Y): red seeker head, orange fins, hot exhaust.
    const Paint seeker = Glow(1.0, 0.24, 0.1), body = Matte(0.36, 0.38, 0.44);
    const Paint stripe = Matte(1.0, 0.46, 0.1), exhaust = Glow(1.0, 0.86, 0.35);
    Model m;
    auto bodyPaint = [&](int segment, int) {
        // Segments 0 and 1 take the seeker red, segments 3 and 5 the stripes, and the rest the
        // body grey.
        if (segment <= 1)
            return seeker;
        return segment == 3 || segment == 5 ? stripe : body;
    };
    m.Add(
        Lathe("body",
              {{0, -45}, {4.5, -38}, {8, -27}, {8.6, -16}, {8.6, -10}, {8.6, 26}, {7, 36}, {6, 44}},
              8, bodyPaint, {body, exhaust}));
    auto finPaint = [&](int, int side) { return side % 2 == 0 ? stripe : Matte(0.78, 0.3, 0.06); };
    for (int k = 0; k < 4; ++k) {
        // Fins sit at 45 degrees plus k quarter turns about Y. out is each fin's radial direction
        // and across its thickness direction.
        const Mat3 turn = Mat3::RotationY(kPi / 4 + k * kPi / 2);
        const Vec3 out = turn * Vec3{1, 0, 0};
        const Vec3 across = turn * Vec3{0, 0, 1};
        // The fin root runs Y 16 to 40 at radius 6 and the tip Y 32 to 42 at radius 21. The
        // canards are smaller and further forward, with their root at Y −20 to −8.
        m.Add(Blade("fin", out * 6 + Vec3{0, 16, 0}, out * 6 + Vec3{0, 40, 0},
                    out * 21 + Vec3{0, 32, 0}, out * 21 + Vec3{0, 42, 0}, across * 1.8, 0.6,
                    finPaint, {body, stripe}));
        m.Add(Blade("canard", out * 6 + Vec3{0, -20, 0}, out * 6 + Vec3{0, -8, 0},
                    out * 14 + Vec3{0, -12, 0}, out * 14 + Vec3{0, -7, 0}, across * 1.4, 0.6,
                    finPaint, {body, stripe}));
    }
    m.Recentre();
    m.SetPose(Mat3{});
    return m;
}

Model BuildBomb() {
    // A gem-cut teardrop, falling point first; its bands glow blue. Also a particle, so small.
    const Paint glow = Glow(0.3, 0.62, 1.0), bright = Glow(0.7, 0.88, 1.0),
                shell = Matte(0.1, 0.16, 0.36);
    // Segment 2 alternates bright and glow by side; other segments checker glow against the dark
    // shell by side plus segment.
    auto paint = [&](int segment, int side) {
        if (segment == 2)
            return side % 2 == 0 ? bright : glow;
        return (side + segment) % 2 == 0 ? glow : shell;
    };
    Model m;
    m.Add(Lathe("bomb", {{0, -30}, {10, -22}, {14, -8}, {12, 8}, {6, 20}, {0, 30}}, 6, paint,
                {shell, shell}));
    m.Recentre();
    m.SetPose(Mat3{});
    return m;
}

Model BuildSpikes() {
    const Paint core = Matte(0.24, 0.34, 0.62), coreGlow = Glow(0.36, 0.68, 1.0);
    const Paint spike = Matte(0.62, 0.72, 0.9), tip = Glow(0.78, 0.93, 1.0);
    Model m;
    MeshPart ball = IcoSphere("core", 1, core);
    ball.MapPoints([](const Vec3& p) { return p * 38.0; });
    // Faces with index 3, 7, 11 and so on, every fourth, glow.
    ball.PaintEach([&](const Vec3&, const Vec3&, int i) { return i % 4 == 3 ? coreGlow : core; });
    m.Add(ball);
    // The icosahedron's corners.
    const double g = (1.0 + std::sqrt(5.0)) / 2.0;
    const Vec3 corners[] = {{-1, g, 0}, {1, g, 0}, {-1, -g, 0}, {1, -g, 0},
                            {0, -1, g}, {0, 1, g}, {0, -1, -g}, {0, 1, -g},
                            {g, 0, -1}, {g, 0, 1}, {-g, 0, -1}, {-g, 0, 1}};
    for (const Vec3& c : corners) {
        const Vec3 d = Normalized(c);
        // Each spike starts at radius 30, inside the core's 38, so its base is buried in the ball.
        m.Add(Spike("spike", d * 30, d, 11, 35, 4, spike, tip));
    }
    // FitLargest with 130 runs once the twelve spikes are added.
    m.Recentre().FitLargest(130);
    m.SetPose(Mat3{});
    return m;
}

} // namespace assetgen

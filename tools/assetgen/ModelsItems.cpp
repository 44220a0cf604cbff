#include "tools/assetgen/MeshShapes.h"
#include "tools/assetgen/Models.h"
#include "tools/assetgen/PictureFont.h"

#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

// Bonus cubes, the main menu's 3D letters and its high-score cube.
namespace assetgen {

namespace {

constexpr double kPi = std::numbers::pi;

// Turns a part built facing +Z onto the cube face whose outward axis is `face`.
Mat3 FaceTurn(int face) {
    switch (face) {
    case 0:
        return Mat3{};
    case 1:
        return Mat3::RotationY(kPi);
    case 2:
        return Mat3::RotationY(kPi / 2);
    case 3:
        return Mat3::RotationY(-kPi / 2);
    case 4:
        return Mat3::RotationX(-kPi / 2);
    default:
        return Mat3::RotationX(kPi / 2);
    }
}

Contour Regular(int n, double radius, double phase) {
    Contour c;
    for (int k = 0; k < n; ++k) {
        const double t = phase + 2 * kPi * k / n;
        c.push_back({radius * std::cos(t), radius * std::sin(t)});
    }
    return c;
}

// The emblem of each bonus kind, about half a unit across: the same signs as the HUD's icons
// would use, in outline.
std::vector<Contour> Emblem(int kind) {
    switch (kind) {
    case 1: // points: a cut gem
        return {{{0, 0.52}, {0.42, 0}, {0, -0.52}, {-0.42, 0}},
                {{0, 0.24}, {0.19, 0}, {0, -0.24}, {-0.19, 0}}};
    case 2: // an extra ship: an arrowhead
        return {{{0, 0.5}, {0.42, -0.4}, {0, -0.16}, {-0.42, -0.4}}};
    case 3: // shields: a crest
        return {{{-0.4, 0.42}, {0.4, 0.42}, {0.4, 0.02}, {0, -0.48}, {-0.4, 0.02}}};
    case 4: // shielded rotate: a ring
        return {Regular(8, 0.48, kPi / 8), Regular(8, 0.26, kPi / 8)};
    case 5: // bullet array: a cross
        return {{{-0.14, 0.48},
                 {0.14, 0.48},
                 {0.14, 0.14},
                 {0.48, 0.14},
                 {0.48, -0.14},
                 {0.14, -0.14},
                 {0.14, -0.48},
                 {-0.14, -0.48},
                 {-0.14, -0.14},
                 {-0.48, -0.14},
                 {-0.48, 0.14},
                 {-0.14, 0.14}}};
    case 6: { // bullet shield: a four-pointed star
        Contour star;
        for (int k = 0; k < 8; ++k) {
            const double t = kPi / 2 + k * kPi / 4;
            const double r = k % 2 == 0 ? 0.52 : 0.17;
            star.push_back({r * std::cos(t), r * std::sin(t)});
        }
        return {star};
    }
    default: // bullet stream: a bolt
        return {{{-0.1, 0.52},
                 {0.3, 0.52},
                 {0.08, 0.08},
                 {0.32, 0.08},
                 {-0.18, -0.52},
                 {-0.02, -0.04},
                 {-0.28, -0.04}}};
    }
}

Rgb KindColour(int kind) {
    static const Rgb colours[] = {{0.64, 0.2, 0.96}, {0.96, 0.12, 0.16}, {0.16, 0.36, 1.0},
                                  {1.0, 0.5, 0.06},  {0.4, 0.92, 0.16},  {0.08, 0.8, 0.74},
                                  {1.0, 0.84, 0.1}};
    return colours[std::clamp(kind, 1, 7) - 1];
}

} // namespace

Model BuildBonusCube(int kind) {
    const Rgb base = KindColour(kind);
    const Paint face{Scaled(base, 0.78), false};
    const Paint bevel{Mix(base, {1, 1, 1}, 0.35), false};
    const Paint mark{Mix(base, {1, 1, 1}, 0.55), true};
    Model m;
    m.Add(BevelBox("cube", {0.9, 0.9, 0.9}, 0.2,
                   [&](const Vec3&, bool isBevel) { return isBevel ? bevel : face; }));
    const std::vector<Contour> emblem = Emblem(kind);
    // The cube spins about Y: the emblem goes on the four faces that turn past the player.
    for (int f = 0; f < 4; ++f) {
        MeshPart e = Extrude("emblem", emblem, 0.84, 0.97, {mark, face, bevel, mark});
        e.Transform(FaceTurn(f));
        m.Add(e);
    }
    m.Recentre();
    m.SetPose(Mat3{});
    return m;
}

Model BuildMenuLetter(char letter) {
    // The game's block letters, standing in the XZ plane: read from +Y with the glyph's right
    // toward -X, 600 thick.
    const QPainterPath path = BlockTextPath(QString(QChar(letter)), 3500);
    std::vector<Contour> contours;
    for (const QPolygonF& poly : path.toSubpathPolygons()) {
        Contour c;
        for (const QPointF& p : poly)
            c.push_back({p.x(), -p.y()});
        c = Cleaned(c, 1.0);
        if (c.size() >= 3)
            contours.push_back(c);
    }
    if (contours.empty())
        throw std::logic_error("no outline for a menu letter");
    // The outline with the largest area is the letter; the others are its counters.
    std::stable_sort(contours.begin(), contours.end(), [](const Contour& a, const Contour& b) {
        return std::abs(SignedArea(a)) > std::abs(SignedArea(b));
    });
    const Paint gold = Matte(1.0, 0.78, 0.2), goldBright = Matte(1.0, 0.9, 0.52);
    const Paint bronze = Matte(0.74, 0.44, 0.1);
    MeshPart glyph =
        Extrude("glyph", contours, -300, 300, {gold, gold, bronze, goldBright}, 110, 110);
    glyph.Transform(Mat3::Columns({-1, 0, 0}, {0, 0, 1}, {0, 1, 0}));
    Model m;
    m.Add(glyph).Recentre();
    const double k = 3500 / m.Bounds().Size().z;
    m.Scale({k, k, k});
    m.SetPose(Mat3::Columns({-1, 0, 0}, {0, 0, 1}, {0, 1, 0}));
    return m;
}

Model BuildHighScoreCube() {
    // A gold frame round dark panels, a trophy raised on every face.
    const Paint gold = Matte(1.0, 0.76, 0.18), goldBright = Matte(1.0, 0.9, 0.5);
    const Paint panel = Matte(0.08, 0.07, 0.15);
    Model m;
    m.Add(BoxPart("panels", {-37, -37, -37}, {37, 37, 37}, panel));
    for (int a = 0; a < 3; ++a)
        for (double sb : {-1.0, 1.0})
            for (double sc : {-1.0, 1.0}) {
                double centre[3], half[3];
                const int b = (a + 1) % 3, c = (a + 2) % 3;
                centre[a] = 0;
                half[a] = 31;
                centre[b] = sb * 35.5;
                centre[c] = sc * 35.5;
                half[b] = half[c] = 4.5;
                m.Add(
                    BevelBox("beam", {half[0], half[1], half[2]}, 1.6,
                             [&](const Vec3&, bool isBevel) { return isBevel ? goldBright : gold; })
                        .Translate({centre[0], centre[1], centre[2]}));
            }
    for (double sx : {-1.0, 1.0})
        for (double sy : {-1.0, 1.0})
            for (double sz : {-1.0, 1.0}) {
                const Vec3 c{sx * 35.5, sy * 35.5, sz * 35.5};
                m.Add(BoxPart("corner", c - Vec3{4.5, 4.5, 4.5}, c + Vec3{4.5, 4.5, 4.5},
                              goldBright));
            }
    const Contour cup = {{-13, -22}, {13, -22}, {13, -17}, {4, -15},  {3, -7},  {10, -4},
                         {14, 2},    {16, 2},   {21, 6},   {21, 14},  {16, 19}, {16, 22},
                         {-16, 22},  {-16, 19}, {-21, 14}, {-21, 6},  {-16, 2}, {-14, 2},
                         {-10, -4},  {-3, -7},  {-4, -15}, {-13, -17}};
    const Contour rightHandle = {{15, 6}, {19, 7.5}, {19, 13}, {15, 15}};
    const Contour leftHandle = {{-15, 6}, {-15, 15}, {-19, 13}, {-19, 7.5}};
    const Paint trophy = Matte(1.0, 0.84, 0.3), trophyEdge = Matte(0.86, 0.56, 0.12);
    for (int f = 0; f < 6; ++f) {
        MeshPart t = Extrude("trophy", {cup, rightHandle, leftHandle}, 36, 39.5,
                             {trophy, panel, trophyEdge, trophy});
        t.Transform(FaceTurn(f));
        m.Add(t);
    }
    m.Recentre();
    m.SetPose(Mat3{});
    return m;
}

} // namespace assetgen

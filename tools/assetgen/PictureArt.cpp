/*
 * Draws the game's sprites, bonus icons, planets, star fields and space backdrop with QPainter.
 * Most sprite routines save the painter, move the origin to the sprite's centre and rotate and
 * scale it, so the shape is described in a unit square of about -0.5 to 0.5. They then draw and
 * restore the painter. Symmetric outlines are built from their right half by Mirrored, and soft
 * light comes from DrawGlow's radial gradient. Rocks, planets, stars and the backdrop take a seed
 * for SynthRandom or FractalNoise, so the same arguments give the same picture.
 */
#include "tools/assetgen/PictureArt.h"

#include "tools/assetgen/PictureFont.h"
#include "tools/assetgen/SynthRandom.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace assetgen {

namespace {

constexpr double kPi = std::numbers::pi;

// A closed outline from its right half, listed from the top of the centre line to the bottom.
QPolygonF Mirrored(std::initializer_list<QPointF> rightHalf) {
    std::vector<QPointF> half(rightHalf);
    QPolygonF poly;
    for (const QPointF& p : half)
        poly << p;
    // Points on the centre line (abs x at most 1e-9) are not copied, so the top and bottom appear
    // once. For example, (0,-0.5),(0.05,-0.37),(0,0.44) becomes
    // (0,-0.5),(0.05,-0.37),(0,0.44),(-0.05,-0.37).
    for (auto it = half.rbegin(); it != half.rend(); ++it)
        if (std::abs(it->x()) > 1e-9)
            poly << QPointF(-it->x(), it->y());
    return poly;
}

// Negating x mirrors the shape across the y axis, and reversing the order keeps its winding
// direction as in the input.
QPolygonF MirrorX(const QPolygonF& poly) {
    QPolygonF out;
    for (auto it = poly.rbegin(); it != poly.rend(); ++it)
        out << QPointF(-it->x(), it->y());
    return out;
}

// Alpha is clamped to 0..1, so callers can pass scaled values such as alphaF() * 0.45 directly.
QColor WithAlpha(QColor c, double alpha) {
    c.setAlphaF(std::clamp(alpha, 0.0, 1.0));
    return c;
}

// A round-capped line, so a wide pen draws a pill shape. The painter's pen is left set to it.
void Capsule(QPainter& painter, QPointF from, QPointF to, double width, QColor colour) {
    painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(from, to);
}

} // namespace

// Kinds 1 to 7 have their own colour; every other value, 0 and negatives included, gets the
// grey-blue default.
QColor BonusColour(int kind) {
    // The cubes' colours, so that a caught cube and its slot icon match.
    switch (kind) {
    case 1:
        return QColor::fromRgbF(0.64f, 0.2f, 0.96f); // purple: 1000 points
    case 2:
        return QColor::fromRgbF(0.96f, 0.12f, 0.16f); // red: extra life
    case 3:
        return QColor::fromRgbF(0.16f, 0.36f, 1.0f); // blue: shields
    case 4:
        return QColor::fromRgbF(1.0f, 0.5f, 0.06f); // orange: shielded rotate
    case 5:
        return QColor::fromRgbF(0.4f, 0.92f, 0.16f); // green: bullet array
    case 6:
        return QColor::fromRgbF(0.08f, 0.8f, 0.74f); // teal: bullet shield
    case 7:
        return QColor::fromRgbF(1.0f, 0.84f, 0.1f); // yellow: bullet stream
    default:
        return QColor(70, 80, 120);
    }
}

// Fades from colour at the centre to 45% of its alpha at 35% of the radius, and to fully clear at
// the edge. A zero or negative radius draws nothing.
void DrawGlow(QPainter& painter, QPointF centre, double radius, QColor colour) {
    if (radius <= 0.0)
        return;
    QRadialGradient g(centre, radius);
    g.setColorAt(0.0, colour);
    g.setColorAt(0.35, WithAlpha(colour, colour.alphaF() * 0.45));
    g.setColorAt(1.0, WithAlpha(colour, 0.0));
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(g);
    painter.drawEllipse(centre, radius, radius);
    painter.restore();
}

// heading is in radians and is turned into degrees for QPainter. After scaling by length the ship
// runs from y -0.5 at the nose to 0.5 at the tail, and every pen width is also a fraction of the
// length.
void DrawFighterTop(QPainter& painter, QPointF centre, double length, double heading,
                    double engineGlow) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.translate(centre);
    painter.rotate(heading * 180.0 / kPi);
    painter.scale(length, length);

    // The glows are drawn before the hull, so the hull covers their forward part. Their radii
    // scale with engineGlow, and a zero or negative value skips them.
    if (engineGlow > 0.0) {
        DrawGlow(painter, QPointF(0, 0.5), 0.16 * engineGlow, QColor(120, 240, 255, 230));
        DrawGlow(painter, QPointF(0, 0.47), 0.07 * engineGlow, QColor(235, 252, 255, 255));
    }

    // The right half from nose to tail centre; Mirrored adds the left.
    const QPolygonF hull = Mirrored({{0, -0.5},
                                     {0.05, -0.37},
                                     {0.085, -0.15},
                                     {0.12, -0.02},
                                     {0.455, 0.24},
                                     {0.47, 0.34},
                                     {0.30, 0.33},
                                     {0.17, 0.30},
                                     {0.15, 0.42},
                                     {0.07, 0.47},
                                     {0, 0.44}});
    QLinearGradient metal(QPointF(-0.35, -0.45), QPointF(0.35, 0.45));
    metal.setColorAt(0.0, QColor(236, 242, 250));
    metal.setColorAt(0.55, QColor(176, 192, 214));
    metal.setColorAt(1.0, QColor(112, 130, 158));
    painter.setPen(QPen(QColor(8, 14, 30), 0.02, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(metal);
    painter.drawPolygon(hull);

    // Dark wing panels give the hull its shape from above.
    const QPolygonF panel{{0.14, 0.03}, {0.40, 0.235}, {0.41, 0.29}, {0.19, 0.27}};
    // Each panel is drawn as given on the right and through MirrorX on the left.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(36, 50, 80));
    painter.drawPolygon(panel);
    painter.drawPolygon(MirrorX(panel));

    // Spine.
    QLinearGradient spine(QPointF(-0.05, 0), QPointF(0.05, 0));
    spine.setColorAt(0.0, QColor(90, 108, 138));
    spine.setColorAt(0.5, QColor(200, 214, 232));
    spine.setColorAt(1.0, QColor(70, 86, 112));
    painter.setBrush(spine);
    // A narrow raised strip down the centre line, from behind the nose to the tail.
    painter.drawPolygon(Mirrored({{0, -0.34}, {0.045, -0.08}, {0.055, 0.36}, {0, 0.40}}));

    // Neon leading edges.
    painter.setPen(QPen(QColor(64, 232, 255), 0.026, Qt::SolidLine, Qt::RoundCap));
    // These lines run just inside the hull's wing edge from (0.12, -0.02) to (0.455, 0.24).
    painter.drawLine(QPointF(0.135, 0.0), QPointF(0.44, 0.245));
    painter.drawLine(QPointF(-0.135, 0.0), QPointF(-0.44, 0.245));

    // Fins.
    const QPolygonF fin{{0.095, 0.15}, {0.13, 0.15}, {0.14, 0.37}, {0.105, 0.37}};
    painter.setPen(QPen(QColor(8, 14, 30), 0.012));
    painter.setBrush(QColor(28, 40, 64));
    painter.drawPolygon(fin);
    painter.drawPolygon(MirrorX(fin));

    // Canopy.
    QLinearGradient glass(QPointF(0, -0.32), QPointF(0, -0.08));
    glass.setColorAt(0.0, QColor(150, 250, 255));
    glass.setColorAt(0.5, QColor(40, 170, 230));
    glass.setColorAt(1.0, QColor(12, 44, 96));
    painter.setPen(QPen(QColor(8, 14, 30), 0.012));
    painter.setBrush(glass);
    // The canopy is a tall ellipse centred 0.2 behind the middle, toward the nose; the small pale
    // ellipse after it is a highlight set up and left.
    painter.drawEllipse(QPointF(0, -0.2), 0.042, 0.12);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(240, 252, 255, 200));
    painter.drawEllipse(QPointF(-0.012, -0.25), 0.012, 0.04);

    // Nozzles and wing-tip lights.
    painter.setBrush(QColor(20, 26, 40));
    // Nozzle blocks at y 0.40 to 0.45, at the hull's rear. The glow strips and the wing-tip lights
    // share one cyan brush.
    painter.drawRect(QRectF(-0.085, 0.40, 0.06, 0.05));
    painter.drawRect(QRectF(0.025, 0.40, 0.06, 0.05));
    painter.setBrush(QColor(120, 240, 255));
    painter.drawRect(QRectF(-0.075, 0.435, 0.04, 0.015));
    painter.drawRect(QRectF(0.035, 0.435, 0.04, 0.015));
    painter.drawEllipse(QPointF(0.45, 0.31), 0.018, 0.018);
    painter.drawEllipse(QPointF(-0.45, 0.31), 0.018, 0.018);
    painter.restore();
}

// No rotation. width scales both axes, so the hull runs from x -0.5 to 0.5 and from y -0.17 to
// 0.14. lights acts as a 0..1 level for the engine glows, the bay and the running lights.
void DrawMothership(QPainter& painter, QPointF centre, double width, double lights) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.translate(centre);
    painter.scale(width, width);

    const QPolygonF hull = Mirrored({{0, -0.17},
                                     {0.18, -0.09},
                                     {0.50, 0.07},
                                     {0.48, 0.12},
                                     {0.36, 0.09},
                                     {0.30, 0.14},
                                     {0.20, 0.085},
                                     {0.14, 0.13},
                                     {0.06, 0.085},
                                     {0, 0.12}});
    // Engine wash behind the trailing edge.
    for (double x : {-0.30, -0.14, 0.14, 0.30})
        DrawGlow(painter, QPointF(x, 0.13), 0.06 * (0.6 + 0.4 * lights), QColor(255, 60, 180, 170));

    // The engine glows above are painted before the hull, so only their parts past the trailing
    // edge show. Their radius is 0.036 at lights 0 and 0.06 at lights 1.
    QLinearGradient skin(QPointF(0, -0.17), QPointF(0, 0.14));
    skin.setColorAt(0.0, QColor(150, 104, 230));
    skin.setColorAt(0.35, QColor(92, 50, 168));
    skin.setColorAt(1.0, QColor(30, 14, 62));
    painter.setPen(QPen(QColor(14, 4, 30), 0.006, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(skin);
    painter.drawPolygon(hull);

    // Leading-edge sheen and panel seams.
    const QPolygonF sheen =
        Mirrored({{0, -0.165}, {0.18, -0.085}, {0.49, 0.072}, {0.18, -0.06}, {0, -0.13}});
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(190, 160, 250, 150));
    painter.drawPolygon(sheen);
    painter.setPen(QPen(QColor(24, 8, 48, 200), 0.004));
    for (double x : {0.08, 0.17, 0.27, 0.37}) {
        // yLead follows the leading edge from (0, -0.17) to (0.5, 0.07), with slope 0.24 / 0.5,
        // plus 0.02 so the seam starts just inside it; at x = 0.17 it is about -0.068. Each seam
        // runs to y = 0.09, leaning 5% inward.
        const double yLead = -0.17 + x * (0.24 / 0.5) + 0.02;
        painter.drawLine(QPointF(x, yLead), QPointF(x * 0.95, 0.09));
        painter.drawLine(QPointF(-x, yLead), QPointF(-x * 0.95, 0.09));
    }

    // Weapons bay: dark slot with a hot glow inside.
    painter.setPen(QPen(QColor(10, 2, 20), 0.004));
    painter.setBrush(QColor(18, 4, 30));
    painter.drawRoundedRect(QRectF(-0.075, -0.06, 0.15, 0.07), 0.015, 0.015);
    QLinearGradient bay(QPointF(0, -0.06), QPointF(0, 0.01));
    // For lights from 0 to 1, the bay's alpha runs 90 to 210 at the top and 40 to 100 at the
    // bottom.
    bay.setColorAt(0.0, QColor(255, 80, 170, static_cast<int>(90 + 120 * lights)));
    bay.setColorAt(1.0, QColor(255, 170, 80, static_cast<int>(40 + 60 * lights)));
    painter.setPen(Qt::NoPen);
    painter.setBrush(bay);
    painter.drawRoundedRect(QRectF(-0.06, -0.05, 0.12, 0.045), 0.01, 0.01);

    // Hot-pink running lights along the leading edge.
    for (int i = 1; i <= 7; ++i) {
        // t = i / 8 for i = 1 to 7 places seven lights per side, at x 0.06 to 0.42, along the same
        // edge line and 0.012 inside it.
        const double t = i / 8.0;
        const double x = 0.48 * t;
        const double y = -0.17 + 0.24 * t + 0.012;
        // The phase steps 0.9 rad per light, and lights turns the sine one full cycle over 0..1.
        // At lights 0, a is 0.35 for every light; at lights 1 it varies between 0.35 and 1.
        const double phase = 0.5 + 0.5 * std::sin(lights * 2 * kPi + i * 0.9);
        const double a = 0.35 + 0.65 * lights * phase;
        for (double sx : {x, -x}) {
            DrawGlow(painter, QPointF(sx, y), 0.028,
                     QColor(255, 60, 170, static_cast<int>(200 * a)));
            painter.setBrush(QColor(255, 200, 235));
            painter.drawEllipse(QPointF(sx, y), 0.006, 0.006);
        }
    }
    painter.restore();
}

// bank narrows the ship horizontally by cos(bank) instead of rotating it. The floor of 0.25 keeps
// a sliver edge-on: bank = pi/2 gives a quarter width.
void DrawDiver(QPainter& painter, QPointF centre, double size, double bank) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.translate(centre);
    painter.scale(size * std::max(0.25, std::cos(bank)), size);
    // The exhaust glow sits at the top, at y -0.46; the hull's tip at y 0.5 points down.
    DrawGlow(painter, QPointF(0, -0.46), 0.22, QColor(255, 150, 40, 220));
    const QPolygonF hull = Mirrored({{0, -0.40},
                                     {0.08, -0.45},
                                     {0.12, -0.22},
                                     {0.40, -0.30},
                                     {0.44, -0.08},
                                     {0.10, 0.20},
                                     {0, 0.5}});
    QLinearGradient skin(QPointF(-0.4, -0.4), QPointF(0.4, 0.4));
    skin.setColorAt(0.0, QColor(84, 70, 96));
    skin.setColorAt(1.0, QColor(28, 22, 36));
    painter.setPen(QPen(QColor(8, 6, 12), 0.03, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(skin);
    painter.drawPolygon(hull);
    // Two orange strips along the wings, mirrored about the centre.
    painter.setPen(QPen(QColor(255, 138, 30), 0.05, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(0.13, -0.18), QPointF(0.38, -0.24));
    painter.drawLine(QPointF(-0.13, -0.18), QPointF(-0.38, -0.24));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 190, 90));
    painter.drawPolygon(Mirrored({{0, 0.05}, {0.05, 0.12}, {0, 0.32}}));
    painter.restore();
}

// A grid of 9 by 7 cells, each size / 9. Taking 3.5 cells from centre.y centres the seven rows
// vertically. There is no transform, so size is in the caller's units.
void DrawInvader(QPainter& painter, QPointF centre, double size, int frame) {
    static const char* const kFrames[2][7] = {
        {"...XXX...", ".XXXXXXX.", "XX.XXX.XX", "XXXXXXXXX", "..X...X..", ".X.X.X.X.", "X.......X"},
        {"...XXX...", ".XXXXXXX.", "XX.XXX.XX", "XXXXXXXXX", ".X.....X.", "X..X.X..X",
         ".X.....X."}};
    const double cell = size / 9.0;
    const double left = centre.x() - size / 2.0;
    const double top = centre.y() - cell * 3.5;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    // frame & 1 maps any int, negative ones included, to frame 0 or 1.
    const char* const* rows = kFrames[frame & 1];
    // Extrusion: a darker copy a little below and right.
    for (int pass = 0; pass < 2; ++pass) {
        // Pass 0 draws a dark copy offset 0.35 cell down and right, and pass 1 the bright copy on
        // top. Each cell is 0.5 oversize so neighbours overlap and no seams show with antialiasing
        // off.
        painter.setBrush(pass == 0 ? QColor(40, 110, 16) : QColor(150, 255, 60));
        const double off = pass == 0 ? cell * 0.35 : 0.0;
        for (int r = 0; r < 7; ++r)
            for (int c = 0; c < 9; ++c)
                if (rows[r][c] == 'X')
                    painter.drawRect(QRectF(left + c * cell + off, top + r * cell + off, cell + 0.5,
                                            cell + 0.5));
    }
    // Row 2, "XX.XXX.XX", leaves holes at columns 2 and 6. Filling them dark makes the eyes and
    // covers the offset dark copy showing through.
    painter.setBrush(QColor(20, 10, 30));
    painter.drawRect(QRectF(left + 2 * cell, top + 2 * cell, cell, cell));
    painter.drawRect(QRectF(left + 6 * cell, top + 2 * cell, cell, cell));
    painter.restore();
}

void DrawSpikeBall(QPainter& painter, QPointF centre, double size, double spin) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.translate(centre);
    painter.rotate(spin * 180.0 / kPi);
    painter.scale(size, size);
    DrawGlow(painter, QPointF(0, 0), 0.6, QColor(176, 76, 255, 90));
    painter.setPen(QPen(QColor(20, 6, 36), 0.02));
    // Ten spikes 36 degrees apart. Each is a triangle from two base points 0.28 rad either side,
    // at radius 0.24, out to a tip at 0.5, alternating light and dark.
    for (int i = 0; i < 10; ++i) {
        const double a = i * 2 * kPi / 10;
        const QPointF tip(std::cos(a) * 0.5, std::sin(a) * 0.5);
        const QPointF l(std::cos(a - 0.28) * 0.24, std::sin(a - 0.28) * 0.24);
        const QPointF r(std::cos(a + 0.28) * 0.24, std::sin(a + 0.28) * 0.24);
        painter.setBrush(i % 2 ? QColor(214, 150, 255) : QColor(150, 80, 230));
        painter.drawPolygon(QPolygonF{l, tip, r});
    }
    QRadialGradient ball(QPointF(-0.08, -0.08), 0.3);
    ball.setColorAt(0.0, QColor(230, 190, 255));
    ball.setColorAt(0.5, QColor(140, 60, 220));
    ball.setColorAt(1.0, QColor(50, 16, 90));
    painter.setBrush(ball);
    // The core, of radius 0.26, covers the spike bases. Its gradient centre is offset up and left
    // for a highlight.
    painter.drawEllipse(QPointF(0, 0), 0.26, 0.26);
    painter.restore();
}

void DrawSeeker(QPainter& painter, QPointF centre, double size, double heading) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.translate(centre);
    painter.rotate(heading * 180.0 / kPi);
    painter.scale(size, size);
    // Nose toward +y (down the screen) when heading is 0; exhaust behind it.
    DrawGlow(painter, QPointF(0, -0.55), 0.3, QColor(255, 140, 40, 220));
    DrawGlow(painter, QPointF(0, -0.5), 0.12, QColor(255, 240, 200, 255));
    // The tail fins are drawn before the body so the body covers their roots.
    const QPolygonF fins =
        Mirrored({{0, -0.30}, {0.22, -0.48}, {0.22, -0.36}, {0.07, -0.15}, {0, -0.15}});
    painter.setPen(QPen(QColor(10, 6, 6), 0.025));
    painter.setBrush(QColor(190, 40, 30));
    painter.drawPolygon(fins);
    QLinearGradient body(QPointF(-0.08, 0), QPointF(0.08, 0));
    body.setColorAt(0.0, QColor(120, 124, 136));
    body.setColorAt(0.5, QColor(236, 238, 244));
    body.setColorAt(1.0, QColor(90, 92, 104));
    painter.setBrush(body);
    // The body runs from y -0.46 to 0.30, and the red nose cone is drawn over its end, out to the
    // tip at 0.5.
    painter.drawRoundedRect(QRectF(-0.08, -0.46, 0.16, 0.76), 0.06, 0.06);
    painter.setBrush(QColor(255, 90, 40));
    painter.drawPolygon(QPolygonF{{-0.08, 0.28}, {0.08, 0.28}, {0, 0.5}});
    painter.restore();
}

// No transform, so it works directly in the caller's coordinates. The random values are drawn in
// the same order every time and spin is only added to the angles, so the same seed gives the same
// rock, just turned.
void DrawRock(QPainter& painter, QPointF centre, double size, double spin, std::uint32_t seed) {
    SynthRandom random(seed);
    QPolygonF outline;
    const int n = 13;
    for (int i = 0; i < n; ++i) {
        const double a = i * 2 * kPi / n + spin;
        // Each of the 13 vertices lies between 72% and 100% of half the size from the centre.
        const double r = size * 0.5 * random.Range(0.72, 1.0);
        outline << QPointF(centre.x() + std::cos(a) * r, centre.y() + std::sin(a) * r);
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    QRadialGradient stone(centre + QPointF(-size * 0.18, -size * 0.2), size * 0.7);
    stone.setColorAt(0.0, QColor(156, 140, 126));
    stone.setColorAt(0.55, QColor(94, 82, 74));
    stone.setColorAt(1.0, QColor(32, 28, 30));
    // The pen is at least 1 unit wide, so small rocks keep a visible edge.
    painter.setPen(QPen(QColor(110, 160, 255, 150), std::max(1.0, size * 0.03)));
    painter.setBrush(stone);
    painter.drawPolygon(outline);
    painter.setPen(Qt::NoPen);
    // Four craters, each a dark ellipse up to 0.28 of the size from the centre, with a paler,
    // smaller ellipse up and left of its middle.
    for (int i = 0; i < 4; ++i) {
        const double a = random.Range(0, 2 * kPi) + spin;
        const double d = random.Range(0.0, 0.28) * size;
        const double r = random.Range(0.06, 0.12) * size;
        const QPointF c(centre.x() + std::cos(a) * d, centre.y() + std::sin(a) * d);
        painter.setBrush(QColor(30, 24, 24, 150));
        painter.drawEllipse(c, r, r * 0.8);
        painter.setBrush(QColor(170, 156, 140, 90));
        painter.drawEllipse(c + QPointF(-r * 0.25, -r * 0.25), r * 0.5, r * 0.35);
    }
    painter.restore();
}

// spin moves only the rim lights; the disc and dome are fixed.
void DrawSaucer(QPainter& painter, QPointF centre, double size, double spin) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.translate(centre);
    painter.scale(size, size);
    DrawGlow(painter, QPointF(0, 0.05), 0.6, QColor(80, 255, 200, 60));
    QLinearGradient disc(QPointF(0, -0.12), QPointF(0, 0.14));
    disc.setColorAt(0.0, QColor(190, 200, 214));
    disc.setColorAt(1.0, QColor(50, 56, 70));
    painter.setPen(QPen(QColor(10, 12, 20), 0.02));
    painter.setBrush(disc);
    painter.drawEllipse(QPointF(0, 0.02), 0.5, 0.14);
    QRadialGradient dome(QPointF(-0.04, -0.16), 0.2);
    dome.setColorAt(0.0, QColor(200, 255, 240));
    dome.setColorAt(1.0, QColor(20, 140, 120));
    painter.setBrush(dome);
    // Angles are in 1/16 of a degree, so 0 to 180 * 16 is the upper half of a radius-0.2 circle
    // centred at (0, -0.04), its flat side on the disc.
    painter.drawChord(QRectF(-0.2, -0.24, 0.4, 0.4), 0, 180 * 16);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 8; ++i) {
        // Eight lights 45 degrees apart. x = 0.42 sin(a) slides them across as spin grows, and a
        // light with cos(a) < 0 is skipped.
        const double a = spin + i * 2 * kPi / 8;
        const double s = std::sin(a);
        if (std::cos(a) < 0)
            continue; // far side of the rim
        painter.setBrush(i % 2 ? QColor(255, 230, 80) : QColor(90, 255, 210));
        painter.drawEllipse(QPointF(s * 0.42, 0.05), 0.035, 0.025);
    }
    painter.restore();
}

// Designed on a 50 by 50 grid scaled to the cell, so a non-square cell stretches the icon.
void DrawBonusIcon(QPainter& painter, QRectF cell, int kind) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.translate(cell.topLeft());
    painter.scale(cell.width() / 50.0, cell.height() / 50.0);
    // A kind of 0 or below draws an empty slot outline; the painter is restored before the early
    // return so the save is balanced.
    if (kind <= 0) {
        painter.setPen(QPen(QColor(58, 68, 112), 2.0));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(5, 5, 40, 40), 7, 7);
        painter.setPen(QPen(QColor(36, 42, 72), 1.0));
        painter.drawRoundedRect(QRectF(9, 9, 32, 32), 5, 5);
        painter.restore();
        return;
    }
    // The tile is shaded from lighter(135) at the top to darker(190) at the bottom, with a thin
    // light inner rim.
    const QColor base = BonusColour(kind);
    QLinearGradient tile(QPointF(0, 3), QPointF(0, 47));
    tile.setColorAt(0.0, base.lighter(135));
    tile.setColorAt(0.5, base);
    tile.setColorAt(1.0, base.darker(190));
    painter.setPen(QPen(QColor(12, 10, 24), 2.5));
    painter.setBrush(tile);
    painter.drawRoundedRect(QRectF(3.5, 3.5, 43, 43), 8, 8);
    painter.setPen(QPen(WithAlpha(base.lighter(170), 0.8), 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(6.5, 6.5, 37, 37), 6, 6);

    const QColor ink(244, 244, 244);
    const QColor shade(14, 10, 30, 150);
    // A lambda, so the emblem can be drawn twice: first in translucent dark, offset by (1.2, 1.4)
    // as a drop shadow, then in light ink on top. Kinds above 7 get a default-coloured tile with
    // no emblem.
    auto emblem = [&](const QColor& colour, QPointF shift) {
        painter.save();
        painter.translate(shift);
        const QPointF c(25, 25);
        switch (kind) {
        case 1: { // points
            QPainterPath text = BlockTextPath(QStringLiteral("1000"), 10.0);
            const double w = BlockTextWidth(QStringLiteral("1000"), 10.0);
            // Centred horizontally using the width BlockTextWidth gives for the same text and
            // size.
            text.translate(25 - w / 2, 30);
            painter.setPen(Qt::NoPen);
            painter.setBrush(colour);
            painter.drawPath(text);
            QPolygonF star;
            // Ten points starting straight up, alternating radius 6 and 2.6, form a five-pointed
            // star centred at (25, 13.5), above the text.
            for (int i = 0; i < 10; ++i) {
                const double a = -kPi / 2 + i * kPi / 5;
                const double r = i % 2 ? 2.6 : 6.0;
                star << QPointF(25 + std::cos(a) * r, 13.5 + std::sin(a) * r);
            }
            painter.drawPolygon(star);
            break;
        }
        case 2: { // an extra ship
            // The outline spans about plus or minus 14 units around the origin and is moved to the
            // cell centre when drawn.
            const QPolygonF ship =
                Mirrored({{0, -14}, {3, -6}, {4, 0}, {14, 9}, {14, 12}, {5, 10}, {4, 14}, {0, 12}});
            painter.setPen(Qt::NoPen);
            painter.setBrush(colour);
            painter.drawPolygon(ship.translated(c));
            break;
        }
        case 3:
        case 4: { // shield crest; the rotating one is ringed by arrows
            // The crest shrinks to 72% for kind 4 so the radius-15.5 ring fits around it.
            const double s = kind == 3 ? 1.0 : 0.72;
            QPainterPath crest;
            crest.moveTo(c + QPointF(0, -15 * s));
            crest.cubicTo(c + QPointF(6 * s, -11 * s), c + QPointF(11 * s, -12 * s),
                          c + QPointF(13 * s, -12 * s));
            crest.cubicTo(c + QPointF(13 * s, 2 * s), c + QPointF(8 * s, 10 * s),
                          c + QPointF(0, 16 * s));
            crest.cubicTo(c + QPointF(-8 * s, 10 * s), c + QPointF(-13 * s, 2 * s),
                          c + QPointF(-13 * s, -12 * s));
            crest.cubicTo(c + QPointF(-11 * s, -12 * s), c + QPointF(-6 * s, -11 * s),
                          c + QPointF(0, -15 * s));
            painter.setPen(QPen(colour, 3.0 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(crest);
            painter.setPen(QPen(colour, 2.2 * s, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(c + QPointF(0, -9 * s), c + QPointF(0, 10 * s));
            painter.drawLine(c + QPointF(-8 * s, -3 * s), c + QPointF(8 * s, -3 * s));
            if (kind == 4) {
                painter.setPen(QPen(colour, 2.4, Qt::SolidLine, Qt::FlatCap));
                const QRectF ring(c.x() - 15.5, c.y() - 15.5, 31, 31);
                // The arcs run from 30 to 140 degrees and from 210 to 320 degrees, in 1/16-degree
                // units.
                painter.drawArc(ring, 30 * 16, 110 * 16);
                painter.drawArc(ring, 210 * 16, 110 * 16);
                painter.setPen(Qt::NoPen);
                painter.setBrush(colour);
                // Arrowheads at the ends of the arcs, turning the same way round.
                for (double degrees : {140.0, 320.0}) {
                    // Qt measures arc angles counter-clockwise with y pointing down, so the ring
                    // point is (cos a, -sin a). ahead is its derivative, the direction of
                    // increasing angle, so both heads carry their arcs on counter-clockwise. Each
                    // head has its tip 5 units ahead and a base 8 wide.
                    const double a = degrees * kPi / 180.0;
                    const QPointF end = c + QPointF(std::cos(a), -std::sin(a)) * 15.5;
                    const QPointF ahead(-std::sin(a), -std::cos(a));
                    const QPointF side(ahead.y(), -ahead.x());
                    painter.drawPolygon(
                        QPolygonF{end + ahead * 5.0, end + side * 4.0, end - side * 4.0});
                }
            }
            break;
        }
        case 5: { // a fan of shots
            // Five shots 0.36 rad apart, from -0.72 to 0.72 rad around straight up. Each runs from
            // 9 to 25 units out from (25, 38), with a dot at the source.
            for (int i = -2; i <= 2; ++i) {
                const double a = i * 0.36;
                const QPointF from = QPointF(25, 38) + QPointF(std::sin(a), -std::cos(a)) * 9;
                const QPointF to = QPointF(25, 38) + QPointF(std::sin(a), -std::cos(a)) * 25;
                Capsule(painter, from, to, 3.6, colour);
            }
            painter.setPen(Qt::NoPen);
            painter.setBrush(colour);
            painter.drawEllipse(QPointF(25, 38), 3.5, 3.5);
            break;
        }
        case 6: { // shots orbiting the ship
            painter.setPen(QPen(colour, 1.4, Qt::DotLine));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(c, 13, 13);
            painter.setPen(Qt::NoPen);
            painter.setBrush(colour);
            // Six shots 60 degrees apart, turned 0.3 rad, on a dotted ring of radius 13 around an
            // arrow-shaped ship.
            for (int i = 0; i < 6; ++i) {
                const double a = i * kPi / 3 + 0.3;
                painter.drawEllipse(c + QPointF(std::cos(a), std::sin(a)) * 13, 3.6, 3.6);
            }
            painter.drawPolygon(QPolygonF{c + QPointF(0, -6), c + QPointF(5, 5), c + QPointF(0, 3),
                                          c + QPointF(-5, 5)});
            break;
        }
        case 7: { // a stream of shots
            // Three shots up the centre starting at y 10, 21 and 32, flanked by four thin speed
            // lines.
            for (int i = 0; i < 3; ++i) {
                const double y = 10 + i * 11;
                Capsule(painter, QPointF(25, y), QPointF(25, y + 4), 5.0, colour);
            }
            painter.setPen(QPen(colour, 1.6, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(QPointF(16, 16), QPointF(16, 32));
            painter.drawLine(QPointF(34, 16), QPointF(34, 32));
            painter.drawLine(QPointF(12, 22), QPointF(12, 38));
            painter.drawLine(QPointF(38, 22), QPointF(38, 38));
            break;
        }
        default:
            break;
        }
        painter.restore();
    };
    emblem(shade, QPointF(1.2, 1.4));
    emblem(ink, QPointF(0, 0));
    painter.restore();
}

// light points toward the lit side, and its length does not matter. seed fixes the cloud bands.
void DrawPlanet(QPainter& painter, QPointF centre, double radius, QColor surface, QColor band,
                QColor atmosphere, QPointF light, std::uint32_t seed) {
    const double len = std::hypot(light.x(), light.y());
    // A zero light vector falls back to (-0.7, -0.7), which is used without normalising.
    const QPointF dir = len > 0 ? light / len : QPointF(-0.7, -0.7);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);

    // Outer haze.
    QRadialGradient haze(centre, radius * 1.25);
    // The haze radius is 1.25 r, so the stops at 0.78 and 0.81 fall near 0.975 r and 1.01 r. The
    // result is a thin ring peaking at alpha 0.35 just outside the disc and fading out by 1.25 r.
    haze.setColorAt(0.78, WithAlpha(atmosphere, 0.0));
    haze.setColorAt(0.81, WithAlpha(atmosphere, 0.35));
    haze.setColorAt(1.0, WithAlpha(atmosphere, 0.0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(haze);
    painter.drawEllipse(centre, radius * 1.25, radius * 1.25);

    QPainterPath disc;
    disc.addEllipse(centre, radius, radius);
    // Clipped to the disc so the body, bands and night side stay inside it.
    painter.setClipPath(disc);
    // The gradient centre is moved 0.45 r toward the light, so the lit side is lightest.
    QRadialGradient body(centre + dir * radius * 0.45, radius * 1.4);
    body.setColorAt(0.0, surface.lighter(150));
    body.setColorAt(0.5, surface);
    body.setColorAt(1.0, surface.darker(250));
    painter.setBrush(body);
    painter.drawEllipse(centre, radius, radius);

    // Cloud bands, tilted a little.
    SynthRandom random(seed);
    // The bands are drawn in a frame rotated -18 degrees about the centre. Each is 2.4 r wide, so
    // it still crosses the whole disc after rotation.
    painter.translate(centre);
    painter.rotate(-18);
    for (int i = 0; i < 9; ++i) {
        const double y = random.Range(-0.9, 0.9) * radius;
        const double h = random.Range(0.04, 0.13) * radius;
        // Every third band uses a lighter surface tone and the rest use band, with a random alpha
        // of 0.2 to 0.45.
        painter.setBrush(
            WithAlpha(i % 3 == 0 ? surface.lighter(140) : band, random.Range(0.2, 0.45)));
        painter.drawRect(QRectF(-radius * 1.2, y, radius * 2.4, h));
    }
    painter.resetTransform();

    // Night side.
    QRadialGradient night(centre - dir * radius * 0.9, radius * 1.5);
    // The gradient centre is 0.9 r away from the light, so the far side is nearly black and the
    // darkening fades out toward the lit side.
    night.setColorAt(0.0, QColor(0, 0, 8, 250));
    night.setColorAt(0.55, QColor(0, 0, 8, 200));
    night.setColorAt(1.0, QColor(0, 0, 8, 0));
    painter.setBrush(night);
    painter.drawEllipse(centre, radius, radius);
    // Clipping is turned off so the rim stroke can reach a little past the disc edge.
    painter.setClipping(false);

    // Lit rim.
    QLinearGradient rim(centre + dir * radius, centre - dir * radius);
    // The gradient runs from the lit edge to the far edge and is clear from 55% on, so only the
    // lit side gets a rim.
    rim.setColorAt(0.0, WithAlpha(atmosphere.lighter(130), 0.95));
    rim.setColorAt(0.55, WithAlpha(atmosphere, 0.0));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QBrush(rim), std::max(1.0, radius * 0.04)));
    painter.drawEllipse(centre, radius * 0.985, radius * 0.985);
    painter.restore();
}

// Each star takes four random values in a fixed order (x, y, size m, tint), so the same seed and
// count give the same field.
void DrawStars(QPainter& painter, QRectF area, int count, std::uint32_t seed, double brightness) {
    SynthRandom random(seed);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < count; ++i) {
        const double x = area.left() + random.Next() * area.width();
        const double y = area.top() + random.Next() * area.height();
        const double m = random.Next();
        // Cubing m makes most stars faint. m = 0.5 gives (0.25 + 0.75 * 0.125), about 0.34 of
        // brightness, and m = 1 gives all of it.
        const double level = (0.25 + 0.75 * m * m * m) * brightness;
        const double tint = random.Next();
        // A tint below 0.2 is warm, 0.2 to 0.5 is blue, and the rest white.
        QColor c = tint < 0.2   ? QColor(255, 236, 200)
                   : tint < 0.5 ? QColor(200, 220, 255)
                                : QColor(240, 244, 255);
        c.setAlphaF(std::clamp(level, 0.0, 1.0));
        painter.setBrush(c);
        // Stars with m above 0.93 are drawn larger, and those above 0.975 also get a cross-shaped
        // flare when brightness exceeds 0.5.
        const double r = m > 0.93 ? 1.1 : 0.6;
        painter.drawEllipse(QPointF(x, y), r, r);
        if (m > 0.975 && brightness > 0.5) {
            QColor flare = c;
            flare.setAlphaF(c.alphaF() * 0.5);
            painter.setPen(QPen(flare, 0.6));
            painter.drawLine(QPointF(x - 3.5, y), QPointF(x + 3.5, y));
            painter.drawLine(QPointF(x, y - 3.5), QPointF(x, y + 3.5));
            painter.setPen(Qt::NoPen);
        }
    }
    painter.restore();
}

QImage SpaceBackdrop(int width, int height, std::uint32_t seed, double nebula) {
    // The nebula is smooth: work at half size and let the scaler fill in.
    const int w = (width + 1) / 2;
    // Both halves round up, so an odd size such as 801 gives 401 columns, and scaling back still
    // covers every pixel.
    const int h = (height + 1) / 2;
    QImage small(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(small.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // Two broad noise fields drive the violet and teal clouds, and a finer third field
            // modulates both.
            const double n1 = FractalNoise(x / 70.0, y / 70.0, seed, 5);
            const double n2 = FractalNoise(x / 45.0 + 17.3, y / 55.0 - 4.1, seed + 7u, 5);
            const double n3 = FractalNoise(x / 18.0, y / 18.0, seed + 19u, 3);
            // SmoothStep keeps low noise values at zero, so the clouds form patches rather than a
            // wash. nebula scales both colours, and 0 leaves only the dark gradient.
            const double violet = SmoothStep(0.45, 0.85, n1) * (0.6 + 0.4 * n3) * nebula;
            const double teal = SmoothStep(0.55, 0.9, n2) * (0.5 + 0.5 * n3) * nebula;
            // The base gradient is 1.0 at the top row and falls toward 0.7 at the bottom.
            const double grad = 0.7 + 0.3 * (1.0 - static_cast<double>(y) / h);
            const double r = 5 * grad + 78 * violet + 8 * teal;
            const double g = 6 * grad + 22 * violet + 60 * teal;
            const double b = 16 * grad + 120 * violet + 78 * teal;
            // Each channel is capped at 255 before packing.
            line[x] = qRgb(std::min(255, static_cast<int>(r)), std::min(255, static_cast<int>(g)),
                           std::min(255, static_cast<int>(b)));
        }
    }
    // Scaled smoothly up to full size, then converted to RGB32 before the painter draws on it.
    QImage out = small.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                     .convertToFormat(QImage::Format_RGB32);
    QPainter painter(&out);
    // Stars are drawn after scaling, at full resolution, one per 450 pixels: 1920 by 1080 gives
    // 4608 stars.
    DrawStars(painter, QRectF(0, 0, width, height), width * height / 450, seed + 101u, 0.9);
    return out;
}

} // namespace assetgen

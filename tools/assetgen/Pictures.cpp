/*
 * Builds the game's fixed pictures with QPainter and direct scanline work, and writes each one
 * into the resources folder under the file name the game loads. WritePictures is the entry point:
 * it calls one builder per file, saves the BMPs through SaveBmp24, and saves every sprite sheet
 * except the bullet impact as a PNG. Pictures that need transparency are painted onto NewArtImage
 * and flattened with HardenOnWhite. Opaque pictures are kept off pure white, either by
 * AvoidKeyWhite or by colour ranges that never reach it.
 */
#include "tools/assetgen/Generators.h"

#include "tools/assetgen/PictureArt.h"
#include "tools/assetgen/PictureFont.h"
#include "tools/assetgen/PictureKit.h"
#include "tools/assetgen/PictureSprites.h"
#include "tools/assetgen/SynthRandom.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace assetgen {

namespace {

QString In(const QDir& dir, const char* name) {
    return dir.filePath(QString::fromLatin1(name));
}

// The HUD band: only its dark top is shown, under white text, with a neon rule at the bottom.
QImage StarSky() {
    // The backdrop is dimmed to 70% per channel so white HUD text stands out. Integer division
    // truncates, so 200 becomes 140.
    QImage sky = SpaceBackdrop(700, 80, 0x5C1u, 0.55);
    for (int y = 0; y < sky.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(sky.scanLine(y));
        for (int x = 0; x < sky.width(); ++x) {
            const QRgb c = line[x];
            line[x] = qRgb(qRed(c) * 7 / 10, qGreen(c) * 7 / 10, qBlue(c) * 7 / 10);
        }
    }
    QPainter painter(&sky);
    // Haze fades in over rows 62 to 76 toward the neon rule, which is formed by the lines on rows
    // 76 to 79.
    QLinearGradient haze(0, 62, 0, 77);
    haze.setColorAt(0.0, QColor(40, 200, 255, 0));
    haze.setColorAt(1.0, QColor(40, 200, 255, 70));
    painter.fillRect(QRect(0, 62, 700, 15), haze);
    painter.fillRect(QRect(0, 76, 700, 1), QColor(60, 170, 230));
    painter.fillRect(QRect(0, 77, 700, 2), QColor(120, 240, 255));
    painter.fillRect(QRect(0, 79, 700, 1), QColor(40, 110, 170));
    return sky;
}

// The top beam; the second frame shifts the pulses by half a wavelength.
QImage Beam(double phase) {
    constexpr double kPiD = 3.14159265358979323846;
    QImage bar(480, 10, QImage::Format_RGB32);
    for (int y = 0; y < 10; ++y) {
        auto* line = reinterpret_cast<QRgb*>(bar.scanLine(y));
        // across is a Gaussian over the 10 rows centred on 4.5; rows 4 and 5 are brightest, at
        // about 0.97.
        const double across = std::exp(-std::pow((y - 4.5) / 2.9, 2));
        for (int x = 0; x < 480; ++x) {
            // Eight 60 px pulses span the 480 px bar, and phase 0.5 moves them by 30 px. The grain
            // is shifted by phase as well, so the two frames differ in texture too.
            const double wave = 0.5 + 0.5 * std::sin(2 * kPiD * (x / 60.0 + phase));
            const double grain = ValueNoise(x / 5.0 + phase * 12.0, y / 3.0, 0xBEA7u);
            const double pulse = 0.72 + 0.2 * wave + 0.08 * grain;
            const double v = across * pulse;
            // Only the brightest centre, where v is above 0.72, gets the extra green and blue that
            // whiten the core.
            const double core = SmoothStep(0.72, 1.0, v);
            const double r = 70 + 185 * v;
            const double g = 12 + 60 * v + 170 * core;
            const double b = 60 + 160 * v + 40 * core;
            // Blue is capped at 244, so even a saturated pixel is never pure white and cannot
            // match the key colour.
            line[x] = qRgb(std::min(255, int(r)), std::min(255, int(g)), std::min(244, int(b)));
        }
    }
    return bar;
}

QImage BonusesRow() {
    QImage art = NewArtImage(350, 50);
    QPainter painter(&art);
    // Cell 0 holds kind 0 and cells 1 to 6 hold kinds 2 to 7, so kind 1 does not appear in this
    // row.
    DrawBonusIcon(painter, QRectF(0, 0, 50, 50), 0);
    for (int cell = 1; cell < 7; ++cell)
        DrawBonusIcon(painter, QRectF(cell * 50, 0, 50, 50), cell + 1);
    painter.end();
    return HardenOnWhite(art);
}

QImage HelpBonusesRow() {
    QImage row(350, 50, QImage::Format_RGB32);
    // Drawn on opaque black with no transparency; AvoidKeyWhite then replaces any pure white the
    // icons leave.
    row.fill(Qt::black);
    QPainter painter(&row);
    // In the order of the help's captions: Bonus Life, 1000 Bonus Points, then kinds 3 to 7.
    constexpr int kinds[7] = {2, 1, 3, 4, 5, 6, 7};
    for (int cell = 0; cell < 7; ++cell)
        DrawBonusIcon(painter, QRectF(cell * 50, 0, 50, 50), kinds[cell]);
    painter.end();
    AvoidKeyWhite(row);
    return row;
}

QImage ExtraShip() {
    QImage art = NewArtImage(45, 50);
    QPainter painter(&art);
    DrawFighterTop(painter, QPointF(22.5, 25), 44, 0.0, 0.0);
    painter.end();
    return HardenOnWhite(art);
}

// Darkness that the menu's 3D models stand in: 0 inside the listed places, 1 well away.
double MenuClearance(double x, double y) {
    // Distance from a point to an axis-aligned box: 0 inside, otherwise the distance to the
    // nearest edge or corner.
    auto boxDistance = [](double px, double py, double l, double t, double r, double b) {
        const double dx = std::max({l - px, 0.0, px - r});
        const double dy = std::max({t - py, 0.0, py - b});
        return std::hypot(dx, dy);
    };
    double d = boxDistance(x, y, 56, 146, 164, 304);                   // fighter and flame
    d = std::min(d, boxDistance(x, y, 81, 266, 144, 334));             // invader
    d = std::min(d, boxDistance(x, y, 406, 126, 474, 304));            // letters
    // The cube's place is a circle of radius 62 around (250, 187).
    d = std::min(d, std::max(0.0, std::hypot(x - 250, y - 187) - 62)); // cube
    // Returns 0 inside any place and 1 beyond 48 px. A pixel 24 px from the fighter box gets about
    // half.
    return SmoothStep(0.0, 48.0, d);
}

QImage OpeningScreen() {
    QImage screen = SpaceBackdrop(500, 375, 0x0BE7u, 1.0);
    {
        // This painter lives in its own scope, so it finishes before the scanline pass reads and
        // darkens the pixels.
        QPainter painter(&screen);
        painter.setRenderHint(QPainter::Antialiasing, true);
        DrawPlanet(painter, QPointF(330, 420), 120, QColor(40, 70, 140), QColor(90, 40, 130),
                   QColor(90, 200, 255), QPointF(-0.5, -1.0), 0x91A7u);
        DrawGlow(painter, QPointF(250, 40), 190, QColor(90, 40, 170, 70));
        DrawMothership(painter, QPointF(330, 110), 70, 0.8);
        painter.setOpacity(0.55);
        DrawMothership(painter, QPointF(200, 92), 34, 0.6);
        painter.setOpacity(1.0);
    }
    // Multiplying by MenuClearance blacks out the backdrop where the menu models stand, with a 48
    // px soft edge.
    for (int y = 0; y < screen.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(screen.scanLine(y));
        for (int x = 0; x < screen.width(); ++x) {
            const double k = MenuClearance(x + 0.5, y + 0.5);
            const QRgb c = line[x];
            line[x] = qRgb(int(qRed(c) * k), int(qGreen(c) * k), int(qBlue(c) * k));
        }
    }
    // The title and the rule are painted after the darkening pass, so they are never dimmed.
    QPainter painter(&screen);
    TitleStyle style;
    style.fill = GoldFill(14, 44);
    style.outline = QColor(40, 14, 4);
    style.outlineWidth = 2.0;
    style.glow = QColor(255, 140, 40, 160);
    style.glowRadius = 9.0;
    DrawBlockTitle(painter, QStringLiteral("KORVANE"), QPointF(250, 36), 44, style);
    QLinearGradient rule(70, 0, 430, 0);
    rule.setColorAt(0.0, QColor(64, 232, 255, 0));
    rule.setColorAt(0.5, QColor(64, 232, 255, 220));
    rule.setColorAt(1.0, QColor(64, 232, 255, 0));
    painter.fillRect(QRectF(70, 66, 360, 2), rule);
    painter.end();
    AvoidKeyWhite(screen);
    return screen;
}

// Engine flame pointing down, white-hot at the nozzle on the top row.
QImage FlameCone(double length, double halfWidth, double phase, std::uint32_t seed) {
    QImage flame(100, 280, QImage::Format_RGB32);
    struct Stop {
        double at;
        double r, g, b;
    };
    // The ramp runs from black at heat 0 to a top stop just below pure white, so the flame never
    // yields the key colour.
    static const Stop ramp[] = {{0.0, 0, 0, 0},       {0.12, 40, 10, 90},    {0.3, 70, 50, 220},
                                {0.5, 40, 140, 255},  {0.72, 120, 230, 255}, {0.9, 230, 250, 255},
                                {1.01, 240, 252, 252}};
    for (int y = 0; y < 280; ++y) {
        auto* line = reinterpret_cast<QRgb*>(flame.scanLine(y));
        // v is the distance down the flame as a fraction of length; rows at or past length keep
        // heat 0 and stay black.
        const double v = y / length;
        for (int x = 0; x < 100; ++x) {
            double heat = 0.0;
            if (v < 1.0) {
                const double n = FractalNoise(x / 9.0, y / 16.0 - phase, seed, 3);
                // The half-width narrows toward the tip and never drops below 1 px. At the nozzle
                // it is halfWidth + 1, for example 31 for the first cone.
                const double half = halfWidth * std::pow(1.0 - v, 0.75) + 1.0;
                // u is the horizontal distance from column 50 divided by a noisy half-width, which
                // makes the sides flicker.
                const double u = std::abs(x + 0.5 - 50.0) / (half * (0.82 + 0.36 * n));
                if (u < 1.0)
                    heat = (1.0 - u * u) * std::pow(1.0 - v, 0.55) * (0.86 + 0.28 * n);
            }
            heat = Clamp01(heat);
            // Finds the ramp gap that contains heat; the last stop sits at 1.01, so heat 1 still
            // ends the search inside the table. Example: heat 0.6 falls between 0.5 and 0.72 with
            // f about 0.45, giving roughly (76, 180, 255).
            int i = 0;
            while (ramp[i + 1].at < heat)
                ++i;
            const double f = (heat - ramp[i].at) / (ramp[i + 1].at - ramp[i].at);
            line[x] = qRgb(int(ramp[i].r + (ramp[i + 1].r - ramp[i].r) * f),
                           int(ramp[i].g + (ramp[i + 1].g - ramp[i].g) * f),
                           int(ramp[i].b + (ramp[i + 1].b - ramp[i].b) * f));
        }
    }
    return flame;
}

QImage AboutPicture() {
    QImage pic = SpaceBackdrop(192, 181, 0xAB07u, 0.9);
    QPainter painter(&pic);
    painter.setRenderHint(QPainter::Antialiasing, true);
    DrawPlanet(painter, QPointF(150, 205), 95, QColor(60, 40, 120), QColor(200, 90, 60),
               QColor(255, 120, 200), QPointF(-0.8, -0.6), 0x77u);
    DrawMothership(painter, QPointF(70, 48), 110, 1.0);
    DrawFighterTop(painter, QPointF(112, 122), 46, 0.35, 1.0);
    painter.end();
    AvoidKeyWhite(pic);
    return pic;
}

QImage MakerLogo() {
    QImage art = NewArtImage(144, 42);
    QPainter painter(&art);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Emblem: a teal quill inside a gold ring.
    const QPointF c(21, 21);
    // The ring is stroked twice, 7 px dark then 3.5 px gold on top, which leaves a dark outline on
    // both sides of the gold.
    painter.setPen(QPen(QColor(20, 12, 36), 7));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(c, 16, 16);
    painter.setPen(QPen(QColor(255, 196, 60), 3.5));
    painter.drawEllipse(c, 16, 16);
    // Two cubics go out and back between the same end points and close the feather shape.
    QPainterPath quill;
    quill.moveTo(c + QPointF(-9, 12));
    quill.cubicTo(c + QPointF(-4, 2), c + QPointF(2, -8), c + QPointF(11, -12));
    quill.cubicTo(c + QPointF(9, -3), c + QPointF(3, 5), c + QPointF(-9, 12));
    painter.setPen(QPen(QColor(20, 12, 36), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QLinearGradient feather(c + QPointF(-9, 12), c + QPointF(11, -12));
    feather.setColorAt(0.0, QColor(20, 150, 170));
    feather.setColorAt(1.0, QColor(120, 250, 240));
    painter.setBrush(feather);
    painter.drawPath(quill);
    painter.setPen(QPen(QColor(20, 12, 36), 1.5, Qt::SolidLine, Qt::RoundCap));
    // The dark shaft runs past the feather's lower tip.
    painter.drawLine(c + QPointF(-11, 15), c + QPointF(6, -6));

    TitleStyle style;
    style.fill = GoldFill(12, 18);
    style.outline = QColor(20, 12, 36);
    style.outlineWidth = 2.0;
    DrawBlockTitle(painter, QStringLiteral("QUILLO"), QPointF(92, 21), 18, style);
    painter.end();
    return HardenOnWhite(art);
}

} // namespace

// Each output goes under its fixed file name. The two Beam phases and the two FlameCone calls
// produce the paired animation frames, and the bullet impact is the only sprite sheet saved as a
// BMP.
void WritePictures(const QDir& resources) {
    SaveBmp24(StarSky(), In(resources, "star sky.bmp"));
    SaveBmp24(Beam(0.0), In(resources, "Bar1.bmp"));
    SaveBmp24(Beam(0.5), In(resources, "Bar2.bmp"));
    SaveBmp24(BulletImpactSheet(), In(resources, "ShipBulletExplode.BMP"));
    SavePngRgb(FireballSheet(), In(resources, "blastBIG.png"));
    SavePngRgb(GodRaysSheet(), In(resources, "FX_godrays.png"));
    SavePngRgb(MetalBlastSheet(), In(resources, "FX_metalblast.png"));
    SavePngRgb(WoodBlastSheet(), In(resources, "FX_woodblast.png"));
    SavePngRgb(FlameSmokeSheet(), In(resources, "FX_flamesmoke.png"));
    SaveBmp24(BonusesRow(), In(resources, "BonusesRow.bmp"));
    SaveBmp24(HelpBonusesRow(), In(resources, "HelpBonusesRow.bmp"));
    SaveBmp24(ExtraShip(), In(resources, "ExtraShips.bmp"));
    SaveBmp24(OpeningScreen(), In(resources, "OpeningScreen2ps.bmp"));
    SaveBmp24(FlameCone(262, 30, 0.0, 0xF1A3u), In(resources, "flame cone.bmp"));
    SaveBmp24(FlameCone(246, 28, 1.7, 0xF1A4u), In(resources, "flame cone2.bmp"));
    SaveBmp24(AboutPicture(), In(resources, "aboutpic.bmp"));
    SaveBmp24(MakerLogo(), In(resources, "QuilloLogo2x1.bmp"));
}

} // namespace assetgen

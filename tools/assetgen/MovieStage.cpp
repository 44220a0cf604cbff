/*
 * Painting helpers for the game's movie frames on the 500 × 375 canvas: a seeded star field drawn
 * either as a warp tunnel or as a vertical scroll, sprite sheets cut into alpha frames, shockwave
 * rings, additive flashes, pre-rendered title cards and a full-frame dimming pass. Each helper
 * that changes painter settings saves and restores them, so calls can be layered onto one painter
 * in any order. An out-of-range progress or strength value is either clamped or makes the call
 * draw nothing.
 */
#include "tools/assetgen/MovieStage.h"

#include "tools/assetgen/MovieFfmpeg.h"
#include "tools/assetgen/PictureFont.h"
#include "tools/assetgen/SynthRandom.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace assetgen {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kW = MovieWriter::kWidth;
constexpr double kH = MovieWriter::kHeight;

QColor StarColour(double tint, double alpha) {
    // A tint below 0.2 gives a warm star, one below 0.5 a blue star, and anything higher a
    // near-white star.
    QColor c = tint < 0.2   ? QColor(255, 234, 200)
               : tint < 0.5 ? QColor(196, 218, 255)
                            : QColor(242, 246, 255);
    c.setAlphaF(std::clamp(alpha, 0.0, 1.0));
    return c;
}

} // namespace

StarField::StarField(std::uint32_t seed, int count) {
    // The same seed always yields the same stars. Both draw methods map x and y as values between
    // −1 and 1 and use z as depth.
    SynthRandom random(seed);
    mStars.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        mStars.push_back(
            {random.Signed(), random.Signed(), random.Range(0.05, 1.0), random.Next()});
}

void StarField::DrawWarp(QPainter& painter, QPointF centre, double travel, double streak,
                         double brightness) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const double focal = 160.0;
    for (const Star& s : mStars) {
        // Travel slides every star toward the viewer. The fractional part wraps depth into [0, 1),
        // and the remap keeps it at or above 0.02 so the divide stays finite. For example, z = 0.3
        // with travel 1.45 gives 0.85 after wrapping and about 0.853 after the remap.
        double z = s.z - travel;
        z -= std::floor(z);
        z = 0.02 + z * 0.98;
        // The tail is drawn slightly deeper, so it lands nearer the centre. A larger streak value
        // lengthens it, and the depth is capped at 1.
        const double zTail = std::min(1.0, z + 0.02 + streak * 0.08);
        // This is a perspective divide with a focal length of 160 px: x = 0.5 at z = 0.25 lands
        // 320 px from the centre.
        const QPointF head = centre + QPointF(s.x / z, s.y / z) * focal;
        const QPointF tail = centre + QPointF(s.x / zTail, s.y / zTail) * focal;
        if (head.x() < -50 || head.x() > kW + 50 || head.y() < -50 || head.y() > kH + 50)
            continue;
        // Nearer stars are brighter. The factor is 1.0 at z = 0.2 and below, and falls to 0.2 at z
        // = 1.
        const double level = brightness * std::clamp(1.2 - z, 0.1, 1.0);
        // The width is 0.48 / z, held between 0.6 and 2.6 px.
        painter.setPen(QPen(StarColour(s.tint, level), std::clamp(1.6 / z * 0.3, 0.6, 2.6),
                            Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(tail, head);
    }
    painter.restore();
}

void StarField::DrawScroll(QPainter& painter, double t, double speed, double brightness) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    for (const Star& s : mStars) {
        const double depth = s.z; // near stars move faster and shine brighter
        // Deeper stars have larger z values and move faster. Wrapping over kH + 10 and shifting by
        // −5 lets each star enter just above the top and leave just below the bottom.
        double y = (s.y * 0.5 + 0.5) * kH + t * speed * depth;
        y = std::fmod(y, kH + 10.0) - 5.0;
        const double x = (s.x * 0.5 + 0.5) * kW;
        painter.setBrush(StarColour(s.tint, brightness * (0.25 + 0.75 * depth)));
        const double r = 0.5 + depth * 0.9;
        // The vertical radius stretches with speed × depth, so fast stars smear into ovals.
        painter.drawEllipse(QPointF(x, y), r, r * (1.0 + speed * depth * 0.01));
    }
    painter.restore();
}

std::vector<QImage> SpriteFrames(const QImage& sheet) {
    // The sheet has two columns. The left holds colour and the right a mask, with square frames
    // stacked downward; a partial row at the bottom is dropped.
    const int side = sheet.width() / 2;
    std::vector<QImage> frames;
    const QImage src = sheet.convertToFormat(QImage::Format_RGB32);
    for (int top = 0; top + side <= src.height(); top += side) {
        QImage frame(side, side, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < side; ++y) {
            const auto* colour = reinterpret_cast<const QRgb*>(src.constScanLine(top + y));
            auto* out = reinterpret_cast<QRgb*>(frame.scanLine(y));
            for (int x = 0; x < side; ++x) {
                // A black mask pixel becomes fully opaque and a white one fully clear. Each colour
                // channel is capped at alpha, as the premultiplied format requires.
                const int a = 255 - qRed(colour[side + x]);
                const QRgb c = colour[x];
                out[x] =
                    qRgba(std::min(qRed(c), a), std::min(qGreen(c), a), std::min(qBlue(c), a), a);
            }
        }
        frames.push_back(frame);
    }
    return frames;
}

void DrawSprite(QPainter& painter, const std::vector<QImage>& frames, double progress,
                QPointF centre, double size, double turn) {
    if (frames.empty() || progress < 0.0 || progress >= 1.0)
        return;
    // Eight frames at progress 0.5 give frame 4. The min keeps rounding from running past the last
    // frame.
    const auto index = std::min(
        frames.size() - 1, static_cast<std::size_t>(progress * static_cast<double>(frames.size())));
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.translate(centre);
    // Turn is given in radians, but QPainter::rotate takes degrees.
    painter.rotate(turn * 180.0 / kPi);
    painter.drawImage(QRectF(-size / 2, -size / 2, size, size), frames[index]);
    painter.restore();
}

void DrawShockwave(QPainter& painter, QPointF centre, double radius, double strength,
                   QColor colour) {
    if (strength <= 0.0 || radius <= 1.0)
        return;
    // The gradient stays clear out to 78% of the radius, peaks at 95% and fades back to clear at
    // the edge, which leaves a thin bright ring.
    QRadialGradient ring(centre, radius);
    QColor edge = colour;
    edge.setAlphaF(std::clamp(strength, 0.0, 1.0));
    QColor clear = colour;
    clear.setAlpha(0);
    ring.setColorAt(0.0, clear);
    ring.setColorAt(0.78, clear);
    ring.setColorAt(0.95, edge);
    ring.setColorAt(1.0, clear);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ring);
    painter.drawEllipse(centre, radius, radius);
    painter.restore();
}

void DrawFlash(QPainter& painter, QPointF centre, double radius, double strength, QColor colour,
               double turn) {
    if (strength <= 0.0 || radius <= 0.0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Plus composition adds the flash onto what is already drawn, so overlapping flashes brighten
    // instead of covering each other.
    painter.setCompositionMode(QPainter::CompositionMode_Plus);
    const double s = std::clamp(strength, 0.0, 1.0);
    QRadialGradient bloom(centre, radius);
    QColor core = colour;
    core.setAlphaF(s);
    QColor mid = colour;
    mid.setAlphaF(s * 0.35);
    QColor clear = colour;
    clear.setAlpha(0);
    bloom.setColorAt(0.0, QColor(255, 255, 255, static_cast<int>(255 * s)));
    bloom.setColorAt(0.15, core);
    bloom.setColorAt(0.45, mid);
    bloom.setColorAt(1.0, clear);
    painter.setPen(Qt::NoPen);
    painter.setBrush(bloom);
    painter.drawEllipse(centre, radius, radius);
    // A fixed seed gives the sixteen rays the same jitter on every frame. Only `turn` rotates
    // them.
    SynthRandom random(0xF1A5);
    for (int i = 0; i < 16; ++i) {
        const double a = turn + i * 2 * kPi / 16 + random.Range(-0.12, 0.12);
        const double len = radius * random.Range(0.9, 1.8);
        const double w = radius * random.Range(0.025, 0.06);
        QLinearGradient ray(centre, centre + QPointF(std::cos(a), std::sin(a)) * len);
        ray.setColorAt(0.0, mid);
        ray.setColorAt(1.0, clear);
        painter.setBrush(ray);
        // This vector is perpendicular to the ray and w long, so each ray is a thin triangle with
        // a base 2w wide.
        const QPointF side(-std::sin(a) * w, std::cos(a) * w);
        painter.drawPolygon(QPolygonF{centre + side, centre - side,
                                      centre + QPointF(std::cos(a), std::sin(a)) * len});
    }
    painter.restore();
}

TitleCard::TitleCard(const QStringList& lines, double centreY, double capHeight, TitleLook look) {
    std::vector<double> caps;
    for (const QString& line : lines) {
        // Each line keeps capHeight unless a narrower size is needed to fit 420 px. If the width
        // at cap 1 were 10, the fit would be 42.
        const double fit = 420.0 / std::max(1.0, BlockTextWidth(line, 1.0));
        caps.push_back(std::min(capHeight, fit));
    }
    double total = 0.0;
    for (double c : caps)
        total += c;
    const double gap = capHeight * 0.45;
    total += gap * static_cast<double>(lines.size() - 1);
    // Keep the block of lines 30 px off the bottom.
    const double top = std::min(centreY - total / 2.0, kH - 30.0 - total);

    // Room around the letters for the glow.
    const double margin = capHeight * 0.6;
    // The card image is full frame width, with a margin above and below for the glow. mCentre
    // records where its centre falls on the frame.
    mImage = QImage(static_cast<int>(kW), static_cast<int>(std::ceil(total + 2 * margin)),
                    QImage::Format_ARGB32_Premultiplied);
    mImage.fill(Qt::transparent);
    mCentre = QPointF(kW / 2.0, top - margin + mImage.height() / 2.0);
    QPainter painter(&mImage);
    double y = margin;
    for (std::size_t i = 0; i < caps.size(); ++i) {
        const double cap = caps[i];
        TitleStyle style;
        if (look == TitleLook::Danger) {
            QLinearGradient fire(0, y, 0, y + cap);
            fire.setColorAt(0.0, QColor(255, 236, 180));
            fire.setColorAt(0.45, QColor(255, 120, 40));
            fire.setColorAt(0.55, QColor(210, 30, 30));
            fire.setColorAt(1.0, QColor(255, 90, 50));
            style.fill = QBrush(fire);
            style.glow = QColor(255, 40, 30, 170);
        } else {
            style.fill = GoldFill(y, cap);
            style.glow = QColor(255, 150, 40, 150);
        }
        style.outline = QColor(24, 8, 6);
        // The outline scales with the cap height but never gets thinner than 1.5 px.
        style.outlineWidth = std::max(1.5, cap / 22.0);
        style.glowRadius = cap * 0.25;
        DrawBlockTitle(painter, lines[static_cast<int>(i)], QPointF(kW / 2.0, y + cap / 2.0), cap,
                       style);
        y += cap + gap;
    }
}

void TitleCard::Draw(QPainter& painter, double appear) const {
    if (appear <= 0.0)
        return;
    // As appear goes from 0 to 1, the card fades in and shrinks from 1.35× to its true size.
    // Values above 1 leave it fully shown.
    const double ease = SmoothStep(0.0, 1.0, appear);
    const double grow = 1.0 + 0.35 * (1.0 - ease);
    painter.save();
    painter.setOpacity(ease);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.translate(mCentre);
    painter.scale(grow, grow);
    painter.drawImage(QPointF(-mImage.width() / 2.0, -mImage.height() / 2.0), mImage);
    painter.restore();
}

void Dim(QPainter& painter, double amount) {
    if (amount <= 0.0)
        return;
    // The whole frame is covered with near-black at the given opacity, clamped to 0..1.
    painter.fillRect(QRectF(0, 0, kW, kH),
                     QColor(0, 0, 6, static_cast<int>(255 * std::clamp(amount, 0.0, 1.0))));
}

} // namespace assetgen

#pragma once

#include <QBrush>
#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QString>

class QPainter;

// The game's one block-letter style, built from the generator's own outlines (no font files):
// thick square-capped strokes with chamfered corners on a 4 × 6 grid.
namespace assetgen {

// Outline of the text with its cap height `capHeight` px, the baseline at y = 0 and the first
// letter starting at x = 0. Unknown characters take a space's width.
QPainterPath BlockTextPath(const QString& text, double capHeight);

// Width in px of BlockTextPath(text, capHeight).
double BlockTextWidth(const QString& text, double capHeight);

struct TitleStyle {
    QBrush fill;
    QColor outline = QColor(10, 8, 24);
    double outlineWidth = 2.0;
    QColor glow = QColor(0, 0, 0, 0); // transparent: no glow
    double glowRadius = 0.0;
};

// Draws the text centred on `centre` (horizontally; vertically on its cap height).
void DrawBlockTitle(QPainter& painter, const QString& text, QPointF centre, double capHeight,
                    const TitleStyle& style);

// The gold of scores, cube and titles, as a vertical gradient over a cap height at `top`.
QBrush GoldFill(double top, double capHeight);

} // namespace assetgen

/*
 * Turns text into filled outlines of hand-laid block letters and paints them as titles. Each
 * letter is a set of centre-line polylines on a small grid. BlockTextPath strokes each polyline
 * with square caps, scales the grid so the stroked letter fills the cap height, and merges
 * everything into one path. BlockTextWidth repeats the same advance sums without building
 * geometry. DrawBlockTitle uses both to centre the path, then paints glow, outline and fill in
 * that order.
 */
#include "tools/assetgen/PictureFont.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPathStroker>

#include <initializer_list>
#include <vector>

namespace assetgen {

namespace {

// Strokes are centre lines on a grid 6 units tall (y down, 0 at the cap line); a closed shape
// starts and ends in the middle of a straight edge so the caps overlap cleanly.
struct Glyph {
    char ch;
    // Distance in grid units between the centre lines of the outermost strokes; the advance adds
    // kStroke and kGap, so 'I' at 0 still advances 2.35 units.
    double width;
    // Each inner vector is one open polyline stroked on its own; points may leave the 6-unit grid,
    // as the comma's tail reaches y = 7.
    std::vector<std::vector<QPointF>> strokes;
};

// Half of this (0.675) sticks out past every grid edge, which is why Unit divides by 6 + kStroke
// and the pen starts at kStroke / 2.
constexpr double kStroke = 1.35; // stroke width in grid units
constexpr double kGap = 1.0;     // space between letters
// Unknown characters, the space among them, advance kSpace + kGap = 4 units.
constexpr double kSpace = 3.0;   // width of a blank

using Line = std::vector<QPointF>;

const std::vector<Glyph>& Glyphs() {
    static const std::vector<Glyph> glyphs = {
        {'A', 4, {Line{{0, 6}, {0, 1}, {1, 0}, {3, 0}, {4, 1}, {4, 6}}, Line{{0, 3.5}, {4, 3.5}}}},
        {'B',
         4,
         {Line{{0, 3}, {0, 0}, {3, 0}, {4, 1}, {4, 2}, {3, 3}, {0, 3}},
          Line{{0, 3}, {3, 3}, {4, 4}, {4, 5}, {3, 6}, {0, 6}, {0, 3}}}},
        {'C', 4, {Line{{4, 0}, {1, 0}, {0, 1}, {0, 5}, {1, 6}, {4, 6}}}},
        {'D', 4, {Line{{0, 3}, {0, 0}, {3, 0}, {4, 1}, {4, 5}, {3, 6}, {0, 6}, {0, 3}}}},
        {'E', 4, {Line{{4, 0}, {0, 0}, {0, 6}, {4, 6}}, Line{{0, 3}, {3, 3}}}},
        {'F', 4, {Line{{4, 0}, {0, 0}, {0, 6}}, Line{{0, 3}, {3, 3}}}},
        {'G', 4, {Line{{4, 0}, {1, 0}, {0, 1}, {0, 5}, {1, 6}, {4, 6}, {4, 3}, {2, 3}}}},
        {'H', 4, {Line{{0, 0}, {0, 6}}, Line{{4, 0}, {4, 6}}, Line{{0, 3}, {4, 3}}}},
        {'I', 0, {Line{{0, 0}, {0, 6}}}},
        {'J', 4, {Line{{4, 0}, {4, 5}, {3, 6}, {1, 6}, {0, 5}}}},
        {'K', 4, {Line{{0, 0}, {0, 6}}, Line{{0, 3}, {1.5, 3}, {4, 0}}, Line{{1.5, 3}, {4, 6}}}},
        {'L', 4, {Line{{0, 0}, {0, 6}, {4, 6}}}},
        {'M', 5, {Line{{0, 6}, {0, 0}, {2.5, 3}, {5, 0}, {5, 6}}}},
        {'N', 4, {Line{{0, 6}, {0, 0}, {4, 6}, {4, 0}}}},
        {'O',
         4,
         {Line{{2, 0}, {3, 0}, {4, 1}, {4, 5}, {3, 6}, {1, 6}, {0, 5}, {0, 1}, {1, 0}, {2, 0}}}},
        {'P', 4, {Line{{0, 6}, {0, 0}, {3, 0}, {4, 1}, {4, 2.5}, {3, 3.5}, {0, 3.5}}}},
        {'Q',
         4,
         {Line{{2, 0}, {3, 0}, {4, 1}, {4, 5}, {3, 6}, {1, 6}, {0, 5}, {0, 1}, {1, 0}, {2, 0}},
          Line{{2.5, 4.5}, {4.2, 6.2}}}},
        {'R',
         4,
         {Line{{0, 6}, {0, 0}, {3, 0}, {4, 1}, {4, 2.5}, {3, 3.5}, {0, 3.5}},
          Line{{2, 3.5}, {4, 6}}}},
        {'S',
         4,
         {Line{{4, 0}, {1, 0}, {0, 1}, {0, 2}, {1, 3}, {3, 3}, {4, 4}, {4, 5}, {3, 6}, {0, 6}}}},
        {'T', 4, {Line{{0, 0}, {4, 0}}, Line{{2, 0}, {2, 6}}}},
        {'U', 4, {Line{{0, 0}, {0, 5}, {1, 6}, {3, 6}, {4, 5}, {4, 0}}}},
        {'V', 4, {Line{{0, 0}, {0, 3}, {2, 6}, {4, 3}, {4, 0}}}},
        {'W', 5, {Line{{0, 0}, {0, 6}, {2.5, 3.5}, {5, 6}, {5, 0}}}},
        {'X', 4, {Line{{0, 0}, {4, 6}}, Line{{4, 0}, {0, 6}}}},
        {'Y', 4, {Line{{0, 0}, {2, 3}, {4, 0}}, Line{{2, 3}, {2, 6}}}},
        {'Z', 4, {Line{{0, 0}, {4, 0}, {0, 6}, {4, 6}}}},
        {'0',
         4,
         {Line{{2, 0}, {3, 0}, {4, 1}, {4, 5}, {3, 6}, {1, 6}, {0, 5}, {0, 1}, {1, 0}, {2, 0}},
          Line{{1.4, 4.2}, {2.6, 1.8}}}},
        {'1', 4, {Line{{0.5, 1.2}, {2, 0}, {2, 6}}, Line{{0.5, 6}, {3.5, 6}}}},
        {'2', 4, {Line{{0, 1}, {1, 0}, {3, 0}, {4, 1}, {4, 2}, {0, 6}, {4, 6}}}},
        {'3',
         4,
         {Line{{0, 0}, {3, 0}, {4, 1}, {4, 2}, {3, 3}, {1, 3}},
          Line{{3, 3}, {4, 4}, {4, 5}, {3, 6}, {0, 6}}}},
        {'4', 4, {Line{{3, 6}, {3, 0}, {0, 4}, {4, 4}}}},
        {'5', 4, {Line{{4, 0}, {0, 0}, {0, 3}, {3, 3}, {4, 4}, {4, 5}, {3, 6}, {0, 6}}}},
        {'6',
         4,
         {Line{{3, 0}, {1, 0}, {0, 1}, {0, 5}, {1, 6}, {3, 6}, {4, 5}, {4, 4}, {3, 3}, {0, 3}}}},
        {'7', 4, {Line{{0, 0}, {4, 0}, {4, 1}, {1.5, 6}}}},
        {'8',
         4,
         {Line{{2, 0}, {3, 0}, {4, 1}, {4, 2}, {3, 3}, {1, 3}, {0, 2}, {0, 1}, {1, 0}, {2, 0}},
          Line{{2, 3}, {3, 3}, {4, 4}, {4, 5}, {3, 6}, {1, 6}, {0, 5}, {0, 4}, {1, 3}, {2, 3}}}},
        {'9',
         4,
         {Line{{4, 3}, {1, 3}, {0, 2}, {0, 1}, {1, 0}, {3, 0}, {4, 1}, {4, 5}, {3, 6}, {1, 6}}}},
        {',', 0.5, {Line{{0.5, 5.6}, {0.5, 6}, {0, 7}}}},
        {'.', 0, {Line{{0, 5.9}, {0, 6}}}},
        {'!', 0, {Line{{0, 0}, {0, 3.8}}, Line{{0, 5.9}, {0, 6}}}},
        {'-', 3, {Line{{0, 3}, {3, 3}}}},
        {':', 0, {Line{{0, 1.9}, {0, 2}}, Line{{0, 5.9}, {0, 6}}}},
    };
    return glyphs;
}

// Upper-casing lets lower-case text use the capital shapes; characters outside Latin-1 become 0
// through toLatin1 and find no glyph.
const Glyph* FindGlyph(QChar c) {
    const char ch = static_cast<char>(c.toUpper().toLatin1());
    for (const Glyph& g : Glyphs())
        if (g.ch == ch)
            return &g;
    return nullptr;
}

double Unit(double capHeight) {
    return capHeight / (6.0 + kStroke);
}

} // namespace

QPainterPath BlockTextPath(const QString& text, double capHeight) {
    const double unit = Unit(capHeight);
    QPainterPathStroker stroker;
    stroker.setWidth(kStroke);
    stroker.setCapStyle(Qt::SquareCap);
    stroker.setJoinStyle(Qt::MiterJoin);
    stroker.setMiterLimit(0.75); // square corners stay sharp, acute ones are cut

    QPainterPath result;
    // Winding fill keeps overlapping strokes filled instead of cancelling, so simplified() merges
    // them into one outline.
    result.setFillRule(Qt::WindingFill);
    // Puts the left edge of the first letter's outline at x = 0 rather than its centre line.
    double pen = kStroke / 2.0;
    for (QChar c : text) {
        const Glyph* glyph = FindGlyph(c);
        if (!glyph) {
            pen += kSpace + kGap;
            continue;
        }
        for (const Line& line : glyph->strokes) {
            QPainterPath centre;
            centre.moveTo(line.front());
            for (std::size_t i = 1; i < line.size(); ++i)
                centre.lineTo(line[i]);
            QPainterPath outline = stroker.createStroke(centre);
            QTransform place;
            place.scale(unit, unit);
            // The translation is applied before the scale, so it is in grid units: y shifts by
            // 0.675 - 7.35 = -6.675, moving the bottom stroke edge to the baseline y = 0 and the
            // top edge to -capHeight.
            place.translate(pen, kStroke / 2.0 - (6.0 + kStroke));
            result.addPath(place.map(outline));
        }
        // Must match the advance summed in BlockTextWidth.
        pen += glyph->width + kStroke + kGap;
    }
    return result.simplified();
}

double BlockTextWidth(const QString& text, double capHeight) {
    double pen = 0.0;
    bool any = false;
    for (QChar c : text) {
        const Glyph* glyph = FindGlyph(c);
        pen += glyph ? glyph->width + kStroke + kGap : kSpace + kGap;
        any = true;
    }
    // The last trailing gap is dropped: "HI" gives 6.35 + 2.35 - 1 = 7.7 units, exactly where the
    // I's outline ends in BlockTextPath. Empty text is 0 wide.
    return any ? (pen - kGap) * Unit(capHeight) : 0.0;
}

// Colours vary only along y; to line the bands up with letters from DrawBlockTitle, pass top =
// centre.y - capHeight / 2.
QBrush GoldFill(double top, double capHeight) {
    QLinearGradient gold(0, top, 0, top + capHeight);
    gold.setColorAt(0.0, QColor(255, 246, 196));
    gold.setColorAt(0.45, QColor(255, 204, 72));
    gold.setColorAt(0.55, QColor(232, 150, 28));
    gold.setColorAt(1.0, QColor(255, 214, 96));
    return QBrush(gold);
}

void DrawBlockTitle(QPainter& painter, const QString& text, QPointF centre, double capHeight,
                    const TitleStyle& style) {
    const double width = BlockTextWidth(text, capHeight);
    QPainterPath path = BlockTextPath(text, capHeight);
    // Baseline to centre.y + capHeight / 2 so the caps are centred on centre.y; left edge half the
    // measured width left of centre.x.
    path.translate(centre.x() - width / 2.0, centre.y() + capHeight / 2.0);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (style.glow.alpha() > 0 && style.glowRadius > 0.0) {
        // Soft halo: wide faint strokes under narrow brighter ones.
        const int steps = 6;
        // Six passes from widest (2 × glowRadius) to narrowest (glowRadius / 3), each at 22% of
        // the glow's alpha; they stack, so the halo thickens towards the letters. glowRadius 12
        // gives pens of 24, 20, 16, 12, 8 and 4 px.
        for (int i = steps; i >= 1; --i) {
            QColor c = style.glow;
            c.setAlphaF(style.glow.alphaF() * 0.22);
            painter.setPen(QPen(c, style.glowRadius * 2.0 * i / steps, Qt::SolidLine, Qt::RoundCap,
                                Qt::RoundJoin));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(path);
        }
    }
    if (style.outlineWidth > 0.0) {
        // Doubled because the fill drawn afterwards covers the inner half, leaving outlineWidth
        // visible outside the letters.
        QPen pen(style.outline, style.outlineWidth * 2.0, Qt::SolidLine, Qt::SquareCap,
                 Qt::MiterJoin);
        pen.setMiterLimit(0.75);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(style.fill);
    painter.drawPath(path);
    painter.restore();
}

} // namespace assetgen

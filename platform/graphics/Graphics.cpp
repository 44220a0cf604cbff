/*
 * Draws lines, filled rectangles, text and pictures, either into a picture's surface or through a
 * painter that a control lends for one paint event. Width and Height come from the surface's image
 * when there is one, and otherwise from the sizes given with the painter. Each drawing method
 * first captures the current fore colour or font. It then hands a lambda to Paint. With a lent
 * painter, Paint wraps the lambda in save and restore. Otherwise it opens a fresh QPainter on the
 * surface image and then bumps the surface's version, so renderers see the change.
 */
#include "platform/graphics/Graphics.h"

#include <QGuiApplication>
#include <QPainter>

#include <cstdlib>

namespace platform {

Graphics::Graphics(std::shared_ptr<Picture::Surface> surface) : mSurface(std::move(surface)) {}

Graphics::Graphics(QPainter& painter, int width, int height)
    : mPainter(&painter), mWidth(width), mHeight(height) {}

int Graphics::Width() const {
    return mSurface ? mSurface->image.width() : mWidth;
}

int Graphics::Height() const {
    return mSurface ? mSurface->image.height() : mHeight;
}

// On a lent painter, save and restore keep the render hints, font and pen set by draw from leaking
// into the control's own painting. On a surface, the inner scope ends the QPainter before Touch,
// so the version is bumped only after painting has finished.
template <class F> void Graphics::Paint(F&& draw) {
    if (mPainter) {
        mPainter->save();
        draw(*mPainter);
        mPainter->restore();
        return;
    }
    {
        QPainter painter(&mSurface->image);
        draw(painter);
    }
    mSurface->Touch();
}

void Graphics::DrawLine(int x1, int y1, int x2, int y2) {
    const QColor color = mForeColor;
    Paint([&](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing, false);
        // Runs of pixels filled as rectangles: exact on any device, and both ends included.
        if (y1 == y2 || x1 == x2) {
            // A QRect built from two corners includes both corners. A line from (7,5) to (3,5)
            // becomes x 3 through 7, width 5. The min and max order the corners for lines drawn
            // leftward or upward.
            p.fillRect(QRect(QPoint(std::min(x1, x2), std::min(y1, y2)),
                             QPoint(std::max(x1, x2), std::max(y1, y2))),
                       color);
            return;
        }
        // Integer Bresenham with dy kept negative. For (0,0) to (3,1): dx 3, dy -1, error 2. The
        // pixels plotted are (0,0), (1,0), (2,1), (3,1). The step to (2,1) moves x and y in the
        // same pass.
        const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
        const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
        int error = dx + dy;
        int x = x1, y = y1;
        for (;;) {
            p.fillRect(QRect(x, y, 1, 1), color);
            // The test comes after plotting, so the end point is drawn too.
            if (x == x2 && y == y2)
                break;
            const int twice = 2 * error;
            if (twice >= dy) {
                error += dy;
                x += sx;
            }
            if (twice <= dx) {
                error += dx;
                y += sy;
            }
        }
    });
}

void Graphics::FillRect(int x, int y, int width, int height) {
    // Returning before Paint leaves the surface version unchanged when nothing would be drawn.
    if (width <= 0 || height <= 0)
        return;
    const QColor color = mForeColor;
    Paint([&](QPainter& p) { p.fillRect(QRect(x, y, width, height), color); });
}

// Starting from the application font keeps every other property at the platform default; only the
// family and pixel size change. "System" matches in any letter case. A size of 0 or below gives 12
// pixels.
QFont Graphics::Font() const {
    QFont font = QGuiApplication::font();
    if (!mTextFont.isEmpty() &&
        mTextFont.compare(QLatin1String("System"), Qt::CaseInsensitive) != 0)
        font.setFamily(mTextFont);
    font.setPixelSize(mTextSize > 0 ? mTextSize : 12);
    return font;
}

void Graphics::DrawString(const QString& text, int x, int y) {
    // Empty text returns before Paint, so the version is not bumped.
    if (text.isEmpty())
        return;
    const QFont font = Font();
    const QColor color = mForeColor;
    Paint([&](QPainter& p) {
        p.setFont(font);
        p.setPen(color);
        p.drawText(QPoint(x, y), text);
    });
}

void Graphics::DrawPicture(const Ref<Picture>& picture, int x, int y) {
    if (!picture)
        return;
    // The whole picture, drawn at its own size.
    DrawPicture(picture, x, y, picture->Width(), picture->Height(), 0, 0, picture->Width(),
                picture->Height());
}

void Graphics::DrawPicture(const Ref<Picture>& picture, int x, int y, int width, int height) {
    if (!picture)
        return;
    // The whole picture, stretched to width by height.
    DrawPicture(picture, x, y, width, height, 0, 0, picture->Width(), picture->Height());
}

void Graphics::DrawPicture(const Ref<Picture>& picture, int x, int y, int width, int height,
                           int sourceX, int sourceY, int sourceWidth, int sourceHeight) {
    if (!picture || width <= 0 || height <= 0 || sourceWidth <= 0 || sourceHeight <= 0)
        return;
    // The part of the source rectangle inside the picture lands where it would have unclipped.
    const QRect source(sourceX, sourceY, sourceWidth, sourceHeight);
    // Example: a 10 x 10 picture, source (-2, 0, 4, 4), drawn 8 x 8. The scale is 2, and inside is
    // (0, 0, 2, 4). The target starts at x + 4 and is 4 wide and 8 high, so the off-picture
    // columns leave a gap rather than shifting the image.
    const QRect inside = source & QRect(0, 0, picture->Width(), picture->Height());
    if (inside.isEmpty())
        return;
    const double scaleX = double(width) / sourceWidth;
    const double scaleY = double(height) / sourceHeight;
    const QRectF target(x + (inside.x() - sourceX) * scaleX, y + (inside.y() - sourceY) * scaleY,
                        inside.width() * scaleX, inside.height() * scaleY);
    // The composite is fetched before painting, so it reflects the picture's content at the time
    // of the call.
    const QImage& image = picture->CompositedImage();
    Paint([&](QPainter& p) {
        // Nearest-neighbour scaling keeps stretched pixels hard-edged.
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.drawImage(target, image, QRectF(inside));
    });
}

} // namespace platform

#pragma once

#include "platform/errors/Ref.h"
#include "platform/graphics/Picture.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <memory>

class QPainter;

namespace platform {

// A drawing context over a picture or over a painter that a control lends for one paint event.
// Lines are one pixel wide, aliased, both ends drawn. Coordinates are pixels from the top left.
class Graphics final {
public:
    explicit Graphics(std::shared_ptr<Picture::Surface> surface);
    // The painter must outlive this object; width and height are the painted area.
    Graphics(QPainter& painter, int width, int height);
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    int Width() const;
    int Height() const;

    QColor ForeColor() const { return mForeColor; }
    void SetForeColor(const QColor& color) { mForeColor = color; }
    // "System" or empty is the default sans-serif face.
    QString TextFont() const { return mTextFont; }
    void SetTextFont(const QString& family) { mTextFont = family; }
    // Pixels; 0 is the default of 12.
    int TextSize() const { return mTextSize; }
    void SetTextSize(int pixels) { mTextSize = pixels; }
    bool UseOldRenderer = false; // kept, without effect

    void DrawLine(int x1, int y1, int x2, int y2);
    void FillRect(int x, int y, int width, int height);
    // y is the baseline of the text.
    void DrawString(const QString& text, int x, int y);

    // A null picture draws nothing. The source rectangle (whole picture by default) is stretched
    // to the destination and composited through the picture's mask or white key.
    void DrawPicture(const Ref<Picture>& picture, int x, int y);
    void DrawPicture(const Ref<Picture>& picture, int x, int y, int width, int height);
    void DrawPicture(const Ref<Picture>& picture, int x, int y, int width, int height, int sourceX,
                     int sourceY, int sourceWidth, int sourceHeight);

    QFont Font() const;

private:
    template <class F> void Paint(F&& draw);

    std::shared_ptr<Picture::Surface> mSurface;
    QPainter* mPainter = nullptr;
    int mWidth = 0;
    int mHeight = 0;
    QColor mForeColor = Qt::black;
    QString mTextFont = QStringLiteral("System");
    int mTextSize = 0;
};

} // namespace platform

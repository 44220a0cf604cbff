/*
 * Keeps each picture's pixels as an ARGB32 image inside a Surface, together with a shared version
 * counter, and builds the image as it looks when drawn. SetPixel, Graphics drawing, creating the
 * mask and changing Transparent all bump the counter through Touch. A mask is itself a Picture
 * whose surface shares its parent's counter, so drawing into the mask also changes the parent's
 * ContentVersion. CompositedImage compares that counter with the version it last built at. Only
 * when they differ does it recompute alpha from the stored alpha, the white key and the mask's
 * grey level.
 */
#include "platform/graphics/Picture.h"

#include "platform/graphics/Graphics.h"

#include <QImageReader>

namespace platform {
namespace {

// Converting to ARGB32 here lets Pixel, SetPixel and CompositedImage treat scan lines as QRgb
// without checking the format.
std::shared_ptr<Picture::Surface> MakeSurface(QImage image,
                                              std::shared_ptr<std::uint64_t> version) {
    if (image.isNull())
        throw OutOfBoundsException(QStringLiteral("Picture size"));
    if (image.format() != QImage::Format_ARGB32)
        image.convertTo(QImage::Format_ARGB32);
    auto surface = std::make_shared<Picture::Surface>();
    surface->image = std::move(image);
    surface->version = std::move(version);
    return surface;
}

QImage BlankImage(int width, int height, QRgb color) {
    // Sizes below 1 are rejected before QImage is asked. A size too large to allocate comes back
    // as a null image and is rejected the same way.
    if (width < 1 || height < 1)
        throw OutOfBoundsException(QStringLiteral("Picture size %1 x %2").arg(width).arg(height));
    QImage image(width, height, QImage::Format_ARGB32);
    if (image.isNull())
        throw OutOfBoundsException(QStringLiteral("Picture size %1 x %2").arg(width).arg(height));
    image.fill(color);
    return image;
}

} // namespace

// The depth is ignored. A fresh picture is opaque white and has its own counter, starting at 1.
Picture::Picture(int width, int height, int /*depth*/)
    : mSurface(
          MakeSurface(BlankImage(width, height, 0xFFFFFFFF), std::make_shared<std::uint64_t>(1))) {}

Picture::Picture(const QImage& image)
    : mSurface(MakeSurface(image, std::make_shared<std::uint64_t>(1))) {}

Picture::Picture(MaskKey, QImage image, std::shared_ptr<std::uint64_t> version)
    : mSurface(MakeSurface(std::move(image), std::move(version))) {}

Ref<Picture> Picture::Load(const QString& path) {
    QImageReader reader(path);
    // With auto-transform off, orientation metadata in the file does not rotate the pixels.
    reader.setAutoTransform(false);
    const QImage image = reader.read();
    if (image.isNull())
        return nullptr;
    return New<Picture>(image);
}

Ref<Graphics> Picture::Graphics() {
    if (!mGraphics)
        mGraphics = New<platform::Graphics>(mSurface);
    return mGraphics;
}

Ref<Picture> Picture::Mask() {
    if (!mMask) {
        // The mask gets its own black image but the parent's version pointer. Touch then bumps
        // that shared version, so any cached composite is rebuilt with the mask in place.
        mMask =
            New<Picture>(MaskKey(), BlankImage(Width(), Height(), 0xFF000000), mSurface->version);
        mSurface->Touch();
    }
    return mMask;
}

void Picture::SetTransparent(int mode) {
    // Setting the same mode again leaves the version alone, so renderers do not upload again.
    if (mode == mTransparent)
        return;
    mTransparent = mode;
    mSurface->Touch();
}

QRgb Picture::Pixel(int x, int y) const {
    if (!mSurface->image.valid(x, y))
        throw OutOfBoundsException(QStringLiteral("Pixel %1, %2").arg(x).arg(y));
    return mSurface->image.pixel(x, y);
}

void Picture::SetPixel(int x, int y, QRgb color) {
    if (!mSurface->image.valid(x, y))
        throw OutOfBoundsException(QStringLiteral("Pixel %1, %2").arg(x).arg(y));
    mSurface->image.setPixel(x, y, color);
    mSurface->Touch();
}

const QImage& Picture::CompositedImage() const {
    const std::uint64_t version = ContentVersion();
    // The null check covers the first call. Afterwards, any Touch on this picture or its mask
    // makes the versions differ.
    if (!mComposite.isNull() && mCompositeVersion == version)
        return mComposite;
    QImage out = mSurface->image.copy();
    const QImage* mask = mMask ? &mMask->Image() : nullptr;
    const bool whiteKey = mTransparent == 1;
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        const auto* maskRow =
            mask ? reinterpret_cast<const QRgb*>(mask->constScanLine(y)) : nullptr;
        for (int x = 0; x < out.width(); ++x) {
            const QRgb pixel = row[x];
            int alpha = qAlpha(pixel);
            // The white key compares only the colour bits, so any stored alpha is overridden when
            // RGB is exactly white.
            if (whiteKey && (pixel & 0x00FFFFFFu) == 0x00FFFFFFu)
                alpha = 0;
            if (maskRow)
                alpha = alpha * (255 - qGray(maskRow[x])) / 255;
            row[x] = qRgba(qRed(pixel), qGreen(pixel), qBlue(pixel), alpha);
        }
    }
    // mComposite and mCompositeVersion are mutable so this const accessor can keep its cache.
    mComposite = out.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    mCompositeVersion = version;
    return mComposite;
}

} // namespace platform

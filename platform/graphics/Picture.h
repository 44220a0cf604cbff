#pragma once

#include "platform/errors/Ref.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>

namespace platform {

class Graphics;

// An off-screen picture. New pictures are opaque white. A picture is drawn through its mask when
// it has one (black opaque, white transparent, grey partial) and, with Transparent 1, without
// its pixels of exactly #FFFFFF. Every change of pixels, mask or Transparent bumps
// ContentVersion, which renderers watch to upload again.
class Picture final {
public:
    // Raises OutOfBoundsException for a size below 1 x 1 or too large to allocate. Every depth is
    // kept as 32 bits.
    Picture(int width, int height, int depth = 32);
    explicit Picture(const QImage& image);
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    // BMP or PNG through QImage; null when missing or unreadable.
    static Ref<Picture> Load(const QString& path);

    int Width() const { return mSurface->image.width(); }
    int Height() const { return mSurface->image.height(); }
    int Depth() const { return 32; }

    // One drawing context per picture, so that settings such as ForeColor persist.
    Ref<platform::Graphics> Graphics();
    // Made on first use, all black (opaque); drawing into it changes this picture's version.
    Ref<Picture> Mask();
    bool HasMask() const { return static_cast<bool>(mMask); }

    int Transparent() const { return mTransparent; }
    void SetTransparent(int mode);

    std::uint64_t ContentVersion() const { return *mSurface->version; }

    // Pixels as stored (ARGB32, alpha 255 unless loaded with alpha).
    const QImage& Image() const { return mSurface->image; }
    QRgb Pixel(int x, int y) const;
    void SetPixel(int x, int y, QRgb color);

    // The picture as it shows when drawn: premultiplied ARGB with the mask and the white key
    // applied. Cached until the content changes.
    const QImage& CompositedImage() const;

    // What a Graphics draws into: the pixels and the version they bump, which a mask shares with
    // its picture.
    struct Surface {
        QImage image;
        std::shared_ptr<std::uint64_t> version;
        void Touch() { ++*version; }
    };

    // Only a picture can make one: a mask shares its picture's version.
    class MaskKey {
        friend class Picture;
        MaskKey() = default;
    };
    Picture(MaskKey, QImage image, std::shared_ptr<std::uint64_t> version);

private:
    std::shared_ptr<Surface> mSurface;
    int mTransparent = 0;
    Ref<platform::Graphics> mGraphics;
    Ref<Picture> mMask;
    mutable QImage mComposite;
    mutable std::uint64_t mCompositeVersion = 0;
};

} // namespace platform

#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>

#include <cstdint>
#include <vector>

// Image plumbing shared by the pictures and the movies: exact file formats, the white-keyed
// transparent look, and a float canvas for the particle sprites.
namespace assetgen {

// Uncompressed 24-bit BMP, bottom-up rows, as the game's loaders expect; raises on failure.
void SaveBmp24(const QImage& image, const QString& path);
// 8-bit RGB PNG without alpha; raises on failure.
void SavePngRgb(const QImage& image, const QString& path);

// Pure white is the see-through colour of the transparent pictures.
inline constexpr QRgb kKeyWhite = 0xFFFFFFFFu;
// The brightest white the art itself may use.
inline constexpr QRgb kArtWhite = 0xFFF4F4F4u;

// Flattens anti-aliased art (premultiplied ARGB) onto the key white with hard edges: a pixel is
// art when it is at least half covered, and art never comes out as the key colour.
QImage HardenOnWhite(const QImage& art);

// A new premultiplied ARGB image, fully transparent.
QImage NewArtImage(int width, int height);

// A float RGBA canvas (premultiplied) for sprites: light adds, smoke and debris cover.
class PictureLayer {
public:
    PictureLayer(int width, int height);

    int Width() const { return mWidth; }
    int Height() const { return mHeight; }

    // Additive light; alpha grows with the brightest channel so that the mask lets it show.
    void AddLight(int x, int y, double r, double g, double b);
    // Covers what is there with a colour at the given opacity.
    void Cover(int x, int y, double r, double g, double b, double alpha);
    // Scales the whole canvas' opacity and colour (fading a frame out).
    void Fade(double factor);

    // The colour frame on black, and the mask: black opaque, white see-through.
    QImage ColourOnBlack() const;
    QImage Mask() const;

private:
    int mWidth;
    int mHeight;
    std::vector<float> mPixels; // r, g, b, a premultiplied
};

// One sprite sheet: colour frames top-down on the left, their masks beside them on the right.
QImage BuildSpriteSheet(const std::vector<PictureLayer>& frames);

// Sets every pixel that is pure white to the art white (for opaque pictures that must not key).
void AvoidKeyWhite(QImage& image);

} // namespace assetgen

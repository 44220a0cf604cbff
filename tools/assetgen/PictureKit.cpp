/*
 * Writes pictures to disk and prepares them for a white colour key or a colour-plus-mask sprite
 * sheet. SaveBmp24 builds an uncompressed 24-bit BMP by hand and SavePngRgb uses Qt's PNG writer;
 * both throw std::runtime_error when writing fails. HardenOnWhite and AvoidKeyWhite keep kKeyWhite
 * for background only. PictureLayer gathers light and coverage in floats, and BuildSpriteSheet
 * lays out each frame as colour on black beside its mask.
 */
#include "tools/assetgen/PictureKit.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace assetgen {

namespace {

void PutLe16(QByteArray& out, int pos, std::uint16_t v) {
    out[pos] = static_cast<char>(v & 0xFF);
    out[pos + 1] = static_cast<char>(v >> 8);
}

void PutLe32(QByteArray& out, int pos, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out[pos + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Throws if the file cannot be opened, takes fewer bytes than given, or fails to flush.
void WriteWhole(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size() || !file.flush())
        throw std::runtime_error("cannot write " + path.toStdString());
}

// Clamps first, so layer values above 1 saturate at 255; 0.5 rounds to 128.
std::uint8_t ToByte(double v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
}

} // namespace

void SaveBmp24(const QImage& image, const QString& path) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const int width = rgb.width();
    const int height = rgb.height();
    // Rows pad to a multiple of 4 bytes: 5 px needs 15 bytes and takes 16; padding keeps the
    // buffer's initial zeros.
    const int rowBytes = (width * 3 + 3) & ~3;
    const int dataSize = rowBytes * height;
    // 54 header bytes: the 14-byte file header and the 40-byte info header, with pixel data right
    // after.
    QByteArray out(54 + dataSize, '\0');
    out[0] = 'B';
    out[1] = 'M';
    PutLe32(out, 2, static_cast<std::uint32_t>(out.size()));
    PutLe32(out, 10, 54);
    PutLe32(out, 14, 40);
    PutLe32(out, 18, static_cast<std::uint32_t>(width));
    PutLe32(out, 22, static_cast<std::uint32_t>(height)); // positive: bottom-up
    PutLe16(out, 26, 1);
    PutLe16(out, 28, 24);
    PutLe32(out, 30, 0); // BI_RGB
    PutLe32(out, 34, static_cast<std::uint32_t>(dataSize));
    PutLe32(out, 38, 2835); // 72 dpi
    PutLe32(out, 42, 2835);
    for (int y = 0; y < height; ++y) {
        // BMP rows run bottom-up, so output row y takes source row height - 1 - y; each pixel is
        // stored blue, green, red.
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(height - 1 - y));
        char* row = out.data() + 54 + y * rowBytes;
        for (int x = 0; x < width; ++x) {
            row[x * 3] = static_cast<char>(qBlue(line[x]));
            row[x * 3 + 1] = static_cast<char>(qGreen(line[x]));
            row[x * 3 + 2] = static_cast<char>(qRed(line[x]));
        }
    }
    WriteWhole(path, out);
}

void SavePngRgb(const QImage& image, const QString& path) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    if (!rgb.save(path, "PNG"))
        throw std::runtime_error("cannot write " + path.toStdString());
}

QImage NewArtImage(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Non-premultiplied ARGB32 keeps the true colour of semi-transparent pixels; alpha below 128
// becomes background, the rest is made fully opaque, so edges turn hard.
QImage HardenOnWhite(const QImage& art) {
    const QImage src = art.convertToFormat(QImage::Format_ARGB32);
    QImage out(src.size(), QImage::Format_RGB32);
    for (int y = 0; y < src.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < src.width(); ++x) {
            if (qAlpha(in[x]) < 128) {
                line[x] = kKeyWhite;
                continue;
            }
            const QRgb c = in[x] | 0xFF000000u;
            // Art that is exactly kKeyWhite would read as background, so it is nudged to
            // kArtWhite.
            line[x] = c == kKeyWhite ? kArtWhite : c;
        }
    }
    return out;
}

void AvoidKeyWhite(QImage& image) {
    const QImage::Format format = image.format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32)
        image = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] | 0xFF000000u) == kKeyWhite)
                line[x] = kArtWhite;
    }
}

PictureLayer::PictureLayer(int width, int height)
    : mWidth(width), mHeight(height),
      mPixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0.0f) {}

// Out-of-range pixels are ignored. Colour adds without limit and is clamped only on output;
// coverage rises to the brightest channel, capped at 1, and never falls: adding (0.5, 0.1, 0) to
// (0.3, 0.2, 0.1) gives coverage 0.8.
void PictureLayer::AddLight(int x, int y, double r, double g, double b) {
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight)
        return;
    float* p = &mPixels[(static_cast<std::size_t>(y) * mWidth + x) * 4];
    p[0] += static_cast<float>(r);
    p[1] += static_cast<float>(g);
    p[2] += static_cast<float>(b);
    const float peak = std::max({p[0], p[1], p[2]});
    p[3] = std::max(p[3], std::min(1.0f, peak));
}

// Alpha above 1 acts as 1; covering coverage 0.4 with alpha 0.5 gives 0.4 × 0.5 + 0.5 = 0.7.
void PictureLayer::Cover(int x, int y, double r, double g, double b, double alpha) {
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight || alpha <= 0.0)
        return;
    const auto a = static_cast<float>(std::min(alpha, 1.0));
    float* p = &mPixels[(static_cast<std::size_t>(y) * mWidth + x) * 4];
    p[0] = p[0] * (1.0f - a) + static_cast<float>(r) * a;
    p[1] = p[1] * (1.0f - a) + static_cast<float>(g) * a;
    p[2] = p[2] * (1.0f - a) + static_cast<float>(b) * a;
    p[3] = p[3] * (1.0f - a) + a;
}

void PictureLayer::Fade(double factor) {
    const auto f = static_cast<float>(factor);
    for (float& v : mPixels)
        v *= f;
}

QImage PictureLayer::ColourOnBlack() const {
    QImage out(mWidth, mHeight, QImage::Format_RGB32);
    for (int y = 0; y < mHeight; ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < mWidth; ++x) {
            const float* p = &mPixels[(static_cast<std::size_t>(y) * mWidth + x) * 4];
            line[x] = qRgb(ToByte(p[0]), ToByte(p[1]), ToByte(p[2]));
        }
    }
    return out;
}

// Inverted coverage: 255 where nothing was drawn, 0 where fully covered.
QImage PictureLayer::Mask() const {
    QImage out(mWidth, mHeight, QImage::Format_RGB32);
    for (int y = 0; y < mHeight; ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < mWidth; ++x) {
            const float a = mPixels[(static_cast<std::size_t>(y) * mWidth + x) * 4 + 3];
            const std::uint8_t v = ToByte(1.0 - a);
            line[x] = qRgb(v, v, v);
        }
    }
    return out;
}

QImage BuildSpriteSheet(const std::vector<PictureLayer>& frames) {
    if (frames.empty())
        throw std::logic_error("a sprite sheet needs frames");
    // Frames are taken as squares of the first frame's width; row k holds frame k's colour on the
    // left and its mask on the right.
    const int side = frames.front().Width();
    QImage sheet(side * 2, side * static_cast<int>(frames.size()), QImage::Format_RGB32);
    sheet.fill(Qt::black);
    QPainter painter(&sheet);
    for (std::size_t k = 0; k < frames.size(); ++k) {
        const int top = side * static_cast<int>(k);
        painter.drawImage(0, top, frames[k].ColourOnBlack());
        painter.drawImage(side, top, frames[k].Mask());
    }
    return sheet;
}

} // namespace assetgen

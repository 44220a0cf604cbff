/*
 * Checks the Picture and Graphics drawing layer against exact pixel values. Each test builds small
 * pictures, draws into them through the Graphics object a picture hands out, and reads the result
 * back with Pixel or CompositedImage. Transparency comes from two separate sources:
 * SetTransparent(1), which hides exact white, and a mask picture, created black on the first Mask
 * call, whose white hides and whose grey blends. Further tests cover line endpoints, scaled and
 * clipped source rectangles, the ContentVersion counter that changes must raise, text size, a
 * Graphics wrapped around an external QPainter, and loading image files through FolderItem.
 */
#include "platform/graphics/Graphics.h"
#include "platform/files/FolderItem.h"
#include "platform/graphics/Picture.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace platform;

namespace {

// Colours are opaque ARGB values, so comparisons with Pixel include the alpha byte.
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kGreen = 0xFF00FF00;
constexpr QRgb kBlue = 0xFF0000FF;

// Returns a new 32-bit picture painted over completely with one colour. Tests use it as a known
// background, so anything a draw leaves untouched shows as that colour.
Ref<Picture> Filled(int width, int height, QRgb color) {
    auto picture = New<Picture>(width, height, 32);
    picture->Graphics()->SetForeColor(QColor::fromRgb(color));
    picture->Graphics()->FillRect(0, 0, width, height);
    return picture;
}

// Formats a pixel as lowercase hex (kRed gives "ffff0000"), so a failing EXPECT_EQ prints readable
// colours instead of large integers.
std::string Hex(QRgb color) {
    return QString::number(color, 16).toStdString();
}

} // namespace

// A fresh picture has no mask, transparency mode 0 and every pixel white in both the raw and the
// composited view. Reading just past the right edge throws, as does constructing with a zero or
// negative side.
TEST(Pictures, NewPictureIsOpaqueWhite) {
    const auto picture = New<Picture>(7, 5, 32);
    EXPECT_EQ(picture->Width(), 7);
    EXPECT_EQ(picture->Height(), 5);
    EXPECT_EQ(picture->Depth(), 32);
    EXPECT_FALSE(picture->HasMask());
    EXPECT_EQ(picture->Transparent(), 0);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 7; ++x) {
            EXPECT_EQ(picture->Pixel(x, y), kWhite) << x << "," << y;
            EXPECT_EQ(picture->CompositedImage().pixel(x, y), kWhite) << x << "," << y;
        }
    }
    EXPECT_THROW(picture->Pixel(7, 0), OutOfBoundsException);
    for (const auto& size : {std::pair{0, 5}, std::pair{5, 0}, std::pair{-1, -1}})
        EXPECT_THROW(Picture(size.first, size.second, 32), OutOfBoundsException);
}

// Near-white values are included to show that mode 1 matches white exactly, not approximately.
// Every other colour must land on the green target unchanged in both modes.
TEST(Pictures, TransparentOneDropsOnlyExactWhite) {
    const QRgb colours[] = {kWhite, 0xFFFEFFFF, 0xFFFFFEFF, 0xFFFFFFFE, 0xFF000000, kRed};
    const int count = int(std::size(colours));
    const auto source = New<Picture>(count, 1, 32);
    for (int x = 0; x < count; ++x)
        source->SetPixel(x, 0, colours[x]);
    // The same source is reused for both modes, so this also checks that SetTransparent can switch
    // back and forth on an existing picture.
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        source->SetTransparent(mode);
        const auto target = Filled(count, 1, kGreen);
        target->Graphics()->DrawPicture(source, 0, 0);
        for (int x = 0; x < count; ++x) {
            const bool hidden = mode == 1 && colours[x] == kWhite;
            EXPECT_EQ(Hex(target->Pixel(x, 0)), Hex(hidden ? kGreen : colours[x])) << x;
        }
    }
}

TEST(Pictures, MaskBlackShowsWhiteHidesGreyBlends) {
    const auto source = Filled(3, 1, kRed);
    // Mask creates the mask on first use; the second call must return the same object, compared by
    // raw pointer.
    const Ref<Picture> mask = source->Mask();
    EXPECT_TRUE(source->HasMask());
    EXPECT_EQ(source->Mask().Get(), mask.Get());
    for (int x = 0; x < 3; ++x)
        EXPECT_EQ(Hex(mask->Pixel(x, 0)), Hex(0xFF000000)) << "a new mask is black";

    // An untouched mask hides nothing.
    auto target = Filled(3, 1, kBlue);
    target->Graphics()->DrawPicture(source, 0, 0);
    for (int x = 0; x < 3; ++x)
        EXPECT_EQ(Hex(target->Pixel(x, 0)), Hex(kRed));

    // Pixel 1 becomes fully hidden and pixel 2 half hidden, while pixel 0 keeps its black mask and
    // stays red.
    mask->SetPixel(1, 0, kWhite);
    mask->SetPixel(2, 0, 0xFF808080);
    target = Filled(3, 1, kBlue);
    target->Graphics()->DrawPicture(source, 0, 0);
    EXPECT_EQ(Hex(target->Pixel(0, 0)), Hex(kRed));
    EXPECT_EQ(Hex(target->Pixel(1, 0)), Hex(kBlue));
    // Grey 0x80 is 128 of 255, so red over blue gives about 127 red and 128 blue. The tolerance of
    // 3 allows for rounding in the blend, and green stays 0 because neither colour has any.
    const QRgb blend = target->Pixel(2, 0);
    EXPECT_NEAR(qRed(blend), 127, 3);
    EXPECT_NEAR(qBlue(blend), 128, 3);
    EXPECT_EQ(qGreen(blend), 0);
}

TEST(Pictures, LinesAreOnePixelWithBothEnds) {
    // Each case lists exactly the pixels a line must colour: both endpoints are included,
    // direction does not matter, and a zero-length line sets one pixel. For 0,0 to 6,2 the run is
    // longer than the rise, so there is one pixel per column, seven in all, with the row stepping
    // at columns 2 and 5.
    const struct {
        int x1, y1, x2, y2;
        std::vector<QPoint> set;
    } cases[] = {
        {0, 5, 4, 5, {{0, 5}, {1, 5}, {2, 5}, {3, 5}, {4, 5}}},
        {4, 5, 0, 5, {{0, 5}, {1, 5}, {2, 5}, {3, 5}, {4, 5}}},
        {6, 3, 6, 7, {{6, 3}, {6, 4}, {6, 5}, {6, 6}, {6, 7}}},
        {1, 1, 4, 4, {{1, 1}, {2, 2}, {3, 3}, {4, 4}}},
        {4, 1, 1, 4, {{4, 1}, {3, 2}, {2, 3}, {1, 4}}},
        {0, 0, 6, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 2}}},
        {3, 3, 3, 3, {{3, 3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2);
        const auto picture = New<Picture>(10, 10, 32);
        picture->Graphics()->SetForeColor(Qt::red);
        picture->Graphics()->DrawLine(c.x1, c.y1, c.x2, c.y2);
        // Counting every red pixel in the 10 x 10 picture, not only the expected ones, catches
        // lines drawn one pixel too thick or too long.
        int red = 0;
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 10; ++x)
                red += picture->Pixel(x, y) == kRed;
        }
        EXPECT_EQ(red, int(c.set.size()));
        for (const QPoint& p : c.set)
            EXPECT_EQ(Hex(picture->Pixel(p.x(), p.y())), Hex(kRed)) << p.x() << "," << p.y();
    }
}

// A 1 x 80 picture with a different colour per row is stretched to 700 x 80. Every sampled column,
// both edges and the middle included, must repeat that row's source colour, so scaling may neither
// leave gaps nor blend neighbours in at the ends.
TEST(Pictures, OnePixelStripStretchesAcrossTheWholeWidth) {
    const auto strip = New<Picture>(1, 80, 32);
    // y*3 reaches at most 237, so both the red and the green channel stay within 0..255.
    for (int y = 0; y < 80; ++y)
        strip->SetPixel(0, y, qRgb(y * 3, 255 - y * 3, 40));
    const auto target = New<Picture>(700, 80, 32);
    // The arguments are destination x, y, width, height, then source x, y, width, height.
    target->Graphics()->DrawPicture(strip, 0, 0, 700, 80, 0, 0, 1, 80);
    for (int y = 0; y < 80; y += 7) {
        for (int x : {0, 1, 350, 698, 699})
            EXPECT_EQ(Hex(target->Pixel(x, y)), Hex(strip->Pixel(0, y))) << x << "," << y;
    }
}

TEST(Pictures, SourceRectangleSelectsACell) {
    // A strip of three 50 x 50 cells, as the bonus slots draw from.
    const auto row = New<Picture>(150, 50, 32);
    const QRgb cells[] = {kRed, kGreen, kBlue};
    for (int i = 0; i < 3; ++i) {
        row->Graphics()->SetForeColor(QColor::fromRgb(cells[i]));
        row->Graphics()->FillRect(i * 50, 0, 50, 50);
    }
    // Each source rectangle starts at i*50, so slot i must be filled only with cell i's colour,
    // corners included.
    for (int i = 0; i < 3; ++i) {
        const auto slot = New<Picture>(50, 50, 32);
        slot->Graphics()->DrawPicture(row, 0, 0, 50, 50, i * 50, 0, 50, 50);
        for (const QPoint p : {QPoint(0, 0), QPoint(49, 49), QPoint(25, 10)})
            EXPECT_EQ(Hex(slot->Pixel(p.x(), p.y())), Hex(cells[i])) << i;
    }
    // Whole picture at its own size in a smaller slot shows its first cell.
    const auto slot = New<Picture>(50, 50, 32);
    // Without a size the row is drawn at its own 150 x 50, and the 50-wide slot keeps only its
    // left cell.
    slot->Graphics()->DrawPicture(row, 0, 0);
    EXPECT_EQ(Hex(slot->Pixel(49, 0)), Hex(kRed));
    // A source reaching past the picture draws only what is inside, where it would have landed.
    const auto clipped = Filled(50, 50, kWhite);
    // The source runs from x 125 to 174, but the row ends at 149, so only 25 columns of the blue
    // cell exist. They land at target 0..24 without being stretched, and column 25 keeps the white
    // background.
    clipped->Graphics()->DrawPicture(row, 0, 0, 50, 50, 125, 0, 50, 50);
    EXPECT_EQ(Hex(clipped->Pixel(0, 0)), Hex(kBlue));
    EXPECT_EQ(Hex(clipped->Pixel(24, 0)), Hex(kBlue));
    EXPECT_EQ(Hex(clipped->Pixel(25, 0)), Hex(kWhite));
}

// The steps run in order against one picture because several depend on earlier state. "Mask again"
// and "Transparent 1 again" must not count once the first call has made the change. Reads, a null
// picture and a zero-width rectangle leave the version alone.
TEST(Pictures, EveryChangeBumpsTheContentVersion) {
    const auto source = Filled(4, 4, kRed);
    const auto picture = New<Picture>(20, 20, 32);
    const struct {
        const char* what;
        std::function<void()> change;
        bool bumps;
    } steps[] = {
        {"FillRect", [&] { picture->Graphics()->FillRect(1, 1, 2, 2); }, true},
        {"DrawLine", [&] { picture->Graphics()->DrawLine(0, 0, 3, 0); }, true},
        {"DrawString", [&] { picture->Graphics()->DrawString(QStringLiteral("x"), 2, 15); }, true},
        {"DrawPicture", [&] { picture->Graphics()->DrawPicture(source, 5, 5); }, true},
        {"SetPixel", [&] { picture->SetPixel(0, 0, kBlue); }, true},
        {"first Mask", [&] { picture->Mask(); }, true},
        {"drawing into the mask", [&] { picture->Mask()->Graphics()->FillRect(0, 0, 3, 3); }, true},
        {"Transparent 1", [&] { picture->SetTransparent(1); }, true},
        {"Transparent 1 again", [&] { picture->SetTransparent(1); }, false},
        {"Mask again", [&] { picture->Mask(); }, false},
        {"reading",
         [&] {
             (void)picture->CompositedImage();
             (void)picture->Pixel(1, 1);
         },
         false},
        {"null picture", [&] { picture->Graphics()->DrawPicture(nullptr, 0, 0); }, false},
        {"empty rectangle", [&] { picture->Graphics()->FillRect(0, 0, 0, 5); }, false},
    };
    // Only the direction is checked; a bump may raise the version by any amount.
    for (const auto& step : steps) {
        const auto before = picture->ContentVersion();
        step.change();
        if (step.bumps)
            EXPECT_GT(picture->ContentVersion(), before) << step.what;
        else
            EXPECT_EQ(picture->ContentVersion(), before) << step.what;
    }
}

// Composited alpha is recomputed after each change. White pixel 0 turns transparent once mode 1 is
// set, and red pixel 1 only once its mask pixel becomes white.
TEST(Pictures, CompositedImageFollowsMaskAndKeyChanges) {
    const auto picture = New<Picture>(2, 1, 32);
    picture->SetPixel(1, 0, kRed);
    EXPECT_EQ(qAlpha(picture->CompositedImage().pixel(0, 0)), 255);
    picture->SetTransparent(1);
    EXPECT_EQ(qAlpha(picture->CompositedImage().pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(picture->CompositedImage().pixel(1, 0)), 255);
    picture->Mask()->Graphics()->SetForeColor(Qt::white);
    picture->Mask()->Graphics()->FillRect(1, 0, 1, 1);
    EXPECT_EQ(qAlpha(picture->CompositedImage().pixel(1, 0)), 0);
}

// Draws "HH" on baseline y 50 in two sizes and measures the height of the dark pixels. The larger
// size must be more than twice as tall, which shows that SetTextSize takes effect.
TEST(Pictures, TextUsesForeColorAndPixelSize) {
    const auto measure = [](int size) {
        const auto picture = New<Picture>(120, 60, 32);
        const Ref<Graphics> g = picture->Graphics();
        g->SetForeColor(Qt::black);
        g->SetTextFont(QStringLiteral("System"));
        g->SetTextSize(size);
        g->DrawString(QStringLiteral("HH"), 5, 50);
        // top starts below the picture and bottom above it, so if nothing is drawn the height
        // comes out as -60 and the later checks fail.
        int top = 60, bottom = -1;
        for (int y = 0; y < 60; ++y) {
            for (int x = 0; x < 120; ++x) {
                if (qGray(picture->Pixel(x, y)) < 128) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        EXPECT_LE(bottom, 50) << "text stands on its baseline";
        return bottom - top + 1;
    };
    const int small = measure(10);
    const int large = measure(30);
    EXPECT_GT(small, 4);
    EXPECT_GT(large, 2 * small);
}

// Graphics can also wrap a caller's QPainter with a given size; drawing through it must match
// drawing into a Picture.
TEST(Pictures, GraphicsOverAPainterDrawsTheSameWay) {
    QImage canvas(60, 40, QImage::Format_ARGB32);
    canvas.fill(kGreen);
    const auto logo = New<Picture>(10, 10, 32);
    logo->Graphics()->SetForeColor(Qt::blue);
    logo->Graphics()->FillRect(0, 0, 5, 10);
    logo->SetTransparent(1);
    {
        // The painter is scoped so that it ends before the canvas is read back.
        QPainter painter(&canvas);
        Graphics g(painter, 60, 40);
        EXPECT_EQ(g.Width(), 60);
        EXPECT_EQ(g.Height(), 40);
        g.DrawPicture(logo, 20, 20);
        // A null picture must be ignored rather than fail.
        g.DrawPicture(nullptr, 0, 0);
        g.SetForeColor(Qt::red);
        // The offsets, written as differences, give a line from 2,5 to 6,5. Both ends must be red
        // and column 7 must stay green.
        g.DrawLine(152 - 150, 45 - 40, 156 - 150, 45 - 40);
    }
    EXPECT_EQ(Hex(canvas.pixel(20, 20)), Hex(kBlue));
    EXPECT_EQ(Hex(canvas.pixel(25, 20)), Hex(kGreen)) << "white of a transparent picture";
    for (int x = 2; x <= 6; ++x)
        EXPECT_EQ(Hex(canvas.pixel(x, 5)), Hex(kRed)) << x;
    EXPECT_EQ(Hex(canvas.pixel(7, 5)), Hex(kGreen));
}

// Round-trips a small image through BMP, PNG and an upper-case .BMP name, so opening must not
// depend on the case of the extension. Each load must keep the size and the exact pixel colours.
TEST(Pictures, FilesLoadThroughFolderItems) {
    QTemporaryDir dir;
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(kWhite);
    image.setPixel(0, 0, kRed);
    image.setPixel(2, 1, kBlue);
    for (const char* name : {"sheet.bmp", "sheet.png", "Upper.BMP"}) {
        // The format is chosen from the lower-cased extension, so the upper-case name is still
        // written as BMP.
        ASSERT_TRUE(image.save(dir.filePath(QLatin1String(name)),
                               QByteArray(name).toLower().endsWith(".png") ? "PNG" : "BMP"));
        const Ref<Picture> picture =
            New<FolderItem>(dir.filePath(QLatin1String(name)))->OpenAsPicture();
        ASSERT_TRUE(picture) << name;
        EXPECT_EQ(picture->Width(), 3);
        EXPECT_EQ(picture->Height(), 2);
        EXPECT_EQ(Hex(picture->Pixel(0, 0)), Hex(kRed)) << name;
        EXPECT_EQ(Hex(picture->Pixel(2, 1)), Hex(kBlue)) << name;
        EXPECT_EQ(Hex(picture->Pixel(1, 0)), Hex(kWhite)) << name;
    }
    // A .bmp file whose first bytes look like a bitmap but hold no valid content, a missing path
    // and a directory must each give a null picture.
    QFile garbage(dir.filePath(QStringLiteral("garbage.bmp")));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("BM not really a bitmap");
    garbage.close();
    EXPECT_TRUE(New<FolderItem>(garbage.fileName())->OpenAsPicture().IsNull());
    EXPECT_TRUE(
        New<FolderItem>(dir.filePath(QStringLiteral("missing.bmp")))->OpenAsPicture().IsNull());
    EXPECT_TRUE(New<FolderItem>(dir.path())->OpenAsPicture().IsNull());
}

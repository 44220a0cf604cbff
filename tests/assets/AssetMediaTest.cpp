/*
 * Checks the media that the asset generator writes (pictures, sounds, movies and songs) against
 * fixed sizes, formats, lengths, levels and pixel rules. It also checks how the generator handles
 * errors and that it gives the same bytes on a second run. Output::Get builds the media once per
 * process into a folder beside the test program, guarded by a lock file and a build stamp, and
 * every AssetMedia test reads from that folder once SetUp confirms it exists. Pictures and sounds
 * are parsed by hand through the Le/Be readers and checked pixel by pixel through QImage. Movies
 * and songs go through Decode, which runs libavformat and libavcodec over one stream. The last
 * tests regenerate into temporary folders to compare SHA-256 digests, and push RunFfmpeg and
 * MovieWriter into failure.
 */
#include "tools/assetgen/Generators.h"
#include "tools/assetgen/MovieFfmpeg.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLockFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <vector>

namespace {

// The generator's media output. Making it takes seconds and ctest runs every case in a process
// of its own, so the first process writes it beside the test program and the others reuse it as
// long as the program (and with it the generator linked into it) is the same build.
class Output {
public:
    // A function-local static, so the first call in a process runs the constructor, which reuses
    // or rebuilds the output. Later calls return the same object, so a failed build is reported by
    // every test of that process.
    static Output& Get() {
        static Output output;
        return output;
    }
    QDir Resources() const { return QDir(mBundle.filePath(QStringLiteral("Resources"))); }
    QDir Music() const { return QDir(mBundle.filePath(QStringLiteral("Music"))); }
    // Joins a UTF-8 name onto Resources exactly as given, so names with spaces or upper-case
    // extensions are looked up byte for byte.
    QString Resource(const char* name) const {
        return Resources().filePath(QString::fromUtf8(name));
    }
    // True only once the stamp matched or was freshly written; otherwise Failure holds the reason.
    bool Made() const { return mMade; }
    const std::string& Failure() const { return mFailure; }

    // Writes everything into `bundle`.
    static void Generate(const QDir& bundle, const QDir& scratch) {
        // Both subfolders are made before any writer runs, so each writer can write straight into
        // its folder. Movies and music also get the scratch folder for intermediate work. Being
        // static, this can also run into temporary folders, as the determinism test does, without
        // touching the shared output.
        bundle.mkpath(QStringLiteral("Resources"));
        bundle.mkpath(QStringLiteral("Music"));
        const QDir resources(bundle.filePath(QStringLiteral("Resources")));
        assetgen::WritePictures(resources);
        assetgen::WriteSounds(resources);
        assetgen::WriteMovies(resources, scratch);
        assetgen::WriteMusic(QDir(bundle.filePath(QStringLiteral("Music"))), scratch);
    }

private:
    // The build is identified by the program's modification time in milliseconds and its size,
    // joined by a space. The stamp is written only after Generate returns, so a process that dies
    // midway leaves no matching stamp, and the next process rebuilds.
    Output()
        : mBundle(QDir(QCoreApplication::applicationDirPath())
                      .filePath(QStringLiteral("AssetMediaTest.output"))) {
        const QFileInfo program(QCoreApplication::applicationFilePath());
        const QByteArray build = QByteArray::number(program.lastModified().toMSecsSinceEpoch()) +
                                 ' ' + QByteArray::number(program.size());
        const QString stamp = mBundle.filePath(QStringLiteral("build.stamp"));
        // ctest may start several processes at once. The lock beside the folder lets one of them
        // build while the others wait in lock() and then find a matching stamp. QLockFile releases
        // the lock when it is destroyed as the constructor returns.
        QLockFile lock(mBundle.absolutePath() + QStringLiteral(".lock"));
        // A lock older than ten minutes is taken as left by a dead process and may be taken over.
        lock.setStaleLockTime(10 * 60 * 1000);
        if (!lock.lock()) {
            mFailure = "cannot lock the output folder";
            return;
        }
        // Same program, same output: the seconds of generation are skipped.
        if (ReadStamp(stamp) == build) {
            mMade = true;
            return;
        }
        // Any mismatch, including a missing stamp, wipes the folder first, so no file of an older
        // build survives into the name check.
        mBundle.removeRecursively();
        // The scratch folder is deleted when the constructor returns, whether generation succeeded
        // or threw.
        QTemporaryDir scratch;
        // A throwing generator leaves mMade false and writes no stamp, so the next process tries
        // again.
        try {
            Generate(mBundle, QDir(scratch.path()));
        } catch (const std::exception& e) {
            mFailure = e.what();
            return;
        }
        QFile file(stamp);
        // Counts as made only if every byte of the stamp was written; a short write is a failure.
        mMade = file.open(QIODevice::WriteOnly) && file.write(build) == build.size();
        if (!mMade)
            mFailure = "cannot write the stamp";
    }

    // Gives an empty array when the file cannot be opened. The build string always contains a
    // space, so the two never match and a missing stamp forces a rebuild.
    static QByteArray ReadStamp(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Absolute path of AssetMediaTest.output in the program's own folder.
    QDir mBundle;
    bool mMade = false;
    std::string mFailure;
};

class AssetMedia : public ::testing::Test {
protected:
    // Fails each test fatally, with the recorded reason, when the output could not be locked,
    // generated or stamped.
    void SetUp() override { ASSERT_TRUE(Output::Get().Made()) << Output::Get().Failure(); }
    static const Output& Out() { return Output::Get(); }
};

// Returns an empty array when the file cannot be opened, so the size assertions that follow fail
// before any header offset is read.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Reads four little-endian bytes starting at `at`; the caller must keep at+3 inside the array.
// Each byte passes through uint8_t so a char above 0x7F is not sign-extended. The top byte is
// widened to uint32_t before the 24-bit shift so it cannot overflow int.
std::uint32_t Le32(const QByteArray& b, int at) {
    return static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8 |
           static_cast<std::uint8_t>(b[at + 2]) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 3])) << 24;
}
// Two-byte little-endian read, used for the BMP and WAV header fields.
std::uint16_t Le16(const QByteArray& b, int at) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[at]) |
                                      static_cast<std::uint8_t>(b[at + 1]) << 8);
}
// Big-endian counterpart, used for the PNG IHDR width and height.
std::uint32_t Be32(const QByteArray& b, int at) {
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at])) << 24 |
           static_cast<std::uint8_t>(b[at + 1]) << 16 | static_cast<std::uint8_t>(b[at + 2]) << 8 |
           static_cast<std::uint8_t>(b[at + 3]);
}

// Converting every picture to RGB32 lets the tests compare pixel values and whole images whatever
// the file's own format. A file that fails to load gives a null image.
QImage Load(const QString& path) {
    return QImage(path).convertToFormat(QImage::Format_RGB32);
}

// The transparency key is pure white in the colour bytes; the alpha byte, which RGB32 fixes at
// 0xFF, is masked off.
bool IsKey(QRgb c) {
    return (c & 0xFFFFFFu) == 0xFFFFFFu;
}
// All three channels equal; every mask pixel must pass this.
bool IsGrey(QRgb c) {
    return qRed(c) == qGreen(c) && qGreen(c) == qBlue(c);
}
// Largest channel, used as a simple brightness level where hue does not matter.
int Brightest(QRgb c) {
    return std::max({qRed(c), qGreen(c), qBlue(c)});
}

// ---- pictures ---------------------------------------------------------------------------------

struct PictureCase {
    // Exact file name in Resources, including the case of its extension; width and height are the
    // expected size in pixels.
    const char* name;
    int width;
    int height;
};

// Every picture the generator writes. The name test builds its expected listing from this table,
// so a new picture must be added here too.
const PictureCase kPictureSizes[] = {{"star sky.bmp", 700, 80},
                                     {"Bar1.bmp", 480, 10},
                                     {"Bar2.bmp", 480, 10},
                                     {"ShipBulletExplode.BMP", 128, 384},
                                     {"blastBIG.png", 128, 1024},
                                     {"FX_godrays.png", 128, 1024},
                                     {"FX_metalblast.png", 128, 1024},
                                     {"FX_woodblast.png", 128, 1024},
                                     {"FX_flamesmoke.png", 128, 1024},
                                     {"BonusesRow.bmp", 350, 50},
                                     {"HelpBonusesRow.bmp", 350, 50},
                                     {"ExtraShips.bmp", 45, 50},
                                     {"OpeningScreen2ps.bmp", 500, 375},
                                     {"flame cone.bmp", 100, 280},
                                     {"flame cone2.bmp", 100, 280},
                                     {"aboutpic.bmp", 192, 181},
                                     {"QuilloLogo2x1.bmp", 144, 42}};

TEST_F(AssetMedia, PicturesAreUncompressedBmpOrRgbPngAtTheirSizes) {
    for (const PictureCase& c : kPictureSizes) {
        SCOPED_TRACE(c.name);
        // More than 64 bytes covers every fixed header offset read below for either format.
        const QByteArray bytes = ReadAll(Out().Resource(c.name));
        ASSERT_GT(bytes.size(), 64);
        if (QString::fromUtf8(c.name).endsWith(QStringLiteral(".png"))) {
            // PNG: the eight-byte signature, then IHDR with width at 16, height at 20, bit depth
            // at 24 and colour type at 25.
            ASSERT_TRUE(bytes.startsWith("\x89PNG\r\n\x1a\n"));
            EXPECT_EQ(bytes.mid(12, 4), QByteArray("IHDR"));
            EXPECT_EQ(Be32(bytes, 16), static_cast<std::uint32_t>(c.width));
            EXPECT_EQ(Be32(bytes, 20), static_cast<std::uint32_t>(c.height));
            EXPECT_EQ(bytes[24], 8) << "bit depth";
            EXPECT_EQ(bytes[25], 2) << "colour type: RGB without alpha";
        } else {
            // BMP: width at 18, height at 22 (positive, hence bottom-up rows), bits per pixel at
            // 28 and compression at 30.
            ASSERT_TRUE(bytes.startsWith("BM"));
            EXPECT_EQ(Le32(bytes, 18), static_cast<std::uint32_t>(c.width));
            EXPECT_EQ(Le32(bytes, 22), static_cast<std::uint32_t>(c.height)) << "bottom-up rows";
            EXPECT_EQ(Le16(bytes, 28), 24) << "bits per pixel";
            EXPECT_EQ(Le32(bytes, 30), 0u) << "no compression";
            // Rows are padded to a multiple of four bytes. For 350 px, 1050 bytes become
            // (1050+3)&~3 = 1052, so BonusesRow must be exactly 54 + 1052·50 = 52654 bytes. Any
            // palette or trailing data fails this.
            const int row = (c.width * 3 + 3) & ~3;
            EXPECT_EQ(bytes.size(), 54 + row * c.height);
        }
        // Besides matching its header, the file must also load in Qt at the same size.
        const QImage image = Load(Out().Resource(c.name));
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(c.width, c.height));
    }
}

struct SheetCase {
    const char* name;
    // Number of square frames stacked down the sheet.
    int frames;
};

const SheetCase kSheets[] = {{"ShipBulletExplode.BMP", 6}, {"blastBIG.png", 16},
                             {"FX_godrays.png", 16},       {"FX_metalblast.png", 16},
                             {"FX_woodblast.png", 16},     {"FX_flamesmoke.png", 16}};

// Each sheet is two columns of side×side frames, colour on the left and its grey mask on the
// right. blastBIG is 128×1024, so side is 64 and 1024/64 = 16 frames.
TEST_F(AssetMedia, SheetsHaveSquareColourFramesOnBlackWithGreyMasksBeside) {
    for (const SheetCase& c : kSheets) {
        SCOPED_TRACE(c.name);
        const QImage sheet = Load(Out().Resource(c.name));
        ASSERT_EQ(sheet.width() % 2, 0);
        const int side = sheet.width() / 2;
        ASSERT_EQ(sheet.height() % side, 0) << "square frames";
        EXPECT_EQ(sheet.height() / side, c.frames);
        bool colourSeen = false;
        for (int k = 0; k < c.frames; ++k) {
            int covered = 0;
            for (int y = k * side; y < (k + 1) * side; ++y)
                for (int x = 0; x < side; ++x) {
                    const QRgb colour = sheet.pixel(x, y);
                    const QRgb mask = sheet.pixel(side + x, y);
                    ASSERT_TRUE(IsGrey(mask)) << "mask at " << side + x << "," << y;
                    colourSeen = colourSeen || !IsGrey(colour);
                    // Where the mask lets everything through the colour frame is black.
                    if (qRed(mask) == 255) {
                        ASSERT_LE(Brightest(colour), 2) << "at " << x << "," << y;
                    }
                    // A mask value under 192 counts the pixel as covered by the sprite.
                    covered += qRed(mask) < 192;
                }
            // Only frames after the first and before the middle must show art. For 16 frames,
            // frames 1 to 7 each need more than 64·64/50 = 81 covered pixels; for the 6-frame
            // sheet, frames 1 and 2.
            if (k > 0 && k < c.frames / 2) {
                EXPECT_GT(covered, side * side / 50) << "frame " << k << " shows something";
            }
        }
        EXPECT_TRUE(colourSeen) << "colour frames are on the left";
    }
}

TEST_F(AssetMedia, SpriteSetsFadeOutByTheirLastFrame) {
    for (const SheetCase& c : kSheets) {
        // Only the 16-frame sheets are held to the fade; the 6-frame impact sheet is skipped.
        if (c.frames != 16)
            continue;
        SCOPED_TRACE(c.name);
        const QImage sheet = Load(Out().Resource(c.name));
        const int side = sheet.width() / 2;
        int darkest = 255;
        // Scans the mask half of frame 15 and keeps its darkest value; one pixel under 245 fails
        // the sheet.
        for (int y = 15 * side; y < 16 * side; ++y)
            for (int x = side; x < 2 * side; ++x)
                darkest = std::min(darkest, qRed(sheet.pixel(x, y)));
        EXPECT_GE(darkest, 245) << "the last frame's mask is (nearly) all see-through";
    }
}

TEST_F(AssetMedia, ImpactFlashRepeatsItsFirstFrame) {
    const QImage sheet = Load(Out().Resource("ShipBulletExplode.BMP"));
    // Frames are 64 px high and the 128-px width takes colour and mask together. Frame 0 must
    // equal frame 1, and frame 1 must differ from frame 2.
    EXPECT_EQ(sheet.copy(0, 0, 128, 64), sheet.copy(0, 64, 128, 64));
    EXPECT_NE(sheet.copy(0, 64, 128, 64), sheet.copy(0, 128, 128, 64));
}

// Pixels of pure white with art all around them: specks that the key would punch out.
int StrayKeyPixels(const QImage& image) {
    // Border pixels are skipped because they lack a full ring of neighbours. A key pixel counts
    // only when none of its eight neighbours is key, so background and holes of two or more pixels
    // never count.
    int stray = 0;
    for (int y = 1; y < image.height() - 1; ++y)
        for (int x = 1; x < image.width() - 1; ++x) {
            if (!IsKey(image.pixel(x, y)))
                continue;
            bool enclosed = true;
            for (int dy = -1; dy <= 1 && enclosed; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if ((dx || dy) && IsKey(image.pixel(x + dx, y + dy))) {
                        enclosed = false;
                        break;
                    }
            stray += enclosed;
        }
    return stray;
}

TEST_F(AssetMedia, TransparentPicturesKeyOnPureWhiteWithHardEdges) {
    for (const char* name : {"BonusesRow.bmp", "QuilloLogo2x1.bmp", "ExtraShips.bmp"}) {
        SCOPED_TRACE(name);
        const QImage image = Load(Out().Resource(name));
        const int w = image.width();
        const int h = image.height();
        // All four corners must be key, so the art sits on the transparent background.
        for (QPoint corner :
             {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1)})
            EXPECT_TRUE(IsKey(image.pixel(corner)));
        int art = 0;
        int nearWhite = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const QRgb c = image.pixel(x, y);
                if (IsKey(c))
                    continue;
                ++art;
                // Anti-aliasing into the white would leave a pale fringe around the art.
                nearWhite += std::min({qRed(c), qGreen(c), qBlue(c)}) > 0xF4;
            }
        // Art must cover more than a tenth of the picture: for ExtraShips, more than 45·50/10 =
        // 225 pixels.
        EXPECT_GT(art, w * h / 10);
        EXPECT_EQ(nearWhite, 0);
        EXPECT_EQ(StrayKeyPixels(image), 0);
    }
}

TEST_F(AssetMedia, BonusTilesAreSolidAndTheEmptySlotIsAnOutline) {
    const QImage row = Load(Out().Resource("BonusesRow.bmp"));
    // BonusesRow holds 50-px cells. The lambda counts key pixels of `area`, given in cell-local
    // coordinates, inside cell `cell`.
    auto keyPixels = [&](int cell, QRect area) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += IsKey(row.pixel(cell * 50 + x, y));
        return n;
    };
    // Of the 22·22 = 484 centre pixels of the empty slot, more than 435 must be key.
    EXPECT_GT(keyPixels(0, QRect(14, 14, 22, 22)), 22 * 22 * 9 / 10) << "empty slot is see-through";
    // Fewer than all 1764 pixels of the wider square may be key, which proves an outline lies
    // inside it.
    EXPECT_LT(keyPixels(0, QRect(4, 4, 42, 42)), 42 * 42) << "but outlined";
    // Cells 1 to 6 must be solid, with no key pixel in their central 34×34.
    for (int cell = 1; cell < 7; ++cell)
        EXPECT_EQ(keyPixels(cell, QRect(8, 8, 34, 34)), 0) << "cell " << cell;

    const QImage help = Load(Out().Resource("HelpBonusesRow.bmp"));
    int key = 0;
    for (int y = 0; y < help.height(); ++y)
        for (int x = 0; x < help.width(); ++x)
            key += IsKey(help.pixel(x, y));
    EXPECT_EQ(key, 0);
    EXPECT_EQ(help.pixel(0, 0) & 0xFFFFFFu, 0u) << "opaque on black";
    // The help row follows its captions (Bonus Life, 1000 Bonus Points, Shields, ...), the kinds
    // 2, 1, 3, ..., 7; the slot row shows kind k in cell k-1. Each icon matches the colour of the
    // cube it stands for: kind 1, the points, is the purple cube; kind 2, the life, the red one.
    const int helpKinds[7] = {2, 1, 3, 4, 5, 6, 7};
    for (int cell = 0; cell < 7; ++cell) {
        SCOPED_TRACE(cell);
        const int kind = helpKinds[cell];
        // Kind 1 has no slot cell to compare with here; its colour is tested below. For help cell
        // 0, kind 2, the pixels at x 6 and 25 must match the same points in slot cell 1.
        if (kind >= 2) {
            EXPECT_EQ(help.pixel(cell * 50 + 6, 25), row.pixel((kind - 1) * 50 + 6, 25));
            EXPECT_EQ(help.pixel(cell * 50 + 25, 25), row.pixel((kind - 1) * 50 + 25, 25));
        }
    }
    // Help cell 1 shows kind 1 (the points) and help cell 0 shows kind 2 (the life), following
    // helpKinds.
    const QRgb points = help.pixel(50 + 12, 40); // the tile beside the emblem
    const QRgb life = help.pixel(12, 40);
    EXPECT_GT(qBlue(points), qGreen(points) + 80) << "the points icon is purple";
    EXPECT_GT(qRed(points), qGreen(points) + 40) << "the points icon is purple";
    EXPECT_GT(qRed(life), qBlue(life) + 80) << "the life icon is red";
}

TEST_F(AssetMedia, MenuBackdropIsBlackWhereTheModelsStandAndCarriesTheWordmark) {
    const QImage screen = Load(Out().Resource("OpeningScreen2ps.bmp"));
    // Rectangles are left, top, width, height, so the first spans x 60–160 and y 150–300; every
    // pixel inside must be black within 3.
    const QRect clear[] = {QRect(60, 150, 101, 151), QRect(85, 270, 56, 61),
                           QRect(410, 130, 61, 171), QRect(215, 152, 71, 71)};
    for (const QRect& r : clear)
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                ASSERT_LE(Brightest(screen.pixel(x, y)), 3) << "at " << x << "," << y;
    // Gold means red over 220, green over 150 and blue under 140. Of the 37,500 pixels in the top
    // 75 of 375 rows, more than 2000 must be gold.
    int gold = 0;
    for (int y = 0; y < 75; ++y)
        for (int x = 0; x < 500; ++x) {
            const QRgb c = screen.pixel(x, y);
            gold += qRed(c) > 220 && qGreen(c) > 150 && qBlue(c) < 140;
        }
    EXPECT_GT(gold, 2000) << "gold wordmark in the top fifth";
}

TEST_F(AssetMedia, FlameConesAreHotAtTheNozzleAndBlackAround) {
    QImage frames[2];
    int index = 0;
    for (const char* name : {"flame cone.bmp", "flame cone2.bmp"}) {
        SCOPED_TRACE(name);
        const QImage flame = Load(Out().Resource(name));
        frames[index++] = flame;
        // The nozzle is the top centre of the 100×280 cone and must be near white.
        const QRgb nozzle = flame.pixel(50, 0);
        EXPECT_GE(std::min({qRed(nozzle), qGreen(nozzle), qBlue(nozzle)}), 200);
        // Top corners, bottom centre and a bottom corner must be pure black.
        for (QPoint p : {QPoint(0, 0), QPoint(99, 0), QPoint(50, 279), QPoint(0, 279)})
            EXPECT_EQ(flame.pixel(p) & 0xFFFFFFu, 0u);
        // Narrower further from the nozzle.
        auto width = [&](int y) {
            int n = 0;
            for (int x = 0; x < 100; ++x)
                n += Brightest(flame.pixel(x, y)) > 40;
            return n;
        };
        EXPECT_GT(width(10), width(150));
        EXPECT_GT(width(150), width(235));
    }
    // The two files must differ so that alternating them flickers.
    EXPECT_NE(frames[0], frames[1]) << "two frames to flicker between";
}

double MeanBrightness(const QImage& image, QRect area) {
    // Average luma with the Rec. 601 weights over an inclusive QRect. `area` must be non-empty and
    // lie inside the image.
    double sum = 0.0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb c = image.pixel(x, y);
            sum += 0.299 * qRed(c) + 0.587 * qGreen(c) + 0.114 * qBlue(c);
        }
    return sum / (area.width() * area.height());
}

TEST_F(AssetMedia, TopBeamFramesFillTheirHeightAndShimmerWithoutStrobing) {
    const QImage a = Load(Out().Resource("Bar1.bmp"));
    const QImage b = Load(Out().Resource("Bar2.bmp"));
    // Every pixel of both 480×10 frames must reach 40 in some channel, so the beam has no dark
    // gap.
    for (const QImage* bar : {&a, &b})
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 480; ++x)
                ASSERT_GE(Brightest(bar->pixel(x, y)), 40)
                    << "a gap in the beam at " << x << "," << y;
    EXPECT_NE(a, b);
    const double ma = MeanBrightness(a, a.rect());
    const double mb = MeanBrightness(b, b.rect());
    // The means may differ by less than 5%, for example under 5 on a mean of 100, so alternating
    // the frames shimmers rather than flashes.
    EXPECT_LT(std::abs(ma - mb), 0.05 * ma);
}

TEST_F(AssetMedia, HudBandIsDarkUnderTheTextWithANeonRule) {
    const QImage sky = Load(Out().Resource("star sky.bmp"));
    // Rows 0–59 under the text must average below 30, and rows 77–78 must average above 150.
    EXPECT_LT(MeanBrightness(sky, QRect(0, 0, 700, 60)), 30.0);
    EXPECT_GT(MeanBrightness(sky, QRect(0, 77, 700, 2)), 150.0);
}

// ---- sounds -----------------------------------------------------------------------------------

struct SoundCase {
    // File name, the allowed length range in seconds, and the target peak in dBFS, which the file
    // must meet within 1 dB.
    const char* name;
    double minSeconds;
    double maxSeconds;
    double peakDbfs;
};

const SoundCase kSoundCases[] = {
    {"Shoot1.wav", 0.15, 0.25, -12},          {"shoot8.WAV", 0.02, 0.2, -15},
    {"newenemy.wav", 0.02, 0.12, -18},        {"sbluebomb.WAV", 0.35, 0.45, -6},
    {"heat seeker.wav", 0.5, 0.8, -6},        {"softexplode.wav", 0.3, 0.5, -12},
    {"enemyexplode2.wav", 1.0, 1.5, -6},      {"shipexplode.wav", 1.2, 1.8, -6},
    {"smothershipexplode.wav", 2.5, 3.5, -6}, {"raiseshields.wav", 0.6, 0.8, -6},
    {"HitShield.wav", 0.2, 0.3, -6},          {"LastShieldSurvives.wav", 0.8, 1.2, -6},
    {"NewBonus.wav", 0.3, 0.4, -6},           {"GotBonus.wav", 0.3, 0.5, -6},
    {"MissedBonus.wav", 0.3, 0.5, -6},        {"WarningAlarm.wav", 0.8, 1.2, -6},
    {"sshipflyby.wav", 3.5, 4.5, -6}};

TEST_F(AssetMedia, SoundsArePcmWavesOfTheirLengthAndLevel) {
    for (const SoundCase& c : kSoundCases) {
        SCOPED_TRACE(c.name);
        const QByteArray wav = ReadAll(Out().Resource(c.name));
        // A plain 44-byte header. The RIFF size at offset 4 counts everything after its own eight
        // bytes.
        ASSERT_GE(wav.size(), 44);
        ASSERT_EQ(wav.left(4), QByteArray("RIFF"));
        ASSERT_EQ(wav.mid(8, 8), QByteArray("WAVEfmt "));
        EXPECT_EQ(Le32(wav, 4), static_cast<std::uint32_t>(wav.size() - 8));
        EXPECT_EQ(Le16(wav, 20), 1) << "PCM";
        const int channels = Le16(wav, 22);
        // Only the fly-by may be stereo; every other sound must be mono.
        const bool stereoAllowed = std::strcmp(c.name, "sshipflyby.wav") == 0;
        EXPECT_TRUE(channels == 1 || (stereoAllowed && channels == 2));
        EXPECT_EQ(Le32(wav, 24), 44100u);
        EXPECT_EQ(Le16(wav, 34), 16);
        // Byte rate is 44100 × 2 bytes × channels, so 88200 for mono and 176400 for stereo.
        EXPECT_EQ(Le32(wav, 28), 44100u * 2 * static_cast<std::uint32_t>(channels));
        ASSERT_EQ(wav.mid(36, 4), QByteArray("data"));
        const std::uint32_t bytes = Le32(wav, 40);
        // The data chunk must start right at 44 and run to the end, so no extra chunk may sit
        // before or after it.
        ASSERT_EQ(bytes, static_cast<std::uint32_t>(wav.size() - 44));
        // Frames per channel. Shoot1's 0.15–0.25 s window is 6615–11025 frames, which is
        // 13230–22050 data bytes in mono.
        const auto frames = static_cast<int>(bytes / 2 / static_cast<std::uint32_t>(channels));
        const double seconds = frames / 44100.0;
        EXPECT_GE(seconds, c.minSeconds);
        EXPECT_LE(seconds, c.maxSeconds);

        int peak = 0;
        double energy = 0.0;
        // Samples are read in place as 16-bit values from the first byte after the header.
        const auto* pcm = reinterpret_cast<const std::int16_t*>(wav.constData() + 44);
        const int count = frames * channels;
        for (int i = 0; i < count; ++i) {
            peak = std::max(peak, std::abs(static_cast<int>(pcm[i])));
            energy += static_cast<double>(pcm[i]) * pcm[i];
        }
        // A peak of 8192 gives 20·log10(0.25) ≈ −12.04 dBFS, inside Shoot1's −12 ± 1. Every sound
        // must also stay below −1 dBFS.
        const double peakDb = 20.0 * std::log10(peak / 32768.0);
        // Mean-square level relative to full scale, in dB; it must lie no more than 30 dB under
        // the target peak.
        const double rmsDb = 10.0 * std::log10(energy / count / (32768.0 * 32768.0));
        EXPECT_LT(peakDb, -1.0);
        EXPECT_NEAR(peakDb, c.peakDbfs, 1.0);
        EXPECT_GT(rmsDb, c.peakDbfs - 30.0) << "not silent";
        // Faded in and out: no click at either end.
        for (int ch = 0; ch < channels; ++ch) {
            EXPECT_LE(std::abs(pcm[ch]), 300);
            EXPECT_LE(std::abs(pcm[count - channels + ch]), 300);
        }
    }
}

// ---- decoding ---------------------------------------------------------------------------------

struct Decoded {
    // Filled by Decode. The video fields are set for AVMEDIA_TYPE_VIDEO and the audio fields
    // otherwise; unknown values stay zero.
    AVCodecID codec = AV_CODEC_ID_NONE;
    int width = 0;
    int height = 0;
    int frames = 0;
    double frameRate = 0.0;
    double containerSeconds = 0.0;
    QImage first;
    QImage last;
    int sampleRate = 0;
    int channels = 0;
    // Samples of the first channel only, scaled to about −1..1.
    std::vector<float> left; // audio, first channel
    // Whole-container bit rate in bits per second, as reported by libavformat.
    std::int64_t bitRate = 0;
};

// Converts any decoded pixel format into a new RGB32 image of the same size through swscale,
// writing BGRA straight into the image's buffer. Returns a null image when no scaler can be made.
QImage ToImage(const AVFrame* frame) {
    QImage image(frame->width, frame->height, QImage::Format_RGB32);
    SwsContext* sws = sws_getContext(
        frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), frame->width,
        frame->height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!sws)
        return {};
    std::uint8_t* planes[4] = {image.bits(), nullptr, nullptr, nullptr};
    // One packed plane whose stride is the QImage's own line length, padding included.
    int strides[4] = {static_cast<int>(image.bytesPerLine()), 0, 0, 0};
    sws_scale(sws, frame->data, frame->linesize, 0, frame->height, planes, strides);
    // A new scaler per frame; Decode calls this for the first frame and again for every frame
    // after it.
    sws_freeContext(sws);
    return image;
}

// Opens a movie or song with libavformat and decodes every frame of its best stream.
Decoded Decode(const QString& path, AVMediaType type) {
    // Throws runtime_error when the file, its stream info, a matching stream or the decoder is
    // missing. The guards below close everything on those throws and on return.
    av_log_set_level(AV_LOG_ERROR);
    Decoded out;
    AVFormatContext* format = nullptr;
    const QByteArray file = QFile::encodeName(path);
    if (avformat_open_input(&format, file.constData(), nullptr, nullptr) < 0)
        throw std::runtime_error("cannot open " + path.toStdString());
    std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> formatGuard(
        format, [](AVFormatContext* f) { avformat_close_input(&f); });
    if (avformat_find_stream_info(format, nullptr) < 0)
        throw std::runtime_error("no stream info");
    const AVCodec* decoder = nullptr;
    // Picks libavformat's preferred stream of `type` and its decoder; any other streams are
    // ignored.
    const int index = av_find_best_stream(format, type, -1, -1, &decoder, 0);
    if (index < 0 || !decoder)
        throw std::runtime_error("no stream to decode");
    const AVStream* stream = format->streams[index];
    out.codec = stream->codecpar->codec_id;
    out.bitRate = format->bit_rate;
    // Container duration comes in AV_TIME_BASE units; zero or negative leaves containerSeconds at
    // 0.
    if (format->duration > 0)
        out.containerSeconds = static_cast<double>(format->duration) / AV_TIME_BASE;
    // A zero denominator means no average rate is known, and frameRate stays 0.
    if (stream->avg_frame_rate.den)
        out.frameRate = av_q2d(stream->avg_frame_rate);
    std::unique_ptr<AVCodecContext, void (*)(AVCodecContext*)> codec(
        avcodec_alloc_context3(decoder), [](AVCodecContext* c) { avcodec_free_context(&c); });
    avcodec_parameters_to_context(codec.get(), stream->codecpar);
    if (avcodec_open2(codec.get(), decoder, nullptr) < 0)
        throw std::runtime_error("cannot open the decoder");
    std::unique_ptr<AVFrame, void (*)(AVFrame*)> frame(av_frame_alloc(),
                                                       [](AVFrame* f) { av_frame_free(&f); });
    std::unique_ptr<AVPacket, void (*)(AVPacket*)> packet(av_packet_alloc(),
                                                          [](AVPacket* p) { av_packet_free(&p); });
    // Pulls every frame the decoder has ready; it stops when receive returns non-zero, which means
    // more input is needed or the stream is at its end.
    auto drain = [&] {
        while (avcodec_receive_frame(codec.get(), frame.get()) == 0) {
            if (type == AVMEDIA_TYPE_VIDEO) {
                out.width = frame->width;
                out.height = frame->height;
                // The first image is kept once.
                if (out.frames == 0)
                    out.first = ToImage(frame.get());
                ++out.frames;
                // Overwritten for each frame, so after the final flush it holds the last one.
                out.last = ToImage(frame.get());
            } else {
                out.sampleRate = frame->sample_rate;
                out.channels = frame->ch_layout.nb_channels;
                const auto fmt = static_cast<AVSampleFormat>(frame->format);
                // Reads channel 0 of planar float or planar 16-bit audio; any other sample format
                // pushes zeros, one per sample.
                for (int i = 0; i < frame->nb_samples; ++i) {
                    float v = 0.0f;
                    if (fmt == AV_SAMPLE_FMT_FLTP)
                        v = reinterpret_cast<const float*>(frame->data[0])[i];
                    else if (fmt == AV_SAMPLE_FMT_S16P)
                        v = reinterpret_cast<const std::int16_t*>(frame->data[0])[i] / 32768.0f;
                    out.left.push_back(v);
                }
            }
            // Releases the frame's buffers before the next receive reuses it.
            av_frame_unref(frame.get());
        }
    };
    while (av_read_frame(format, packet.get()) >= 0) {
        // Packets of other streams, and packets the decoder refuses, are skipped but still
        // unreferenced.
        if (packet->stream_index == index && avcodec_send_packet(codec.get(), packet.get()) == 0)
            drain();
        av_packet_unref(packet.get());
    }
    // A null packet starts the flush, so the drain below collects frames the decoder was still
    // holding.
    avcodec_send_packet(codec.get(), nullptr);
    drain();
    return out;
}

// ---- movies -----------------------------------------------------------------------------------

struct MovieCase {
    const char* name;
    double minSeconds;
    double maxSeconds;
    // How long the scene shows the movie; a longer movie would be cut off.
    double displaySeconds;
};

const MovieCase kMovieCases[] = {{"splash.mov", 4.5, 5.0, 5.5},
                                 {"AttackersArrive.mov", 6.0, 6.8, 7.0},
                                 {"PulseAttack.mov", 3.3, 3.8, 4.0},
                                 {"roids.mov", 3.3, 3.8, 4.0},
                                 {"EnergyShieldAttack.mov", 6.0, 6.8, 7.0},
                                 {"MotherShipCannons.mov", 3.8, 4.3, 4.5},
                                 {"Shaker.mov", 2.0, 2.4, 2.5},
                                 {"Victory.mov", 6.0, 6.8, 7.0},
                                 {"GameOver2.mov", 4.5, 5.0, 7.5}};

// Warm, bright pixels: the gold (or red) block letters of a title.
double TitleShare(const QImage& frame, QRect area) {
    // Counts pixels with red over 200, blue under 120 and red more than 110 above blue, as a share
    // of the area. For example (230,180,60) counts, but (230,180,130) does not.
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb c = frame.pixel(x, y);
            n += qRed(c) > 200 && qBlue(c) < 120 && qRed(c) - qBlue(c) > 110;
        }
    return static_cast<double>(n) / (area.width() * area.height());
}

TEST_F(AssetMedia, MoviesDecodeAtTheirSizeAndFitTheirScenes) {
    for (const MovieCase& c : kMovieCases) {
        SCOPED_TRACE(c.name);
        Decoded movie;
        // Decode throws on any failure; the assertion turns that into a failure of this case
        // alone.
        ASSERT_NO_THROW(movie = Decode(Out().Resource(c.name), AVMEDIA_TYPE_VIDEO));
        EXPECT_TRUE(movie.codec == AV_CODEC_ID_MPEG4 || movie.codec == AV_CODEC_ID_MJPEG);
        EXPECT_EQ(movie.width, 500);
        EXPECT_EQ(movie.height, 375);
        EXPECT_NEAR(movie.frameRate, 25.0, 0.01);
        ASSERT_FALSE(movie.first.isNull());
        ASSERT_FALSE(movie.last.isNull());
        // Length comes from the frame count at 25 fps, so splash's 4.5–5.0 s window means 113 to
        // 125 frames.
        const double seconds = movie.frames / 25.0;
        EXPECT_GE(seconds, c.minSeconds);
        EXPECT_LE(seconds, c.maxSeconds);
        EXPECT_LE(seconds, c.displaySeconds) << "a longer movie would be cut off";
        // The container's duration must agree within 0.05 s, a little over one 0.04 s frame.
        EXPECT_NEAR(movie.containerSeconds, seconds, 0.05);
        // Ends on a held title card whose letters keep 30 px off the bottom.
        EXPECT_GT(TitleShare(movie.last, QRect(0, 0, 500, 345)), 0.01);
        // Title pixels may cover under 0.2% of the bottom 30 rows, so the letters end above them.
        EXPECT_LT(TitleShare(movie.last, QRect(0, 345, 500, 30)), 0.002);
        EXPECT_NE(movie.first, movie.last) << "something moves";
    }
}

TEST_F(AssetMedia, SplashOutlastsTheEarlyStopAndEndsBeforeTheSplashCloses) {
    const Decoded splash = Decode(Out().Resource("splash.mov"), AVMEDIA_TYPE_VIDEO);
    // Splash must run more than 62 frames and no longer than its 5.5 s display.
    EXPECT_GT(splash.frames / 25.0, 2.5);
    EXPECT_LE(splash.frames / 25.0, 5.5);
    const Decoded over = Decode(Out().Resource("GameOver2.mov"), AVMEDIA_TYPE_VIDEO);
    // Stricter than GameOver2's 7.5 s display in the table: at most 125 frames.
    EXPECT_LE(over.frames / 25.0, 5.0) << "Space waits for the end of the game-over movie";
}

// ---- music ------------------------------------------------------------------------------------

double RmsDb(const std::vector<float>& samples, std::size_t from, std::size_t count) {
    // Mean-square level in dB over samples [from, from+count), which must lie inside the vector.
    // The 1e-20 keeps log10 finite on silence, so silence gives about −200 dB.
    double energy = 0.0;
    for (std::size_t i = from; i < from + count; ++i)
        energy += static_cast<double>(samples[i]) * samples[i];
    return 10.0 * std::log10(energy / static_cast<double>(count) + 1e-20);
}

TEST_F(AssetMedia, SongsDecodeAsStereoMp3WithPlausibleLengthsAndAnEvenSeam) {
    struct SongCase {
        const char* name;
        double minSeconds;
        double maxSeconds;
    };
    for (const SongCase& c :
         {SongCase{"Opening.mp3", 40.0, 60.0}, SongCase{"Song1.mp3", 60.0, 120.0}}) {
        SCOPED_TRACE(c.name);
        Decoded song;
        ASSERT_NO_THROW(
            song = Decode(Out().Music().filePath(QString::fromUtf8(c.name)), AVMEDIA_TYPE_AUDIO));
        EXPECT_EQ(song.codec, AV_CODEC_ID_MP3);
        EXPECT_EQ(song.sampleRate, 44100);
        EXPECT_EQ(song.channels, 2);
        // The container bit rate must be within 2 kbit/s of 160 kbit/s.
        EXPECT_NEAR(static_cast<double>(song.bitRate), 160000.0, 2000.0) << "constant 160 kbit/s";
        const double seconds = static_cast<double>(song.left.size()) / 44100.0;
        EXPECT_GE(seconds, c.minSeconds);
        EXPECT_LE(seconds, c.maxSeconds);
        // More than four seconds guarantees that both one-second windows and their 0.1 s offsets
        // fit.
        ASSERT_GT(song.left.size(), 44100u * 4);
        // The loop's seam: the last second and the first (after the decoder's delay) are alike.
        const double head = RmsDb(song.left, 4410, 44100);
        const double tail = RmsDb(song.left, song.left.size() - 44100 - 4410, 44100);
        EXPECT_GT(head, -35.0) << "not silent";
        EXPECT_NEAR(head, tail, 3.0);
    }
}

// ---- names ------------------------------------------------------------------------------------

std::set<QString> Listing(const QDir& dir) {
    // Hidden and system files are listed too, so leftovers of any kind show up in the comparison.
    std::set<QString> names;
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        names.insert(name);
    return names;
}

TEST_F(AssetMedia, FoldersHoldExactlyTheMediaNamesByteForByte) {
    std::set<QString> expected;
    for (const PictureCase& c : kPictureSizes)
        expected.insert(QString::fromUtf8(c.name));
    for (const SoundCase& c : kSoundCases)
        expected.insert(QString::fromUtf8(c.name));
    for (const MovieCase& c : kMovieCases)
        expected.insert(QString::fromUtf8(c.name));
    // 17 pictures + 17 sounds + 9 movies. A name repeated across the tables would collapse in the
    // set and fail this count.
    ASSERT_EQ(expected.size(), 43u);
    // Nothing left over from the scratch work, nothing misnamed (".WAV" is not ".wav").
    EXPECT_EQ(Listing(Out().Resources()), expected);
    EXPECT_EQ(Listing(Out().Music()),
              (std::set<QString>{QStringLiteral("Opening.mp3"), QStringLiteral("Song1.mp3")}));
    // Resources may hold no subfolder either, scratch or otherwise.
    EXPECT_TRUE(Out().Resources().entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
}

// ---- the encoder's failures and the generator's determinism -----------------------------------

TEST(AssetMediaTools, FfmpegFailureRaisesWithItsComplaint) {
    // The input file does not exist, so the ffmpeg run must fail; the label passed in must reach
    // the exception's message.
    QTemporaryDir dir;
    try {
        assetgen::RunFfmpeg({QStringLiteral("-i"), dir.filePath(QStringLiteral("missing.raw")),
                             dir.filePath(QStringLiteral("out.mov"))},
                            QStringLiteral("a test movie"));
        // Reached only when RunFfmpeg returns normally.
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("a test movie"), std::string::npos) << message;
        EXPECT_NE(message.find("missing.raw"), std::string::npos) << message;
    }
    // A failed run must leave no output file behind.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("out.mov"))));
}

TEST(AssetMediaTools, MovieWriterRejectsAWrongFrameSizeAndAnUnwritableTarget) {
    QTemporaryDir dir;
    {
        assetgen::MovieWriter writer(QDir(dir.path()), QStringLiteral("bad"));
        QImage wrong(320, 240, QImage::Format_RGB32);
        wrong.fill(Qt::black);
        // A frame that is not 500×375 is refused with logic_error.
        EXPECT_THROW(writer.Add(wrong), std::logic_error);
    }
    assetgen::MovieWriter writer(QDir(dir.path()), QStringLiteral("nowhere"));
    QImage frame(500, 375, QImage::Format_RGB32);
    frame.fill(Qt::darkBlue);
    writer.Add(frame);
    // The target's folder does not exist, so Encode must throw. The check below runs while this
    // second writer is still alive, so its scratch frames must already be gone after the failed
    // Encode, not only after its destructor runs.
    EXPECT_THROW(writer.Encode(dir.filePath(QStringLiteral("no/such/folder/x.mov"))),
                 std::runtime_error);
    // The scratch frames go whatever happens.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

std::map<QString, QByteArray> Digests(const QDir& dir) {
    // Maps each plain file name to the SHA-256 of its bytes; a file that cannot be read hashes as
    // empty.
    std::map<QString, QByteArray> digests;
    for (const QString& name : dir.entryList(QDir::Files))
        digests[name] =
            QCryptographicHash::hash(ReadAll(dir.filePath(name)), QCryptographicHash::Sha256);
    return digests;
}

TEST_F(AssetMedia, ASecondRunGivesTheSameBytes) {
    QTemporaryDir bundle;
    QTemporaryDir scratch;
    // Regenerates everything into temporary folders, independent of the shared output and its
    // stamp.
    ASSERT_NO_THROW(Output::Generate(QDir(bundle.path()), QDir(scratch.path())));
    const QDir again(bundle.filePath(QStringLiteral("Resources")));
    const auto first = Digests(Out().Resources());
    const auto second = Digests(again);
    // Equal counts plus a matching name and digest for each first-run file prove both folders hold
    // the same files with the same bytes.
    ASSERT_EQ(first.size(), second.size());
    for (const auto& [name, digest] : first) {
        const auto other = second.find(name);
        ASSERT_NE(other, second.end()) << name.toStdString();
        EXPECT_EQ(other->second, digest) << name.toStdString();
    }
    // Music is compared as whole maps, names and digests together.
    EXPECT_EQ(Digests(Out().Music()), Digests(QDir(bundle.filePath(QStringLiteral("Music")))));
}

} // namespace

// Renders every model of the built bundle with the game's renderer, and lays every picture and
// sprite sheet beside them, into one contact sheet in the build folder for people to look at. The
// checks make sure each model actually shows up in its cell.
#include "tests/gl/GLTestSupport.h"

#include "platform/scene/Group3D.h"
#include "platform/scene/Object3D.h"

#include <QDir>
#include <QFile>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <iostream>

using namespace platform;

namespace {

// Side in pixels of each model's cell and of the offscreen view that renders it; the sheet has
// kColumns of these cells per row.
constexpr int kCell = 160;
constexpr int kColumns = 8;
// Also the sheet's background, and the colour PixelsOffSky counts against.
const QColor kSky(8, 10, 26);

struct ModelWindow : Window {
    ModelWindow()
        : Window({.title = QStringLiteral("models"),
                  .left = 20,
                  .top = 20,
                  .width = kCell,
                  .height = kCell,
                  .visible = false}) {
        // The camera looks toward -Z from z 50, so a model placed at z -300 is 350 units away,
        // between hither 5 and yon 2000.
        view.Camera()->Position().Z = 50;
    }
    View view{*this,
              {.width = kCell, .height = kCell},
              {.hither = 5, .yon = 2000, .fieldOfView = 90, .skyColor = kSky}};
};

QDir Resources() {
    return QDir(qEnvironmentVariable("KORVANE_BUNDLE_DIR") + QStringLiteral("/Resources"));
}

// How the game shows a model: turned so that its face points at the camera.
void Pose(Object3D& object, const QString& name) {
    // The else-if chain stops at the first match, so order matters: a name starting with f1 that
    // also contains Bonus gets the menu-letter pose. Names matching nothing stay unturned.
    // 1.5707963 and 3.1415927 are π/2 and π.
    if (name.startsWith(QLatin1String("stealthwing")))
        object.Pitch(-0.75);
    else if (name == QLatin1String("Ship.3DMF") || name.startsWith(QLatin1String("ShipEmissions")))
        object.Pitch(1.57);
    else if (name.contains(QLatin1String("Bullet")))
        object.Pitch(-1.57);
    else if (name.startsWith(QLatin1String("f1"))) { // the menu letters stand up facing the camera
        object.Pitch(1.5707963);
        object.Yaw(3.1415927);
    } else if (name.contains(QLatin1String("Bonus")) ||
               name == QLatin1String("highscorecube.3DMF")) {
        object.Pitch(0.45);
        object.Yaw(0.6);
    } else if (name == QLatin1String("Cosmos.3DMF"))
        object.Pitch(0.4);
}

// A pixel counts when it differs from the sky by more than 6 in any channel, so a model drawn in
// near-sky colours may count for little.
int PixelsOffSky(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += !gl_test::Near(gl_test::At(image, x, y),
                                    {kSky.red(), kSky.green(), kSky.blue()}, 6);
    return count;
}

} // namespace

TEST(ContactSheet, EveryModelShowsAndEveryPictureIsLaidOut) {
    GL_TEST_NEEDS_DISPLAY();
    ASSERT_TRUE(gl_test::kOpenGLConfigured);
    const QDir resources = Resources();
    const QStringList models =
        resources.entryList({QStringLiteral("*.3DMF"), QStringLiteral("*.3dmf")}, QDir::Files,
                            QDir::Name | QDir::IgnoreCase);
    const QStringList pictures = resources.entryList(
        {QStringLiteral("*.bmp"), QStringLiteral("*.BMP"), QStringLiteral("*.png")}, QDir::Files,
        QDir::Name | QDir::IgnoreCase);
    if (models.isEmpty())
        GTEST_SKIP() << "no generated bundle at " << resources.path().toStdString();
    // These are fixed counts for the bundle, so adding or removing a model or picture makes this
    // fail until the numbers change.
    EXPECT_EQ(models.size(), 48);
    EXPECT_EQ(pictures.size(), 17);

    platform::testing::WindowScope scope;
    auto w = New<ModelWindow>();
    ASSERT_TRUE(gl_test::ShowAndWait(*w));

    // Ceiling division: 48 models in 8 columns give (48 + 7) / 8 = 6 rows.
    const int modelRows = (static_cast<int>(models.size()) + kColumns - 1) / kColumns;
    int pictureHeight = 0;
    for (const QString& name : pictures)
        pictureHeight = std::max(pictureHeight, QImage(resources.filePath(name)).height());
    // The tallest picture, capped at four cells (640 pixels), sets the height of both picture
    // rows; the extra 20 pixels hold the file name above each picture.
    const int pictureRowHeight = std::min(pictureHeight, 4 * kCell) + 20;
    QImage sheet(kColumns * kCell, modelRows * kCell + 2 * pictureRowHeight, QImage::Format_RGB32);
    sheet.fill(kSky);
    QPainter painter(&sheet);
    painter.setPen(QColor(190, 200, 230));

    for (int i = 0; i < models.size(); ++i) {
        const QString& name = models[i];
        QFile file(resources.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        auto object = New<Object3D>();
        object->AddShapeFromString(QString::fromUtf8(file.readAll()));
        ASSERT_EQ(object->ShapeCount(), 1) << name.toStdString();
        // Fit the model's largest extent to the cell at a fixed depth.
        Pose(*object, name);
        // The largest extent is scaled to 300 units: a model 12 units across on its widest axis
        // gets Scale(25).
        const auto box = object->ComputeBounds(0);
        const double extent = std::max(
            {box.Max().X - box.Min().X, box.Max().Y - box.Min().Y, box.Max().Z - box.Min().Z});
        // A zero extent would make the scale below infinite.
        ASSERT_GT(extent, 0) << name.toStdString();
        object->Scale(300.0 / extent);
        object->Position().Z = -300;
        w->view.Objects()->Append(object);
        w->view.Update();
        const QImage shot = w->view.Snapshot();
        // The model is removed again so each snapshot shows only the model of its own cell.
        w->view.Objects()->Remove(object);

        // At least 2% of the cell, 160 * 160 / 50 = 512 pixels, must differ from the sky.
        EXPECT_GT(PixelsOffSky(shot), kCell * kCell / 50) << name.toStdString() << " barely shows";
        const int x = (i % kColumns) * kCell, y = (i / kColumns) * kCell;
        painter.drawImage(QRect(x, y, kCell, kCell), shot);
        painter.drawText(x + 4, y + 14, name);
    }

    // Pictures in two rows, each scaled to fit its share of the width.
    const int perRow = (static_cast<int>(pictures.size()) + 1) / 2;
    // With 17 pictures, perRow is (17 + 1) / 2 = 9, and each slot is 1280 / 9 = 142 pixels wide
    // after integer division.
    const int slot = sheet.width() / perRow;
    for (int i = 0; i < pictures.size(); ++i) {
        const QImage image(resources.filePath(pictures[i]));
        ASSERT_FALSE(image.isNull()) << pictures[i].toStdString();
        // Each picture is scaled up or down to fit its slot with its aspect kept, leaving 8 pixels
        // of margin and 20 for the label.
        const QSize fitted =
            image.size().scaled(slot - 8, pictureRowHeight - 20, Qt::KeepAspectRatio);
        const int x = (i % perRow) * slot + 4;
        const int y = modelRows * kCell + (i / perRow) * pictureRowHeight;
        // The image starts 16 pixels below its row top, under the name drawn at 12.
        painter.drawImage(QRect(QPoint(x, y + 16), fitted), image);
        painter.drawText(x, y + 12, pictures[i]);
    }
    painter.end();

    const QString out = QDir::current().filePath(QStringLiteral("contact-sheet.png"));
    ASSERT_TRUE(sheet.save(out));
    std::cout << "contact sheet: " << out.toStdString() << std::endl;
}

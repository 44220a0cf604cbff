#include "platform/app/Window.h"
#include "platform/controls/ControlArray.h"
#include "platform/gl/SceneRenderer.h"
#include "platform/gl/View.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Picture.h"
#include "platform/scene/Group3D.h"
#include "platform/scene/Object3D.h"
#include "platform/testing/Harness.h"
#include "platform/testing/TestApplication.h"
#include "platform/threads/Thread.h"
#include "tests/gl/GLTestSupport.h"
#include "tests/gl/SceneFixtures.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QRect>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <numbers>

// Pixel tests of the OpenGL renderer, under an X server (xvfb-run): colours at chosen points,
// never whole images.

using namespace platform;
using gl_test::At;
using gl_test::Near;
using gl_test::Rgb;
using platform::testing::WindowScope;
using scene_fixtures::CubeMesh;
using scene_fixtures::SquareMesh;

namespace {

constexpr double pi = std::numbers::pi;

// A 200 x 150 view with a 90-degree lens, its camera at (0, 0, 50): on the plane z = 0 a unit
// is 1.5 pixels, and world (x, y, 0) shows at pixel (100 + 1.5x, 75 - 1.5y).
struct SceneWindow : Window {
    explicit SceneWindow(int left = 40, int top = 40)
        : Window({.title = QStringLiteral("scene"),
                  .left = left,
                  .top = top,
                  .width = 200,
                  .height = 150,
                  .visible = false}) {
        view.Camera()->Position().Z = 50;
    }
    View view{*this,
              {.width = 200, .height = 150},
              {.hither = 5, .yon = 400, .fieldOfView = 90, .skyColor = QColor(0, 0, 64)}};

    Ref<Object3D> Add(std::shared_ptr<const Mesh> mesh, Vector3D at = {}) {
        auto object = New<Object3D>();
        object->AddShapeMesh(std::move(mesh));
        object->Position() = at;
        view.Objects()->Append(object);
        return object;
    }
    Ref<Object3D> AddPicture(const Ref<Picture>& picture, const Ref<Picture>& mask = {},
                             Vector3D at = {}) {
        auto object = New<Object3D>();
        if (mask)
            object->AddShapePictureWithMask(picture, mask, 1);
        else
            object->AddShapePicture(picture, 1);
        object->Position() = at;
        view.Objects()->Append(object);
        return object;
    }
    QImage Render() {
        view.Update();
        return view.Snapshot();
    }
};

const Rgb kSky{0, 0, 64};

class ViewRender : public ::testing::Test {
protected:
    void SetUp() override {
        GL_TEST_NEEDS_DISPLAY();
        ASSERT_TRUE(gl_test::kOpenGLConfigured);
        w = New<SceneWindow>();
        ASSERT_FALSE(w->view.RendererFree());
        ASSERT_TRUE(gl_test::ShowAndWait(*w));
    }

    WindowScope scope;
    Ref<SceneWindow> w;
};

Ref<Picture> Filled(int width, int height, QColor color) {
    auto picture = New<Picture>(width, height);
    picture->Graphics()->SetForeColor(color);
    picture->Graphics()->FillRect(0, 0, width, height);
    return picture;
}

} // namespace

TEST_F(ViewRender, LightingFollowsAmbientFloodAndTheUnlitFlags) {
    // A red cube turned 45 degrees: both faces in sight have eye normals (+-0.707, 0, 0.707),
    // so n.l = 0.632 for the light (0, 0.447, 0.894).
    struct Case {
        const char* what;
        double ambient, flood;
        bool unlitObject;
        float vertexLit;
        int red; // 255 * min(1, 0.5 A/100 + 0.7 F/100 * 0.632)
    };
    const Case cases[] = {
        {"ambient 80, flood 100", 80, 100, false, 1, 215},
        {"ambient 60, flood 100", 60, 100, false, 1, 189},
        {"ambient 100, no flood", 100, 0, false, 1, 128},
        {"unlit object", 60, 100, true, 1, 255},
        {"group drawn without lighting", 60, 100, false, 0, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto cube = w->Add(CubeMesh(10, {1, 0, 0, 1}, c.vertexLit));
        cube->Yaw(pi / 4);
        cube->Unlit(c.unlitObject);
        w->view.SetAmbientLight(c.ambient);
        w->view.SetFloodLight(c.flood);
        const QImage shot = w->Render();
        EXPECT_TRUE(Near(At(shot, 90, 75), {c.red, 0, 0}, 4)) << "left face";
        EXPECT_TRUE(Near(At(shot, 110, 75), {c.red, 0, 0}, 4)) << "right face";
        EXPECT_TRUE(Near(At(shot, 10, 10), kSky, 1)) << "sky";
        w->view.Objects()->Remove(cube);
    }
}

TEST_F(ViewRender, WhiteKeyAndMaskedPicturesShowTheSkyWhereTransparent) {
    // 32 x 32 pictures, red on the right half; the left half is hidden three ways.
    auto keyed = Filled(32, 32, Qt::white);
    keyed->Graphics()->SetForeColor(Qt::red);
    keyed->Graphics()->FillRect(16, 0, 16, 32);
    keyed->SetTransparent(1);

    auto ownMask = Filled(32, 32, Qt::red);
    ownMask->Mask()->Graphics()->SetForeColor(Qt::white);
    ownMask->Mask()->Graphics()->FillRect(0, 0, 16, 32);

    auto separate = Filled(32, 32, Qt::red);
    auto maskPicture = Filled(32, 32, Qt::black);
    maskPicture->Graphics()->SetForeColor(Qt::white);
    maskPicture->Graphics()->FillRect(0, 0, 16, 32);

    struct Case {
        const char* what;
        Ref<Picture> picture, mask;
    };
    for (const Case& c : {Case{"white key", keyed, {}}, Case{"own mask", ownMask, {}},
                          Case{"separate mask", separate, maskPicture}}) {
        SCOPED_TRACE(c.what);
        auto sprite = w->AddPicture(c.picture, c.mask);
        // 32 units wide: 48 pixels around x = 100. A sprite faces the camera: fully lit.
        const QImage shot = w->Render();
        EXPECT_TRUE(Near(At(shot, 88, 75), kSky, 2)) << "transparent half";
        EXPECT_TRUE(Near(At(shot, 112, 75), {255, 0, 0}, 3)) << "opaque half";
        w->view.Objects()->Remove(sprite);
    }
}

TEST_F(ViewRender, BackFacesAreCulledUnlessAskedForAndThenLitTowardTheViewer) {
    auto square = w->Add(SquareMesh(20, {0, 1, 0, 1}));
    square->Yaw(pi); // its front now faces away from the camera
    EXPECT_TRUE(Near(At(w->Render(), 100, 75), kSky, 1)) << "culled";
    square->RenderBackFaces(true);
    // Facing the viewer: 0.4 + 0.7 * 0.894 > 1, full green; lit from behind it would be 0.4.
    EXPECT_TRUE(Near(At(w->Render(), 100, 75), {0, 255, 0}, 3)) << "two-sided";

    auto sprite = w->AddPicture(Filled(8, 8, Qt::blue), {}, {0, 0, 10});
    sprite->Yaw(pi);
    EXPECT_TRUE(Near(At(w->Render(), 100, 75), {0, 255, 0}, 3)) << "sprite seen from behind";
    sprite->RenderBackFaces(true);
    EXPECT_TRUE(Near(At(w->Render(), 100, 75), {0, 0, 255}, 3));
}

TEST_F(ViewRender, TranslucentModelsBlendOverWhatIsBehindThem) {
    w->Add(SquareMesh(30, {1, 0, 0, 1}), {0, 0, -10});
    auto glass = w->Add(SquareMesh(10, {0, 0, 1, 0.5f}), {0, 0, 10});
    glass->Unlit(true);
    const QImage shot = w->Render();
    EXPECT_TRUE(Near(At(shot, 100, 75), {128, 0, 128}, 4)) << "half blue over red";
    EXPECT_TRUE(Near(At(shot, 100, 45), {255, 0, 0}, 3)) << "red alone";
}

TEST_F(ViewRender, ThousandsOfClonesAndSpritesTakeAHandfulOfDrawCalls) {
    auto templateShip = New<Object3D>();
    templateShip->AddShapeMesh(CubeMesh(0.5, {1, 1, 0, 1}));
    for (int i = 0; i < 2000; ++i) {
        const Ref<Object3D> clone = templateShip->Clone();
        clone->Position() = {double(i % 50) - 25, double(i / 50) - 20, -20};
        clone->Yaw(i * 0.1);
        w->view.Objects()->Append(clone);
    }
    const auto frame = Filled(16, 16, Qt::cyan);
    for (int i = 0; i < 500; ++i) {
        auto sprite = New<Object3D>();
        sprite->AddShapePicture(frame, 0.05);
        sprite->Position() = {double(i % 25) - 12, double(i / 25) - 10, double(i % 7)};
        w->view.Objects()->Append(sprite);
    }
    const std::int64_t before = TotalRenderCounters().drawCalls;
    const QImage shot = w->Render();
    EXPECT_LE(w->view.LastDrawCalls(), 4);
    EXPECT_GE(w->view.LastDrawCalls(), 2);
    EXPECT_EQ(TotalRenderCounters().drawCalls - before, w->view.LastDrawCalls());
    EXPECT_FALSE(Near(At(shot, 100, 75), kSky, 10)) << "the crowd is drawn";
}

TEST_F(ViewRender, MeshesAndPicturesAreUploadedOncePerShareGroupAcrossTwelveViews) {
    ASSERT_TRUE(QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts));
    // Three more windows of four views each, as the help window holds its models.
    struct Grid : Window {
        explicit Grid(int left)
            : Window({.left = left, .top = 300, .width = 400, .height = 100, .visible = false}) {
            for (int i = 0; i < 4; ++i)
                views.Add(*this, ControlLayout{.left = i * 100, .width = 100, .height = 100},
                          ViewSettings{.fieldOfView = 90});
        }
        ControlArray<View> views;
    };
    const auto mesh = CubeMesh(5, {1, 1, 1, 1});
    auto picture = Filled(8, 8, Qt::green);
    std::vector<Ref<Grid>> grids;
    for (int g = 0; g < 3; ++g) {
        grids.push_back(New<Grid>(20 + 420 * g));
        ASSERT_TRUE(gl_test::ShowAndWait(*grids.back()));
    }
    const RenderCounters before = TotalRenderCounters();
    for (auto& grid : grids)
        for (int i = 0; i < 4; ++i) {
            View& view = grid->views(i);
            view.Camera()->Position().Z = 50;
            auto cube = New<Object3D>();
            cube->AddShapeMesh(mesh);
            cube->Position().X = -10;
            view.Objects()->Append(cube);
            auto sprite = New<Object3D>();
            sprite->AddShapePicture(picture, 1);
            sprite->Position().X = 10;
            view.Objects()->Append(sprite);
            view.Update();
        }
    EXPECT_EQ(TotalRenderCounters().meshUploads - before.meshUploads, 1);
    EXPECT_EQ(TotalRenderCounters().pictureUploads - before.pictureUploads, 1);

    // New pixels: one upload more, and every view shows them.
    picture->Graphics()->SetForeColor(Qt::magenta);
    picture->Graphics()->FillRect(0, 0, 8, 8);
    for (auto& grid : grids)
        for (int i = 0; i < 4; ++i)
            grid->views(i).Update();
    EXPECT_EQ(TotalRenderCounters().pictureUploads - before.pictureUploads, 2);
    // The 8-unit sprite at x = 10 (depth 50, 100 px high view): pixels 56 to 64.
    for (auto& grid : grids)
        EXPECT_TRUE(Near(At(grid->views(3).Snapshot(), 60, 50), {255, 0, 255}, 3));
}

TEST_F(ViewRender, PicturesOfOneSizeShareAnArrayThatGrowsAndReusesFreedLayers) {
    // Ten 8-pixel pictures in a row, 12 pixels wide each, 15 pixels apart from x = 32.5.
    const auto colour = [](int i) { return QColor::fromHsv(i * 36, 255, 255); };
    const auto pixel = [](int i) { return int(32.5 + 15 * i); };
    std::vector<Ref<Object3D>> sprites;
    const std::int64_t uploads = TotalRenderCounters().pictureUploads;
    for (int count : {3, 10}) { // the array starts small and grows on the way
        while (int(sprites.size()) < count) {
            const int i = int(sprites.size());
            sprites.push_back(w->AddPicture(Filled(8, 8, colour(i)), {}, {-45.0 + 10 * i, 0, 0}));
        }
        w->view.Update();
    }
    QImage shot = w->view.Snapshot();
    for (int i = 0; i < 10; ++i) {
        const QColor c = colour(i);
        EXPECT_TRUE(Near(At(shot, pixel(i), 75), {c.red(), c.green(), c.blue()}, 3))
            << "picture " << i;
    }
    EXPECT_EQ(TotalRenderCounters().pictureUploads - uploads, 10) << "growing sends no versions";

    // A picture nobody shows any more gives its layer to the next one.
    w->view.Objects()->Remove(sprites[4]);
    sprites[4] = nullptr;
    w->view.Update();
    sprites[4] = w->AddPicture(Filled(8, 8, Qt::white), {}, {-5, 0, 0});
    shot = w->Render();
    EXPECT_TRUE(Near(At(shot, pixel(4), 75), {255, 255, 255}, 3));
    EXPECT_TRUE(
        Near(At(shot, pixel(3), 75), {colour(3).red(), colour(3).green(), colour(3).blue()}, 3));
}

// A picture is drawn only over the part that shows anything, which must neither move, clip nor
// soften what it shows. Each case draws a block of colour twice: alone in its picture, and with
// two corner pixels that make the whole picture count; the pixels around the block, its soft
// edges included, must come out the same.
TEST_F(ViewRender, PicturesShowTheSameWhereverTheirContentLies) {
    struct Case {
        const char* what;
        int width, height;
        QRect block; // in picture pixels, rows top down
        double roll;
    };
    const Case cases[] = {
        {"middle", 32, 32, {12, 13, 8, 6}, 0},
        {"on the left and top edges", 32, 32, {0, 0, 7, 5}, 0},
        {"on the right and bottom edges", 32, 32, {25, 27, 7, 5}, 0},
        {"two pixels square", 32, 32, {9, 20, 2, 2}, 0},
        {"turned half round", 32, 32, {4, 6, 9, 5}, pi},
        {"another size", 30, 20, {3, 12, 10, 6}, 0},
    };
    const QColor orange(255, 160, 0);
    const auto picture = [&](const Case& c, bool corners) {
        auto made = Filled(c.width, c.height, orange);
        const Ref<Graphics> mask = made->Mask()->Graphics();
        mask->SetForeColor(Qt::white);
        mask->FillRect(0, 0, c.width, c.height);
        mask->SetForeColor(Qt::black);
        mask->FillRect(c.block.x(), c.block.y(), c.block.width(), c.block.height());
        if (corners) {
            mask->FillRect(0, 0, 1, 1);
            mask->FillRect(c.width - 1, c.height - 1, 1, 1);
        }
        return made;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QImage shots[2];
        for (int corners = 0; corners < 2; ++corners) {
            auto sprite = w->AddPicture(picture(c, corners == 1));
            sprite->Roll(c.roll);
            shots[corners] = w->Render();
            w->view.Objects()->Remove(sprite);
        }
        // Picture (px, py) shows at world (px - width / 2, height / 2 - py), turned by the roll,
        // and world (x, y) at pixel (100 + 1.5x, 75 - 1.5y).
        const double turn = c.roll == 0 ? 1 : -1;
        const auto at = [&](double px, double py) {
            return QPoint(int(100 + 1.5 * turn * (px - c.width / 2.0)),
                          int(75 - 1.5 * turn * (c.height / 2.0 - py)));
        };
        const QPoint middle =
            at(c.block.x() + c.block.width() / 2.0, c.block.y() + c.block.height() / 2.0);
        EXPECT_TRUE(Near(At(shots[0], middle.x(), middle.y()), {255, 160, 0}, 3));
        // The block and three picture pixels around it, away from the corner pixels.
        const QRect around = QRect(at(c.block.left() - 3, c.block.top() - 3),
                                   at(c.block.right() + 4, c.block.bottom() + 4))
                                 .normalized()
                                 .intersected(shots[0].rect());
        int compared = 0, differ = 0;
        for (int y = around.top(); y <= around.bottom(); ++y)
            for (int x = around.left(); x <= around.right(); ++x) {
                const QPoint corner1 = at(0.5, 0.5), corner2 = at(c.width - 0.5, c.height - 0.5);
                if ((QPoint(x, y) - corner1).manhattanLength() < 8 ||
                    (QPoint(x, y) - corner2).manhattanLength() < 8)
                    continue;
                ++compared;
                if (!Near(At(shots[0], x, y), At(shots[1], x, y), 1)) {
                    if (++differ <= 3)
                        ADD_FAILURE() << "at (" << x << ", " << y << "): " << At(shots[0], x, y)
                                      << " against " << At(shots[1], x, y);
                }
            }
        EXPECT_GT(compared, 100);
        EXPECT_EQ(differ, 0);
    }
}

TEST_F(ViewRender, APictureThatShowsNothingDrawsNothingUntilPaintedOn) {
    w->Add(SquareMesh(30, {1, 0, 0, 1}), {0, 0, -10});
    auto picture = Filled(32, 32, Qt::white);
    picture->SetTransparent(1); // white is clear: nothing shows
    w->AddPicture(picture, {}, {0, 0, 10});
    // At depth 40 a unit is 1.875 pixels: picture (px, py) shows near pixel
    // (100 + 1.875 (px - 15.5), 75 - 1.875 (15.5 - py)).
    const auto at = [](double px, double py) {
        return QPoint(int(100 + 1.875 * (px - 15.5)), int(75 - 1.875 * (15.5 - py)));
    };
    const Rgb red{255, 0, 0}, blue{0, 0, 255};
    QImage shot = w->Render();
    for (const QPoint p : {at(24, 8), at(5, 25), at(16, 16)})
        EXPECT_TRUE(Near(At(shot, p.x(), p.y()), red, 3)) << "clear at " << p.x() << ", " << p.y();

    const Ref<Graphics> g = picture->Graphics();
    g->SetForeColor(Qt::blue);
    g->FillRect(20, 4, 8, 8);
    shot = w->Render();
    EXPECT_TRUE(Near(At(shot, at(24, 8).x(), at(24, 8).y()), blue, 3)) << "painted";
    EXPECT_TRUE(Near(At(shot, at(5, 25).x(), at(5, 25).y()), red, 3));

    // Painted elsewhere and the first block cleared: what is drawn follows.
    g->SetForeColor(Qt::white);
    g->FillRect(20, 4, 8, 8);
    g->SetForeColor(Qt::blue);
    g->FillRect(2, 22, 6, 6);
    shot = w->Render();
    EXPECT_TRUE(Near(At(shot, at(24, 8).x(), at(24, 8).y()), red, 3)) << "cleared";
    EXPECT_TRUE(Near(At(shot, at(5, 25).x(), at(5, 25).y()), blue, 3)) << "painted elsewhere";
}

TEST_F(ViewRender, UpdateFromAGameThreadShowsTheSceneAsItWasAtTheCall) {
    auto marker = w->Add(CubeMesh(5, {1, 1, 1, 1}), {-30, 0, 0});
    marker->Unlit(true);
    platform::testing::Harness harness;
    auto thread = platform::testing::StartThread([&] {
        w->view.Update();
        marker->Position().X = 30; // after the render: not in this picture
        Thread::Yield();
        marker->Position().X = 0;
    });
    harness.RunFor(100000);
    ASSERT_EQ(thread->State(), Thread::ThreadState::Finished);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(); // composing must not render anew
    const QImage shot = w->view.Snapshot();
    EXPECT_TRUE(Near(At(shot, 55, 75), {255, 255, 255}, 2)) << "at x = -30 when rendered";
    EXPECT_TRUE(Near(At(shot, 100, 75), kSky, 1));
    EXPECT_TRUE(Near(At(shot, 145, 75), kSky, 1));
    EXPECT_TRUE(Near(At(w->Render(), 100, 75), {255, 255, 255}, 2)) << "the next Update";
}

// What the screen shows at pixel (x, y) of the view: read from the X server, not from GL.
Rgb OnScreen(const View& view, int x, int y) {
    const QPoint at = view.Widget()->mapToGlobal(QPoint(x, y));
    return At(QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), 1, 1).toImage(), 0,
              0);
}

// Runs the event loop until the screen shows the colour at the view's pixel, up to 5 s.
bool ScreenShows(const View& view, int x, int y, const Rgb& colour) {
    for (int i = 0; i < 500; ++i) {
        if (Near(OnScreen(view, x, y), colour, 2))
            return true;
        QTest::qWait(10);
    }
    return false;
}

TEST_F(ViewRender, EachUpdateReachesTheScreenAndAnExposeShowsItAgainWithoutAnUpdate) {
    // What the screen shows is shared with every test running beside this one: the window stands
    // in the screen's bottom right corner, where no other test's window reaches.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    SceneWindow corner(screen.right() - 220, screen.bottom() - 170);
    ASSERT_TRUE(gl_test::ShowAndWait(corner));
    View& view = corner.view;
    auto marker = corner.Add(CubeMesh(5, {1, 1, 1, 1}), {-30, 0, 0});
    marker->Unlit(true);
    view.Update();
    ASSERT_TRUE(ScreenShows(view, 55, 75, {255, 255, 255})) << OnScreen(view, 55, 75);
    EXPECT_TRUE(Near(OnScreen(view, 145, 75), kSky, 2));

    // Presented by the Update itself: no loop turn in between.
    marker->Position().X = 30;
    view.Update();
    EXPECT_TRUE(Near(OnScreen(view, 145, 75), {255, 255, 255}, 2));
    EXPECT_TRUE(Near(OnScreen(view, 55, 75), kSky, 2));

    // Covered by another window and uncovered: the last picture comes back, not the scene as it
    // stands now, and the game is not asked to draw.
    marker->Position().X = 0;
    const int updates = view.UpdateCount();
    {
        Window cover({.title = QStringLiteral("cover"),
                      .left = corner.Left() - 20,
                      .top = corner.Top() - 20,
                      .width = 260,
                      .height = 200,
                      .visible = false,
                      .backColor = QColor(0, 128, 0)});
        ASSERT_TRUE(gl_test::ShowAndWait(cover));
        ASSERT_TRUE(ScreenShows(view, 145, 75, {0, 128, 0})) << "covered";
        cover.Close();
    }
    EXPECT_TRUE(ScreenShows(view, 145, 75, {255, 255, 255})) << OnScreen(view, 145, 75);
    EXPECT_TRUE(Near(OnScreen(view, 100, 75), kSky, 2)) << "the moved marker is not drawn";
    EXPECT_EQ(view.UpdateCount(), updates);
    corner.Close();
}

TEST_F(ViewRender, AHiddenViewSkipsGLAndDrawsWhenItShows) {
    SceneWindow hidden(300);
    auto cube = hidden.Add(CubeMesh(10, {1, 1, 1, 1}));
    cube->Unlit(true);
    const std::int64_t frames = TotalRenderCounters().frames;
    hidden.view.Update();
    EXPECT_EQ(TotalRenderCounters().frames, frames) << "never shown: no GL work";
    EXPECT_EQ(hidden.view.UpdateCount(), 1);
    ASSERT_TRUE(gl_test::ShowAndWait(hidden));
    QCoreApplication::processEvents();
    // Showing draws a frame of its own, without the game's next Update (a snapshot draws the
    // kept list itself and counts no frame, so it could not tell).
    EXPECT_GT(TotalRenderCounters().frames, frames) << "the show drew nothing";
    EXPECT_EQ(hidden.view.UpdateCount(), 1);
    EXPECT_TRUE(Near(At(hidden.view.Snapshot(), 100, 75), {255, 255, 255}, 2));
    hidden.Close();
}

TEST_F(ViewRender, AResizedViewDrawsAnewWithoutWaitingForAnUpdate) {
    // As in a paused game: nothing calls Update after the resize.
    SceneWindow paused(300);
    auto cube = paused.Add(CubeMesh(10, {1, 1, 1, 1}));
    cube->Unlit(true);
    ASSERT_TRUE(gl_test::ShowAndWait(paused));
    paused.view.Update();
    QCoreApplication::processEvents();
    const std::int64_t frames = TotalRenderCounters().frames;
    const int updates = paused.view.UpdateCount();
    // Smaller: the X server exposes nothing of a window that shrinks.
    paused.view.SetWidth(160);
    paused.view.SetHeight(120);
    EXPECT_TRUE(QTest::qWaitFor([&] { return TotalRenderCounters().frames > frames; }, 5000))
        << "not drawn at the new size";
    EXPECT_EQ(paused.view.UpdateCount(), updates);
    const QImage shot = paused.view.Snapshot();
    ASSERT_EQ(shot.size(), QSize(160, 120));
    EXPECT_TRUE(Near(At(shot, 80, 60), {255, 255, 255}, 2)) << "the cube at the new centre";
    paused.Close();
}

TEST_F(ViewRender, ARendererFreeViewCanBeForcedAndStillPicks) {
    View::ForceRendererFree(true);
    SceneWindow plain(300);
    View::ForceRendererFree(false);
    ASSERT_TRUE(plain.view.RendererFree());
    auto cube = plain.Add(CubeMesh(10, {1, 1, 1, 1}));
    ASSERT_TRUE(gl_test::ShowAndWait(plain));
    const std::int64_t frames = TotalRenderCounters().frames;
    const QImage shot = plain.Render();
    EXPECT_EQ(TotalRenderCounters().frames, frames);
    EXPECT_TRUE(Near(At(shot, 100, 75), kSky, 0)) << "only the sky";
    EXPECT_EQ(plain.view.FindObject(100, 75), cube);
    EXPECT_FALSE(SceneWindow().view.RendererFree()) << "the next view draws again";
    plain.Close();
}

TEST_F(ViewRender, ALitSceneScreenshotIsSavedForReview) {
    const QString text = QStringLiteral(
        "3DMetafile ( 1 6 Stream toc> )\n"
        "Container ( TriMesh ( 12 2 0 0 8 0\n"
        "4 5 6 4 6 7 0 3 2 0 2 1 1 2 6 1 6 5 0 4 7 0 7 3 3 7 6 3 6 2 0 1 5 0 5 4\n"
        "-1 -1 -1 1 -1 -1 1 1 -1 -1 1 -1 -1 -1 1 1 -1 1 1 1 1 -1 1 1\n"
        "-1 -1 -1 1 1 1 False )\n"
        "AttributeArray ( 5 0 0 1 0\n"
        "1 0 0 1 0 0 0 1 0 0 1 0 0 0 1 0 0 1 1 1 0 1 1 0 0 1 1 0 1 1 1 0 1 1 0 1 ) )\n");
    for (int i = 0; i < 5; ++i) {
        auto cube = New<Object3D>();
        cube->AddShapeFromString(text);
        ASSERT_EQ(cube->ShapeCount(), 1);
        cube->Scale(6);
        cube->Position() = {-40.0 + 20 * i, 8.0 * (i % 2) - 4, -5.0 * i};
        cube->Yaw(0.5 + 0.3 * i);
        cube->Pitch(0.4 - 0.2 * i);
        w->view.Objects()->Append(cube);
    }
    auto sprite = Filled(16, 16, QColor(255, 200, 40));
    sprite->Graphics()->SetForeColor(Qt::white);
    sprite->Graphics()->FillRect(4, 4, 8, 8);
    sprite->SetTransparent(1);
    w->AddPicture(sprite, {}, {0, 28, 5});
    // Larger, for a person to look at.
    w->SetWidth(640);
    w->SetHeight(480);
    w->view.SetWidth(640);
    w->view.SetHeight(480);
    QCoreApplication::processEvents();
    const QImage shot = w->Render();
    ASSERT_EQ(shot.size(), QSize(640, 480));
    const QString folder = QStringLiteral(QT_TESTCASE_BUILDDIR "/screenshots");
    QDir().mkpath(folder);
    EXPECT_TRUE(shot.save(folder + QStringLiteral("/lit-scene.png")));
    EXPECT_FALSE(Near(At(shot, 320, 240), kSky, 10));
}

/*
 * Tests the help window. Opening it builds twelve 3D models, each in its own view: ten enemies, a
 * mothership and the player's ship. A repeating timer then yaws only the ten enemies and
 * re-renders only their views. Bonus rows paint cells of one picture strip, and the tests also
 * check captions, layout, the closing keys, centring on screen, and opening with an empty bundle.
 * The fixture makes temporary user folders, a harness whose clock drives the timers, a window
 * scope and an App, and preloads the model templates. Enemies are cloned from those templates,
 * while the mothership, the ship and the first enemy come from model texts.
 */
#include "assets/Assets.h"
#include "assets/Media.h"
#include "core/App.h"
#include "core/Module1.h"
#include "dialogs/frmHelp2.h"
#include "platform/app/Desktop.h"
#include "platform/app/Windows.h"
#include "platform/files/FolderItem.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Picture.h"
#include "platform/scene/Group3D.h"
#include "platform/scene/Object3D.h"
#include "platform/testing/Harness.h"
#include "platform/testing/TestApplication.h"

#include "tests/support/EmptyBundle.h"
#include "tests/support/TempUserFolders.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

using namespace platform;
using platform::testing::Harness;
using platform::testing::WindowScope;

namespace {

struct HelpTest : ::testing::Test {
    TempUserFolders folders;
    Harness harness; // before any window, so the spin timer runs on its clock
    WindowScope scope;
    App app;

    HelpTest() {
        OverrideBundleFolder(qEnvironmentVariable("KORVANE_BUNDLE_DIR"));
        Module1::ResetAll();
        // Templates such as pll2Enemy must exist before any window opens, since the enemy models
        // are cloned from them.
        Module1::PreloadModels();
    }
    ~HelpTest() override {
        Windows::DisposeAll();
        Module1::ResetAll();
        OverrideBundleFolder({});
    }

    // 16 ms is 16000 here, so the harness clock counts microseconds; RunFor(7 * kTick + 1000)
    // spans seven frames plus a margin and fires the timer seven times.
    static constexpr double kTick = 16000; // a 10 ms repeating timer fires once per 16 ms frame
};

// Compares the four components within 1e-9 rather than exactly, as the turns are floating-point
// products.
void ExpectSameTurn(const Quaternion& a, const Quaternion& b, const std::string& what) {
    EXPECT_NEAR(a.W, b.W, 1e-9) << what;
    EXPECT_NEAR(a.X, b.X, 1e-9) << what;
    EXPECT_NEAR(a.Y, b.Y, 1e-9) << what;
    EXPECT_NEAR(a.Z, b.Z, 1e-9) << what;
}

// The orientation after the given turns, starting from `from`.
Quaternion Turned(const Quaternion& from, const std::function<void(Object3D&)>& turns) {
    // Expected orientations are made by the same Pitch and Yaw calls on a probe object, not
    // written out as quaternions by hand.
    Object3D probe;
    probe.Orientation() = from;
    turns(probe);
    return probe.Orientation();
}

} // namespace

TEST_F(HelpTest, OpeningBuildsTwelveModelsEachInItsViewInTheTablesOrder) {
    struct Row {
        const char* what;
        // A null template marks a model built from a model text, which must carry exactly one
        // shape.
        const Ref<Object3D>* enemyTemplate; // null: made from a model text
        double scale;
    };
    const Row rows[] = {
        {"first enemy", nullptr, 0.2},
        {"diver", &Module1::pll2Enemy, 0.2},
        {"bomber", &Module1::pll4Enemy, 0.2},
        {"shaker", &Module1::pll5Enemy, 0.2},
        {"belt rock", &Module1::plroidMesh, 0.2},
        {"heavy", &Module1::plShip, 0.8},
        {"junk", &Module1::plfxdebrismetal03, 0.2},
        {"saucer", &Module1::plUFO, 0.3},
        {"invader", &Module1::plenemy, 0.15},
        {"spikes", &Module1::plSpikes, 0.2},
        {"mothership", nullptr, 0.05},
        {"player's ship", nullptr, 0.2},
    };
    // Opened twice, so a second open must build the models anew and render each view once again.
    for (int opening = 0; opening < 2; ++opening) {
        auto w = Windows::Get<frmHelp2>();
        const auto& objs = w->Models();
        ASSERT_EQ(objs.Count(), 12) << "opening " << opening;
        std::vector<View*> views;
        // Views line up with the models' indices: ten enemy views, then the mothership's, then the
        // ship's.
        for (int i = 0; i < frmHelp2::kEnemyViews; ++i)
            views.push_back(&w->View(i));
        views.push_back(&w->mView);
        views.push_back(&w->sView);
        for (int i = 0; i < 12; ++i) {
            const Row& row = rows[i];
            SCOPED_TRACE(row.what);
            const Ref<Object3D>& model = objs(i);
            EXPECT_EQ(model->Scale(), row.scale);
            ASSERT_EQ(views[i]->Objects()->Count(), 1);
            EXPECT_EQ(views[i]->Objects()->Item(0), model);
            EXPECT_EQ(views[i]->UpdateCount(), 1) << "shown once at open";
            if (row.enemyTemplate) {
                const Object3D& source = **row.enemyTemplate;
                // Shares its shapes with the template but is a distinct object, so turning it
                // leaves the template as it was.
                EXPECT_NE(model.Get(), &source) << "a clone, not the template";
                EXPECT_EQ(model->ShapeCount(), source.ShapeCount());
                EXPECT_EQ(model->Shape(), source.Shape());
            } else {
                EXPECT_EQ(model->ShapeCount(), 1);
            }
        }
        // The settings beyond the scale.
        ExpectSameTurn(objs(5)->Orientation(),
                       Turned(Module1::plShip->Orientation(), [](Object3D& o) { o.Pitch(1.57); }),
                       "heavy pitched up");
        EXPECT_TRUE(objs(10)->RenderBackFaces());
        ExpectSameTurn(objs(10)->Orientation(), Turned({}, [](Object3D& o) { o.Pitch(-0.75); }),
                       "mothership tilted");
        EXPECT_TRUE(objs(11)->RenderBackFaces());
        // The ship sits 200 in front of a camera that stays at 0, while the other models rely on
        // cameras moved back to 50.
        EXPECT_EQ(objs(11)->Position().Z, -200);
        ExpectSameTurn(objs(11)->Orientation(), Quaternion{}, "ship unturned");
        // The cameras: 50 back for the enemies and the mothership, where a new view puts it
        // for the ship.
        for (int i = 0; i < frmHelp2::kEnemyViews; ++i)
            EXPECT_EQ(w->View(i).Camera()->Position().Z, 50) << i;
        EXPECT_EQ(w->mView.Camera()->Position().Z, 50);
        EXPECT_EQ(w->sView.Camera()->Position().Z, 0);
        w->PushButton1.Push();
        WindowScope::ReturnToLoop();
    }
}

TEST_F(HelpTest, EachTickYawsTheTenEnemiesThenRendersTheirViewsOnly) {
    auto w = Windows::Get<frmHelp2>();
    std::vector<Quaternion> start;
    for (const auto& model : w->Models())
        start.push_back(model->Orientation());

    int tenthRenders = 0;
    // Called on every render. When View(9) renders for the k-th time, each enemy must already have
    // been yawed k times, so all turns of a tick come before its renders.
    View::SetUpdateHook([&](View& v) {
        // When View(9) renders, every enemy has had its turn for this tick.
        if (&v == &w->View(9)) {
            ++tenthRenders;
            for (int i = 0; i < frmHelp2::kEnemyViews; ++i)
                ExpectSameTurn(w->Models()(i)->Orientation(),
                               Turned(start[static_cast<std::size_t>(i)],
                                      [&](Object3D& o) {
                                          for (int k = 0; k < tenthRenders; ++k)
                                              o.Yaw(frmHelp2::kSpinStep);
                                      }),
                               "enemy " + std::to_string(i) + " at a render");
        }
    });
    // Clears the hook on every exit, including an early return from a failed ASSERT, so later
    // tests see no stale hook.
    struct Restore {
        ~Restore() { View::SetUpdateHook({}); }
    } restore;

    const int ticks = 7;
    harness.RunFor(ticks * kTick + 1000);
    EXPECT_EQ(tenthRenders, ticks);
    for (int i = 0; i < frmHelp2::kEnemyViews; ++i) {
        // Eight renders: one at opening plus one for each of the seven ticks.
        EXPECT_EQ(w->View(i).UpdateCount(), 1 + ticks) << i;
        ExpectSameTurn(w->Models()(i)->Orientation(),
                       Turned(start[static_cast<std::size_t>(i)],
                              [&](Object3D& o) {
                                  // A literal 0.1 here, while the hook uses kSpinStep, so the test
                                  // also holds the step at 0.1.
                                  for (int k = 0; k < ticks; ++k)
                                      o.Yaw(0.1);
                              }),
                       "enemy " + std::to_string(i));
    }
    // The mothership and the ship never turn, and their views render only at opening.
    for (int i : {10, 11})
        ExpectSameTurn(w->Models()(i)->Orientation(), start[static_cast<std::size_t>(i)],
                       "still model " + std::to_string(i));
    EXPECT_EQ(w->mView.UpdateCount(), 1);
    EXPECT_EQ(w->sView.UpdateCount(), 1);

    // Closed, it turns no more.
    w->PushButton1.Push();
    // Ten more ticks after closing leave the count at eight, so closing stops the timer.
    harness.RunFor(10 * kTick);
    EXPECT_EQ(w->View(0).UpdateCount(), 1 + ticks);
}

TEST_F(HelpTest, BonusRowsPairEachStripCellWithItsName) {
    const char* names[] = {"Bonus Life",   "1000 Bonus Points", "Shields",      "Shielded Rotate",
                           "Bullet Array", "Bullet Shield",     "Bullet Stream"};
    auto w = Windows::Get<frmHelp2>();
    const Ref<Picture> strip = HelpBonusesRow();
    ASSERT_TRUE(strip);
    // Seven cells of 50 pixels need a strip at least 350 wide.
    ASSERT_GE(strip->Width(), 350);
    ASSERT_EQ(w->Canvas100.Count(), frmHelp2::kBonusRows);
    for (int i = 0; i < frmHelp2::kBonusRows; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(w->StaticText100(i).Text(), QString::fromLatin1(names[i]));
        EXPECT_EQ(w->StaticText100(i).Top(), w->Canvas100(i).Top()) << "side by side";
        // Rows lie 55 apart from 38 down, so row 3 sits at 203.
        EXPECT_EQ(w->Canvas100(i).Top(), 38 + 55 * i);

        // The paint draws cell i of the strip, unscaled, at the canvas's corner.
        auto target = New<Picture>(50, 50);
        target->Graphics()->SetForeColor(QColor(1, 2, 3));
        target->Graphics()->FillRect(0, 0, 50, 50);
        w->Canvas100_Paint(i, *target->Graphics());
        int differing = 0;
        // Samples every seventh pixel, 8 by 8 points; cell i starts 50 * i across, so cell 2 is
        // read from x 100.
        for (int y = 0; y < 50; y += 7)
            for (int x = 0; x < 50; x += 7)
                differing += target->Pixel(x, y) != strip->Pixel(50 * i + x, y);
        EXPECT_EQ(differing, 0);
    }
}

TEST_F(HelpTest, TheEnemiesAreNamedBesideTheirViews) {
    const char* names[] = {"Zigs and Zags",   "The Plunger",
                           "Drops da Bomb",   "Shake, Rattle and Roll",
                           "Beware the Belt", "Can really take a punch",
                           "Space Junk",      "Unidentified",
                           "The Invaders",    "Spikes"};
    auto w = Windows::Get<frmHelp2>();
    const StaticText* captions[] = {
        &w->StaticText2, &w->StaticText3, &w->StaticText4, &w->StaticText5,  &w->StaticText6,
        &w->StaticText7, &w->StaticText8, &w->StaticText9, &w->StaticText10, &w->StaticText11};
    for (int i = 0; i < frmHelp2::kEnemyViews; ++i) {
        EXPECT_EQ(captions[i]->Text(), QString::fromLatin1(names[i]));
        EXPECT_EQ(captions[i]->Top(), w->View(i).Top()) << names[i];
        // The caption starts more than 49 pixels right of its view's left edge.
        EXPECT_GT(captions[i]->Left(), w->View(i).Left() + 49) << names[i];
    }
}

TEST_F(HelpTest, AReleaseOverTheShipViewBringsItsCameraBackWithoutRendering) {
    auto w = Windows::Get<frmHelp2>();
    QWidget* view = w->sView.Widget();
    for (int click = 0; click < 2; ++click) {
        // A release moves the ship camera back to 50 without a new render, and a second click
        // leaves both as they are.
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
        EXPECT_EQ(w->sView.Camera()->Position().Z, 50);
        EXPECT_EQ(w->sView.UpdateCount(), 1);
    }
    EXPECT_FALSE(w->Closed());
}

TEST_F(HelpTest, CloseReturnAndEscapeEachCloseTheWindow) {
    const std::pair<const char*, std::function<void(frmHelp2&)>> ways[] = {
        {"click", [](frmHelp2& w) { QTest::mouseClick(w.PushButton1.Widget(), Qt::LeftButton); }},
        {"Return", [](frmHelp2& w) { QTest::keyClick(w.Content(), Qt::Key_Return); }},
        {"Escape", [](frmHelp2& w) { QTest::keyClick(w.Content(), Qt::Key_Escape); }},
    };
    for (const auto& [name, close] : ways) {
        auto w = Windows::Get<frmHelp2>();
        close(*w);
        EXPECT_TRUE(w->Closed()) << name;
        EXPECT_FALSE(Windows::IfOpen<frmHelp2>()) << name;
        WindowScope::ReturnToLoop();
    }
}

TEST_F(HelpTest, OpeningCentresTheWindowOnTheMainScreenTopFirst) {
    const ScreenInfo screen = Screen(0);
    auto w = Windows::Get<frmHelp2>();
    EXPECT_EQ(w->Width(), 739);
    EXPECT_EQ(w->Height(), 490);
    // Truncated halves of the spare space: on a 1080-high screen Top is (1080 - 490) / 2 = 295.
    EXPECT_EQ(w->Top(), static_cast<int>((screen.Height - 490) / 2.0));
    EXPECT_EQ(w->Left(), static_cast<int>((screen.Width - 739) / 2.0));
}

// The templates were built in the fixture, so only the bundle's files vanish. Clones keep their
// template's shapes, while models built from texts get none.
TEST_F(HelpTest, WithoutItsModelTextsAndStripTheWindowStillOpensAndDrawsNothing) {
    // The templates stand from start-up; then the bundle loses its files.
    EmptyBundle emptyBundle;

    auto w = Windows::Get<frmHelp2>();
    ASSERT_EQ(w->Models().Count(), 12);
    for (int i : {0, 10, 11})
        EXPECT_EQ(w->Models()(i)->ShapeCount(), 0) << i;
    EXPECT_EQ(w->Models()(1)->ShapeCount(), Module1::pll2Enemy->ShapeCount());

    auto target = New<Picture>(50, 50);
    w->Canvas100_Paint(3, *target->Graphics());
    // With no strip, painting draws nothing and the fresh picture stays white.
    EXPECT_EQ(target->Pixel(25, 25), qRgb(255, 255, 255)) << "a new picture stays white";
    harness.RunFor(3 * kTick);
    // The timer still runs: one render at opening plus three ticks gives four.
    EXPECT_EQ(w->View(0).UpdateCount(), 4);
    EXPECT_TRUE(scope.App().failures.empty());
}

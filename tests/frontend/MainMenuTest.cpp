/*
 * Checks the main menu window: the scene it lays out from the preferences, the music it starts and
 * stops, the arrival-movie box and label that write the preference file, the intro animation's
 * phase changes, and how stars and the demo ship move each frame. Tests open the menu through
 * OpenMenu and move time with the fixture's RunFrames, which waits until the view has rendered a
 * given number of further frames. They then read the menu's public scene objects and counters.
 * Cases that loop close the menu and return to the loop before the next one.
 */
#include "frontend/frmCutScene2.h"
#include "frontend/frmMacDebug.h"
#include "frontend/frmMain.h"

#include "tests/frontend/FrontEndFixture.h"

#include "objects/EnemyShipClass.h"
#include "objects/ShipObject.h"
#include "platform/app/Application.h"
#include "platform/app/Desktop.h"
#include "platform/scene/Group3D.h"

#include <algorithm>
#include <functional>

namespace {

using namespace front_end;
using platform::Object3D;
using platform::Ref;
using platform::Windows;

using MainMenu = FrontEnd;

// Tolerance for positions and scales reached by repeated per-frame steps, where exact equality
// would fail on rounding.
bool Near(double a, double b) {
    return std::abs(a - b) < 1e-6;
}

TEST_F(MainMenu, BuildsTheSceneWithTheStarCountOfThePreferences) {
    struct Case {
        int32_t starCount;
        int stars; // template included
    };
    // Stars made are the star count plus the template star, and a count below one leaves just the
    // template: 25 gives 26, while 0 and -4 give 1.
    for (const Case c : {Case{25, 26}, Case{0, 1}, Case{-4, 1}}) {
        SCOPED_TRACE(c.starCount);
        Module1::StarCount = c.starCount;
        const Ref<frmMain> menu = OpenMenu();
        ExpectNoFailures();

        EXPECT_EQ(menu->mStars.Count(), c.stars);
        EXPECT_EQ(menu->mstarspeed.Count(), c.stars);
        EXPECT_EQ(menu->o, menu->mStars(c.stars - 1)) << "o is the star built last";
        for (int i = 0; i < c.stars; ++i) {
            const Object3D& star = *menu->mStars(i);
            // Each star is placed inside a box of 200 either side in X and Y and 0 to 100 deep,
            // with a speed from 5 to 15.
            EXPECT_TRUE(star.Position().X >= -200 && star.Position().X <= 200);
            EXPECT_TRUE(star.Position().Y >= -200 && star.Position().Y <= 200);
            EXPECT_TRUE(star.Position().Z >= 0 && star.Position().Z <= 100);
            EXPECT_EQ(star.Scale(), 0.1);
            EXPECT_EQ(star.ShapeCount(), menu->mStars(0)->ShapeCount());
            EXPECT_TRUE(menu->mstarspeed(i) >= 5 && menu->mstarspeed(i) <= 15);
        }

        // Root group: backdrop, stars, demo ship, letters A, P, Q.
        const auto& objects = menu->view.Objects()->Items();
        // Root order is backdrop at 0, stars at 1 to stars, the demo ship next, then the three
        // letters; 25 stars give 1 + 26 + 1 + 3 = 31 objects.
        ASSERT_EQ(static_cast<int>(objects.size()), 1 + c.stars + 1 + 3);
        EXPECT_EQ(objects[0], menu->oBack);
        for (int i = 0; i < c.stars; ++i)
            EXPECT_EQ(objects[1 + i], menu->mStars(i));
        ASSERT_EQ(menu->demoShips.Count(), 1);
        const EnemyShipClass& demo = *menu->demoShips(0);
        EXPECT_EQ(objects[1 + c.stars], demo.mObject3D);
        // The demo ship's kind must be one of these six.
        const std::vector<int32_t> kinds{1, 4, 7, 8, 9, 11};
        EXPECT_NE(std::find(kinds.begin(), kinds.end(), demo.myType), kinds.end())
            << "kind " << demo.myType;
        EXPECT_EQ(demo.mObject3D->Position(), platform::Vector3D(0, 100, 50));

        // The letters stand in one column at x 175, 50 apart going down.
        const double letterY[] = {25, -25, -75};
        ASSERT_EQ(menu->mLetters.Count(), 3);
        for (int i = 0; i < 3; ++i) {
            const Object3D& letter = *menu->mLetters(i);
            EXPECT_EQ(objects[2 + c.stars + i], menu->mLetters(i));
            EXPECT_EQ(letter.Position(), platform::Vector3D(175, letterY[i], 50));
            EXPECT_EQ(letter.Scale(), 0.01);
            EXPECT_GT(letter.ShapeCount(), 0) << "letter " << i << " has its model";
        }

        EXPECT_NEAR(menu->view.Camera()->Position().Z, 699.76, 0.01);
        EXPECT_EQ(menu->oBack->Scale(), 1);
        EXPECT_FALSE(menu->oAniDone);
        EXPECT_EQ(menu->aniPhase, 0);
        EXPECT_FALSE(menu->oGame || menu->oFlame || menu->oScore || menu->oInvaders);
        EXPECT_EQ(menu->view.UpdateCount(), 1) << "rendered once when built";
        EXPECT_TRUE(Module1::mShip && Module1::mShip->mObject3D);

        EXPECT_EQ(menu->Width(), 500);
        EXPECT_EQ(menu->Height(), 400);
        const platform::ScreenInfo screen = platform::Screen(0);
        EXPECT_EQ(menu->Left(), (screen.Width - 500) / 2);
        EXPECT_EQ(menu->Top(), (screen.Height - 400) / 2);
        EXPECT_EQ(Windows::Get<frmMain>(), menu) << "asking again builds nothing";
        EXPECT_EQ(menu->mStars.Count(), c.stars);
        menu->Close();
        pt::WindowScope::ReturnToLoop();
    }
}

TEST_F(MainMenu, StartsAndStopsTheMusic) {
    struct Case {
        const char* name;
        bool songLoaded, themeLoaded, musicOn;
        bool loaderStarted, songStopped, themeLoops;
    };
    // Song 2's loader starts only when no song was loaded; a loaded song means a return from a
    // game and is stopped; the theme loops only when it is loaded and music is on.
    const Case cases[] = {
        {"nothing loaded yet", false, false, true, true, false, false},
        {"theme loaded, music on", false, true, true, true, false, true},
        {"theme loaded, music off", false, true, false, true, false, false},
        {"back from a game", true, true, true, false, true, true},
        {"back from a game, music off", true, true, false, false, true, false},
    };
    const QString song = QStringLiteral("Song1.mp3");
    const QString theme = QStringLiteral("Opening.mp3");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loaders.clear();
        sounds.Clear();
        Module1::mMusic = c.songLoaded
                              ? pt::RecordingSound::StandIn(song, platform::SoundKind::Music)
                              : Ref<platform::Sound>();
        Module1::mOpening = c.themeLoaded
                                ? pt::RecordingSound::StandIn(theme, platform::SoundKind::Music)
                                : Ref<platform::Sound>();
        Module1::UseBackgroundMusic = c.musicOn;

        const Ref<frmMain> menu = OpenMenu();
        // The fixture replaces Services::RunMusicLoader with a recorder, so loaders lists the song
        // numbers started.
        EXPECT_EQ(loaders, c.loaderStarted ? std::vector<int32_t>{2} : std::vector<int32_t>{});
        EXPECT_EQ(sounds.Count(song, platform::SoundAction::Stop), c.songStopped ? 1 : 0);
        EXPECT_EQ(sounds.Count(theme, platform::SoundAction::PlayLooping), c.themeLoops ? 1 : 0);

        menu->Close();
        EXPECT_EQ(sounds.Count(theme, platform::SoundAction::Stop), c.themeLoaded ? 1 : 0)
            << "closing stops the theme";
        pt::WindowScope::ReturnToLoop();
        ExpectNoFailures();
    }
}

TEST_F(MainMenu, TheBoxAndItsLabelStoreTheArrivalChoice) {
    struct Case {
        bool playedBefore, arrivalMovie;
    };
    for (const Case c :
         {Case{false, true}, Case{false, false}, Case{true, true}, Case{true, false}}) {
        SCOPED_TRACE(testing::Message()
                     << "played before " << c.playedBefore << ", movie " << c.arrivalMovie);
        // Removed so each case starts without a preference file and Ini shows only what opening
        // the menu wrote.
        QFile::remove(folders.GamePath() + "/Korvane.ini");
        app.PlayedBefore = c.playedBefore;
        Module1::UseArrivalMovie = c.arrivalMovie;

        const Ref<frmMain> menu = OpenMenu();
        EXPECT_EQ(menu->CheckBox1.Visible(), c.playedBefore);
        EXPECT_EQ(menu->StaticText1.Visible(), c.playedBefore);
        EXPECT_EQ(menu->StaticText1.Text(), "Play Opening Movie");
        EXPECT_EQ(menu->CheckBox1.Value(), c.arrivalMovie);
        // Ticking the laid-out clear box stores the choice again; a clear box writes nothing.
        EXPECT_EQ(Ini(), c.arrivalMovie ? QByteArray("[Game]\rUseArrivalMovie=1\r") : QByteArray());

        if (c.playedBefore) {
            // A point 10 pixels inside the label's top-left corner, in content coordinates.
            const auto labelAt = [&] {
                return QPoint(menu->StaticText1.Left() + 10, menu->StaticText1.Top() + 10);
            };
            // The label toggles the box on release, as a click on the box does.
            QTest::mousePress(menu->Content(), Qt::LeftButton, Qt::NoModifier, labelAt());
            EXPECT_EQ(menu->CheckBox1.Value(), c.arrivalMovie) << "not before the release";
            QTest::mouseRelease(menu->Content(), Qt::LeftButton, Qt::NoModifier, labelAt());
            EXPECT_EQ(menu->CheckBox1.Value(), !c.arrivalMovie);
            EXPECT_EQ(Module1::UseArrivalMovie, !c.arrivalMovie);
            EXPECT_EQ(Ini(), !c.arrivalMovie ? QByteArray("[Game]\rUseArrivalMovie=1\r")
                                             : QByteArray("[Game]\rUseArrivalMovie=0\r"));

            // Clicking the box itself toggles it back, restoring the case's starting choice in the
            // flag and in the file.
            QTest::mouseClick(menu->CheckBox1.Widget(), Qt::LeftButton, Qt::NoModifier,
                              QPoint(10, 10));
            EXPECT_EQ(menu->CheckBox1.Value(), c.arrivalMovie);
            EXPECT_EQ(Module1::UseArrivalMovie, c.arrivalMovie);
            EXPECT_EQ(Ini(), c.arrivalMovie ? QByteArray("[Game]\rUseArrivalMovie=1\r")
                                            : QByteArray("[Game]\rUseArrivalMovie=0\r"));
        }
        menu->Close();
        pt::WindowScope::ReturnToLoop();
        ExpectNoFailures();
    }
}

TEST_F(MainMenu, TheIntroChangesPhaseAtItsFramesAndLeavesEverythingInPlace) {
    const Ref<frmMain> menu = OpenMenu();
    struct Seen {
        int phase;
        bool done;
        bool fighter, cube;
    };
    // frames[0] is the state as built, so frames[n] is the state after n rendered frames.
    std::vector<Seen> frames{{menu->aniPhase, menu->oAniDone, false, false}};
    const int rootBefore = menu->view.Objects()->Count();
    // 80 frames run past the last change at frame 78.
    for (int frame = 1; frame <= 80; ++frame) {
        ASSERT_TRUE(RunFrames(*menu, 1)) << "frame " << frame << " did not come";
        frames.push_back({menu->aniPhase, menu->oAniDone, static_cast<bool>(menu->oGame),
                          static_cast<bool>(menu->oScore)});
    }
    // Frame n is frames[n]. Phase 0 takes 46 frames from scale 1, phase 1 17, phase 2 15.
    struct Change {
        int lastBefore;
        Seen before, after;
    };
    // Phase 0 changes at frame 46; its 17 frames of phase 1 bring the next change at 63, and 15
    // more set done at 78. The fighter appears with phase 1 and the cube with phase 2.
    const Change changes[] = {
        {45, {0, false, false, false}, {1, false, true, false}},
        {62, {1, false, true, false}, {2, false, true, true}},
        {77, {2, false, true, true}, {2, true, true, true}},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.lastBefore);
        const Seen& b = frames[c.lastBefore];
        const Seen& a = frames[c.lastBefore + 1];
        EXPECT_EQ(b.phase, c.before.phase);
        EXPECT_EQ(b.done, c.before.done);
        EXPECT_EQ(b.fighter, c.before.fighter);
        EXPECT_EQ(b.cube, c.before.cube);
        EXPECT_EQ(a.phase, c.after.phase);
        EXPECT_EQ(a.done, c.after.done);
        EXPECT_EQ(a.fighter, c.after.fighter);
        EXPECT_EQ(a.cube, c.after.cube);
    }

    // The backdrop has grown from its built scale of 1.
    EXPECT_NEAR(menu->oBack->Scale(), 10.2, 1e-9);
    const struct {
        const char* name;
        Ref<Object3D> object;
        platform::Vector3D at;
        double scale;
        bool visible;
    } ends[] = {
        {"fighter", menu->oGame, {-100, -5, 200}, 0.1, true},
        {"flame", menu->oFlame, {-135, -75, 30}, 1, false},
        {"cube", menu->oScore, {-2.5, -10, 50}, 0.725, true},
        {"invader", menu->oInvaders, {-135, -107.5, 20}, 0.23, true},
    };
    for (const auto& e : ends) {
        SCOPED_TRACE(e.name);
        ASSERT_TRUE(e.object);
        EXPECT_TRUE(Near(e.object->Position().X, e.at.X)) << e.object->Position().X;
        EXPECT_TRUE(Near(e.object->Position().Y, e.at.Y)) << e.object->Position().Y;
        EXPECT_TRUE(Near(e.object->Position().Z, e.at.Z)) << e.object->Position().Z;
        EXPECT_TRUE(Near(e.object->Scale(), e.scale)) << e.object->Scale();
        EXPECT_EQ(e.object->Visible(), e.visible);
        // All four intro objects render their back faces.
        EXPECT_TRUE(e.object->RenderBackFaces());
    }
    EXPECT_EQ(menu->oFlame->ShapeCount(), 2);
    EXPECT_EQ(menu->oInvaders->ShapeCount(), 2);
    // The four stand after the scene of the open step, in the order they were built.
    const auto& objects = menu->view.Objects()->Items();
    ASSERT_EQ(menu->view.Objects()->Count(), rootBefore + 4);
    EXPECT_EQ(objects[rootBefore], menu->oGame);
    EXPECT_EQ(objects[rootBefore + 1], menu->oFlame);
    EXPECT_EQ(objects[rootBefore + 2], menu->oScore);
    EXPECT_EQ(objects[rootBefore + 3], menu->oInvaders);
    ExpectNoFailures();
}

TEST_F(MainMenu, StarsFlyTowardTheCameraAndComeBackBehindTheBackdrop) {
    Module1::StarCount = 3;
    const Ref<frmMain> menu = OpenMenu();
    struct Case {
        double z;
        bool sentBack;
    };
    // Star i starts at the case's depth and moves 15; landing exactly on 900 is not past it.
    const Case cases[] = {{0, false}, {885, false}, {886, true}, {899, true}};
    // Four stars: StarCount 3 plus the template. A fixed speed of 15 makes 885 land on 900 and
    // stay, while 886 lands on 901 and is sent back.
    for (int i = 0; i < 4; ++i) {
        menu->mStars(i)->Position().Z = cases[i].z;
        menu->mstarspeed(i) = 15;
    }
    std::vector<platform::Vector3D> before;
    for (const auto& star : menu->mStars)
        before.push_back(star->Position());
    // Kept for comparison after the frame, when a star sent back has left Module1::r pointing at a
    // different generator.
    const auto shared = Module1::r;
    ASSERT_TRUE(RunFrames(*menu, 1));
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(cases[i].z);
        const platform::Vector3D& now = menu->mStars(i)->Position();
        EXPECT_EQ(now.X, before[i].X);
        EXPECT_EQ(now.Y, before[i].Y);
        // A star sent back restarts between -250 and 0 in depth, with its X and Y kept.
        if (cases[i].sentBack)
            EXPECT_TRUE(now.Z >= -250 && now.Z <= 0) << now.Z;
        else
            EXPECT_EQ(now.Z, cases[i].z + 15);
    }
    EXPECT_NE(Module1::r, shared) << "each star sent back draws from a new generator";

    // The demo ship keeps its own movement going from frame to frame.
    const platform::Vector3D demoAt = menu->demoShips(0)->mObject3D->Position();
    // After ten frames the demo ship must stand somewhere other than where it started.
    ASSERT_TRUE(RunFrames(*menu, 10));
    EXPECT_NE(menu->demoShips(0)->mObject3D->Position(), demoAt);
    ExpectNoFailures();
}

} // namespace

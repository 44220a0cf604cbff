/*
 * Drives the cut-scene window on a virtual clock and checks which movie each scene number plays,
 * how long the window stays up, which keys and clicks end it, and what its close leaves in the
 * game's shared state. The fixture resets the shared state, points assets at the bundle folder
 * named by the environment, runs the app start-up and then leaves the game paused with two lives;
 * its destructor disposes every window and undoes all of that. A window is asked for through
 * platform::Windows::Get and given its scene with PlayMovie. The harness then advances time until
 * Closed() turns true. Each loop over cases ends with WindowScope::ReturnToLoop, so the next case
 * starts without the closed window.
 */
#include "assets/Assets.h"
#include "assets/Media.h"
#include "core/App.h"
#include "core/Module1.h"
#include "frontend/frmCutScene.h"
#include "frontend/frmMain.h"
#include "platform/app/Windows.h"
#include "platform/files/FolderItem.h"
#include "platform/input/Keyboard.h"
#include "platform/input/Random.h"
#include "platform/movie/Movie.h"
#include "platform/testing/Harness.h"
#include "platform/testing/KeyInjector.h"
#include "platform/testing/ModalHooks.h"
#include "platform/testing/TestApplication.h"
#include "windows/frmInvaders.h"

#include "tests/support/TempUserFolders.h"

#include <QCoreApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <optional>

namespace pt = platform::testing;
using platform::Ref;

namespace {

// Harness time units per millisecond: times go into the harness multiplied by this and come out
// divided by it, so RunFor(1000 * kMs) advances one second.
constexpr double kMs = 1000.0;
// Key codes handed to the key injector; the names give the key each case describes.
constexpr int kEscape = 53;
constexpr int kReturn = 36;
constexpr int kSpace = 49;

// A cut scene asked for by a running game: the real bundle's movies, a virtual clock, the game
// paused as the level step and the explosions leave it.
class CutScene : public ::testing::Test {
protected:
    // Order matters: shared state and caches are cleared and the bundle folder set before
    // app.Main() runs start-up, and only after it are pause and lives set, replacing whatever
    // start-up left.
    CutScene() {
        Module1::ResetAll();
        platform::OverrideBundleFolder(qEnvironmentVariable("KORVANE_BUNDLE_DIR"));
        Assets::ResetCaches();
        app.Main();
        Module1::isPaused = true;
        Module1::mylives = 2;
    }
    // Windows are disposed first, then the loop is returned to and held keys released, and only
    // then are the shared state, caches and bundle override reset, so windows are gone before the
    // state they read.
    ~CutScene() override {
        platform::Windows::DisposeAll();
        pt::WindowScope::ReturnToLoop();
        platform::Keyboard::ReleaseAll();
        Module1::ResetAll();
        Assets::ResetCaches();
        platform::OverrideBundleFolder(QString());
    }

    // The window as a game asks for it: created, then given its scene.
    Ref<frmCutScene> Request(int32_t n) {
        // Get creates the window when none is open, and PlayMovie gives it the scene; the tests
        // that call this take their start time right after it.
        auto scene = platform::Windows::Get<frmCutScene>();
        scene->PlayMovie(n);
        return scene;
    }

    // Runs the clock until the window closes; the time it took, or nothing within the limit.
    std::optional<double> RunUntilClosed(const frmCutScene& scene, double limitMs) {
        const double start = harness.Now();
        if (!harness.RunUntil([&] { return scene.Closed(); }, limitMs * kMs))
            return std::nullopt;
        return (harness.Now() - start) / kMs;
    }

    // Sends one event at content point (250, 200) straight to the child widget under it, or to the
    // content itself when there is none, converting the point into that widget's coordinates; a
    // press reports the left button held, a release reports no buttons held.
    static void Mouse(frmCutScene& scene, QEvent::Type type) {
        QWidget* content = scene.Content();
        const QPoint at(250, 200);
        QWidget* target = content->childAt(at) ? content->childAt(at) : content;
        const QPoint local = target->mapFrom(content, at);
        QMouseEvent event(type, local, target->mapToGlobal(local), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(target, &event);
    }

    // Turns each failure the app recorded into a test failure, then clears the list so a later
    // call reports only new ones.
    void ExpectNoFailures() {
        for (const auto& f : scope.App().failures)
            ADD_FAILURE() << "unhandled failure: " << f.message.toStdString();
        scope.App().failures.clear();
    }

    // Member order sets construction order: the user folders and window scope exist before App,
    // the harness, modal hooks and key injector after it, and destruction runs the other way once
    // the destructor body is done.
    TempUserFolders folders;
    pt::WindowScope scope;
    App app;
    pt::Harness harness;
    pt::ModalHooks modal;
    pt::KeyInjector keys;
};

} // namespace

TEST_F(CutScene, EachSceneShowsItsMovieForItsDisplayTime) {
    struct Case {
        int32_t number;
        Ref<platform::Movie> (*movie)(); // null: no movie
        double closesAt; // ms after the window was made; the scene is given 1000 ms later
    };
    // A close time of 1000 + t means t ms after PlayMovie, which is called 1000 ms after creation;
    // the flat 4000 entries close on the window's own period counted from creation, whatever
    // number PlayMovie was given.
    const Case cases[] = {
        {0, &AttackersArrive, 1000 + 7000},
        {1, &PulseAttack, 4000}, // the window's own period, counted from its creation
        {2, &roids, 4000},
        {10, &EnergyShieldAttack, 1000 + 7000},
        {12, &MotherShipCannons, 1000 + 4500},
        {14, &Shaker, 1000 + 2500},
        {17, &Victory, 1000 + 7000},
        {100, &GameOver2, 1000 + 7500},
        {42, nullptr, 4000},
        {-1, nullptr, 4000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        const double made = harness.Now();
        auto scene = platform::Windows::Get<frmCutScene>();
        harness.RunFor(1000 * kMs);
        scene->PlayMovie(c.number);
        EXPECT_EQ(scene->myType, c.number);
        if (c.movie) {
            ASSERT_TRUE(c.movie());
            // Comparing pointers needs the getter to hand back the same movie object on each call.
            EXPECT_EQ(scene->MoviePlayer1.Movie().Get(), c.movie().Get());
            EXPECT_TRUE(scene->MoviePlayer1.Playing());
        } else {
            EXPECT_FALSE(scene->MoviePlayer1.Movie());
        }
        // Runs to 1 ms before the close time counted from creation: for scene 12, 5500 ms minus
        // the 1000 ms already spent leaves 4499 ms to run.
        harness.RunFor(c.closesAt * kMs - (harness.Now() - made) - 1 * kMs);
        EXPECT_FALSE(scene->Closed()) << "1 ms before the display time";
        // Two more ms cross the close time, giving the window's timer room to fire.
        harness.RunFor(2 * kMs);
        EXPECT_TRUE(scene->Closed());
        EXPECT_FALSE(scene->MoviePlayer1.Playing());
        // Returns to the loop so the closed window is gone before the next case's Get builds a
        // fresh one.
        pt::WindowScope::ReturnToLoop();
    }
    ExpectNoFailures();
}

TEST_F(CutScene, KeysAndClicksEndOnlyTheScenesTheyBelongTo) {
    // HoldBefore presses the key before the request, HoldAt1s one second after it, and ClickAt1s
    // presses the mouse one second after and releases it 500 ms later.
    enum class Act { None, HoldBefore, HoldAt1s, ClickAt1s };
    struct Case {
        const char* what;
        int32_t scene;
        Act act;
        int key;
        double minMs, maxMs; // when the window closes, counted from the request
    };
    // Ranges of about 20 ms allow for the tick that notices the key; 1 ms ranges mark display-time
    // closes the input did not change. Space on scene 1 still closes at its 4000 ms period, and a
    // click on scene 12 waits for 4500 ms, while a click on scene 100 closes at 1500 ms, when the
    // button is released.
    const Case cases[] = {
        {"Escape held before", 1, Act::HoldBefore, kEscape, 0, 20},
        {"Return held before", 100, Act::HoldBefore, kReturn, 0, 20},
        {"Escape later", 14, Act::HoldAt1s, kEscape, 1000, 1020},
        {"Return later", 17, Act::HoldAt1s, kReturn, 1000, 1020},
        {"Space on a level scene", 1, Act::HoldAt1s, kSpace, 4000, 4001},
        {"Space at the end of a cycle", 17, Act::HoldAt1s, kSpace, 7000, 7001},
        // the movie is 4.5 to 5 s long: Space counts once it has stopped, not before
        {"Space while the game-over movie plays", 100, Act::HoldAt1s, kSpace, 4500, 5020},
        {"a click on a level scene", 12, Act::ClickAt1s, 0, 4500, 4501},
        {"a click on the game-over scene", 100, Act::ClickAt1s, 0, 1500, 1503},
        {"nothing on the game-over scene", 100, Act::None, 0, 7500, 7501},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Held before the request, so the window finds the key already down when it first looks.
        if (c.act == Act::HoldBefore)
            keys.Press(c.key);
        auto scene = Request(c.scene);
        const double start = harness.Now();
        if (c.act == Act::HoldAt1s) {
            harness.RunFor(1000 * kMs);
            keys.Press(c.key);
        } else if (c.act == Act::ClickAt1s) {
            harness.RunFor(1000 * kMs);
            Mouse(*scene, QEvent::MouseButtonPress);
            harness.RunFor(500 * kMs);
            EXPECT_FALSE(scene->Closed()) << "the press alone ends nothing";
            Mouse(*scene, QEvent::MouseButtonRelease);
        }
        // 9000 ms covers the longest close in the table, 7500 ms.
        ASSERT_TRUE(harness.RunUntil([&] { return scene->Closed(); }, 9000 * kMs));
        const double closedAfter = (harness.Now() - start) / kMs;
        EXPECT_GE(closedAfter, c.minMs);
        EXPECT_LE(closedAfter, c.maxMs);
        // Releasing keys and returning to the loop keeps one case's held key from reaching the
        // next window.
        keys.ReleaseAll();
        pt::WindowScope::ReturnToLoop();
    }
    ExpectNoFailures();
}

TEST_F(CutScene, SpaceEndsTheGameOverSceneOnlyOnceItsMovieHasStopped) {
    // doSpace turns true once the game-over movie stops; without a key the window stays up, and
    // Space then closes it within 20 ms.
    auto scene = Request(100);
    ASSERT_TRUE(harness.RunUntil([&] { return !scene->MoviePlayer1.Playing(); }, 7000 * kMs));
    EXPECT_TRUE(scene->doSpace);
    EXPECT_FALSE(scene->Closed()) << "the stopped movie stays up";
    harness.RunFor(100 * kMs);
    EXPECT_FALSE(scene->Closed());
    keys.Press(kSpace);
    harness.RunFor(20 * kMs);
    EXPECT_TRUE(scene->Closed());

    // Level scenes never take Space, also after their movie has stopped.
    auto level = Request(1);
    // 3990 ms stays under scene 1's 4000 ms period, so the checks below run on a window still open
    // after its movie stopped.
    ASSERT_TRUE(harness.RunUntil([&] { return !level->MoviePlayer1.Playing(); }, 3990 * kMs));
    EXPECT_FALSE(level->doSpace);
    harness.RunFor(20 * kMs);
    EXPECT_FALSE(level->Closed());
}

TEST_F(CutScene, TheCloseHandsBackOnceByGameAndScene) {
    struct Case {
        const char* what;
        bool invaderGame;
        bool invaderWindowOpen;
        int32_t scene;
        bool pausedAfter;
        bool invaderGameEnded; // the invader window closed and the main menu came up
    };
    // Game over on the main game and every invader game leave the game paused; with the invader
    // window open, any scene ends that game and brings up the menu, while with it gone only the
    // pause remains.
    const Case cases[] = {
        {"level scene", false, false, 1, false, false},
        {"scene outside the table", false, false, 42, false, false},
        {"end of cycle", false, false, 17, false, false},
        {"game over, main game: left to the game-over step", false, false, 100, true, false},
        {"invader game over", true, true, 100, true, true},
        {"invader game, any scene", true, true, 2, true, true},
        {"invader window gone", true, false, 100, true, false},
    };
    // The invader window runs a real game: seeded draws and the enemy templates.
    platform::Random::UseTestSeed(5);
    // Built after UseTestSeed, and used by the invader windows the loop opens.
    Module1::r = platform::New<platform::Random>();
    Module1::PreloadModels();
    // Sound effects and music off, so the invader game plays no audio during the cases.
    Module1::UseSoundEffects = Module1::UseBackgroundMusic = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ref<frmInvaders> invaders;
        if (c.invaderWindowOpen)
            invaders = platform::Windows::Get<frmInvaders>();
        // Set again each case, since a previous close may have cleared it.
        Module1::isPaused = true;
        Module1::isInvaderGame = c.invaderGame;
        auto scene = Request(c.scene);
        // At 300 ms no display time has run out, so the window must still be open and the game
        // paused.
        harness.RunFor(300 * kMs);
        EXPECT_FALSE(scene->Closed());
        EXPECT_TRUE(Module1::isPaused) << "paused while the scene plays";
        if (invaders) {
            EXPECT_FALSE(invaders->Closed()) << "the invader game waits for the scene's end";
        }
        // Escape and, on the game-over scene, Space after the movie and a click: three exits
        // that meet in the same tick.
        keys.Press(kEscape);
        keys.Press(kSpace);
        // Set by hand so Space counts at once, as it would once the game-over movie had stopped.
        scene->doSpace = true;
        Mouse(*scene, QEvent::MouseButtonPress);
        Mouse(*scene, QEvent::MouseButtonRelease);
        // 100 ms covers the tick that sees all three exits; the checks that follow expect the
        // outcome of a single close.
        harness.RunFor(100 * kMs);
        EXPECT_TRUE(scene->Closed());
        EXPECT_EQ(Module1::isPaused, c.pausedAfter);
        const Ref<frmMain> menu = platform::Windows::IfOpen<frmMain>();
        EXPECT_EQ(static_cast<bool>(menu), c.invaderGameEnded);
        if (invaders) {
            EXPECT_EQ(invaders->Closed(), c.invaderGameEnded);
            EXPECT_TRUE(Module1::GameOver);
            // Closed here even when still open, so no invader window carries into the next case.
            invaders->Close();
        }
        if (menu)
            menu->Close();
        keys.ReleaseAll();
        pt::WindowScope::ReturnToLoop();
    }
    // Cleared so the seed does not reach tests that run later; the fixture does not clear it.
    platform::Random::ClearTestSeed();
    ExpectNoFailures();
}

TEST_F(CutScene, EveryRequestAfterACloseGetsAFreshWindow) {
    // After a close and a return to the loop, Get builds a new window whose scene number and
    // doSpace are back at 0 and false.
    auto first = Request(100);
    // Waits until doSpace is set on the first window, so its false value on the second shows the
    // new window did not inherit it.
    ASSERT_TRUE(harness.RunUntil([&] { return first->doSpace; }, 7000 * kMs));
    keys.Press(kEscape);
    harness.RunFor(20 * kMs);
    keys.ReleaseAll();
    ASSERT_TRUE(first->Closed());
    pt::WindowScope::ReturnToLoop();

    auto second = platform::Windows::Get<frmCutScene>();
    EXPECT_NE(second.Get(), first.Get());
    EXPECT_EQ(second->myType, 0);
    EXPECT_FALSE(second->doSpace);
}

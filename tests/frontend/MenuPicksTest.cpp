/*
 * Drives the main menu by clicking and hovering over its 3D objects, and checks what each pick
 * launches, opens or animates. The MenuPicks fixture sets Mac3DDebug to -1 before each test, so a
 * launch's write to it shows. Its helpers find a screen point over a given object or over the
 * backdrop. Tests wait for aniPhase 2 or finish the intro with RunIntro before acting, because
 * picks made earlier must do nothing. Modal dialogs are seen through the modal hook. A game launch
 * shows as frmMacDebug being the only open window.
 */
#include "dialogs/frmAbout.h"
#include "dialogs/frmHelp2.h"
#include "dialogs/frmHighScores.h"
#include "dialogs/frmPrefs.h"
#include "frontend/frmCutScene2.h"
#include "frontend/frmMacDebug.h"
#include "frontend/frmMain.h"

#include "tests/frontend/FrontEndFixture.h"

#include "objects/EnemyShipClass.h"
#include "platform/app/Application.h"
#include "platform/input/Clock.h"
#include "platform/scene/Group3D.h"
#include "platform/testing/KeyInjector.h"

#include <functional>
#include <typeinfo>

namespace {

using namespace front_end;
using platform::Object3D;
using platform::Ref;
using platform::Windows;

struct MenuPicks : FrontEnd {
    MenuPicks() { Module1::Mac3DDebug = -1; } // shows whether a launch wrote the switch

    // A point of the view where the object is picked, failing the test when there is none.
    QPoint PointOn(frmMain& menu, const Ref<Object3D>& object) {
        // PickPoint gives an optional point. On failure this records it with EXPECT rather than
        // ASSERT, because gtest's ASSERT only works in functions returning void, and then hands
        // back (-1, -1) so the test carries on.
        const auto at = PickPoint(menu.view, object);
        EXPECT_TRUE(at) << "the object cannot be picked near its projected point";
        return at.value_or(QPoint(-1, -1));
    }

    // A point where the backdrop is the object shown.
    static QPoint BackdropPoint(frmMain& menu) {
        // Probes a 10-pixel grid: x from 5 to 495 and y from 5 to 365, so 50 × 37 = 1850 probes at
        // most. The first point whose FindObject is oBack is returned.
        for (int y = 5; y < 375; y += 10)
            for (int x = 5; x < 500; x += 10)
                if (menu.view.FindObject(x, y) == menu.oBack)
                    return {x, y};
        ADD_FAILURE() << "no backdrop in view";
        return {-1, -1};
    }
};

TEST_F(MenuPicks, TheFighterLaunchesAndOnlyAfterTheIntro) {
    Module1::UseArrivalMovie = false;
    const Ref<frmMain> menu = OpenMenu();
    const QByteArray iniBefore = Ini();

    // During the intro even the fighter and the letter Q do nothing.
    ASSERT_TRUE(harness.RunUntil([&] { return menu->aniPhase == 2; }, 4e6));
    for (const Ref<Object3D>& early : {menu->oGame, menu->mLetters(2)}) {
        Click(*menu, PointOn(*menu, early));
        EXPECT_FALSE(menu->Closed());
        EXPECT_FALSE(platform::Application::QuitRequested());
    }

    // From here on, picks are live.
    ASSERT_TRUE(RunIntro(*menu));
    // A star brought in front of the backdrop, away from everything else.
    const Ref<Object3D> star = menu->mStars(1);
    star->Position() = {-180, 140, 300};
    star->Visible(true);
    struct Case {
        const char* name;
        Ref<Object3D> object; // null: the backdrop
    };
    const Case idle[] = {
        {"demo ship", menu->demoShips(0)->mObject3D},
        {"star", star},
        {"backdrop", nullptr},
    };
    for (const Case& c : idle) {
        SCOPED_TRACE(c.name);
        // A null object selects the grid search for the backdrop instead of picking.
        const QPoint at = c.object ? PointOn(*menu, c.object) : BackdropPoint(*menu);
        Click(*menu, at);
        // Harness time runs in microseconds, so this gives 50 ms for any deferred handler to act
        // before the checks.
        harness.RunFor(50000);
        EXPECT_FALSE(menu->Closed());
        EXPECT_TRUE(menu->Visible());
        // One open window means only the menu itself.
        EXPECT_EQ(Windows::OpenCount(), 1) << "a pick opened a window";
        EXPECT_EQ(Module1::Mac3DDebug, -1);
        EXPECT_FALSE(app.PlayedBefore);
        EXPECT_FALSE(platform::Application::QuitRequested());
    }

    // The fighter pick closes the menu and leaves frmMacDebug as the sole window with Mac3DDebug
    // set to 0, where the invader sets 1. PlayedBefore is set in memory while the INI stays
    // unchanged.
    Click(*menu, PointOn(*menu, menu->oGame));
    EXPECT_TRUE(menu->Closed());
    EXPECT_TRUE(Windows::IfOpen<frmMacDebug>()) << "the launch window took over";
    EXPECT_EQ(Windows::OpenCount(), 1);
    EXPECT_EQ(Module1::Mac3DDebug, 0);
    EXPECT_TRUE(app.PlayedBefore);
    EXPECT_EQ(modal.ModalWindows(), 0) << "no movie with the box clear";
    EXPECT_EQ(Ini(), iniBefore) << "PlayedBefore is written only after the movie";
    ExpectNoFailures();
}

// Which dialog each scene pick and menu command opens, and whether it waits for it.
TEST_F(MenuPicks, TheCubeTheLettersAAndPAndTheMenuItemsOpenTheirDialogs) {
    const Ref<frmMain> menu = OpenMenu();

    // A pick before the intro ends opens nothing.
    ASSERT_TRUE(harness.RunUntil([&] { return menu->aniPhase == 2; }, 4e6));
    for (const Ref<Object3D>& early : {menu->mLetters(0), menu->mLetters(1)}) {
        Click(*menu, PointOn(*menu, early));
        EXPECT_EQ(Windows::OpenCount(), 1);
    }
    ASSERT_TRUE(RunIntro(*menu));

    // Each modal dialog is closed from inside its own modal loop, so a handler that returns
    // before the dialog has closed shows up as a dialog still open.
    std::vector<std::string> shownModally;
    // Records the dynamic type name of each modal window, then closes it from within its own modal
    // loop.
    modal.OnModalWindow([&](platform::Window& w) {
        shownModally.push_back(typeid(w).name());
        w.Close();
    });

    // When modal is false, the dialog must appear modelessly and stay open over the menu.
    struct Case {
        const char* name;
        std::function<void()> command;
        const std::type_info& dialog;
        bool modal;
    };
    // Picking the letter P opens frmPrefs modelessly, while the Preferences menu item opens the
    // same dialog modally.
    const Case cases[] = {
        {"high-score cube", [&] { Click(*menu, PointOn(*menu, menu->oScore)); },
         typeid(frmHighScores), true},
        {"letter A", [&] { Click(*menu, PointOn(*menu, menu->mLetters(0))); }, typeid(frmAbout),
         true},
        {"letter P", [&] { Click(*menu, PointOn(*menu, menu->mLetters(1))); }, typeid(frmPrefs),
         false},
        {"Show History's Heros", [&] { EXPECT_FALSE(menu->_mnuShowHighs_Action()); },
         typeid(frmHighScores), true},
        {"Preferences", [&] { EXPECT_FALSE(menu->_mnuPrefs_Action()); }, typeid(frmPrefs), true},
        {"How to Play", [&] { EXPECT_FALSE(menu->_HelpHowtoPlay_Action()); }, typeid(frmHelp2),
         true},
        {"About Korvane...", [&] { EXPECT_FALSE(menu->_mnuAbout_Action()); }, typeid(frmAbout),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared per case, so the size check counts only this command's dialogs.
        shownModally.clear();
        c.command();
        if (c.modal) {
            ASSERT_EQ(shownModally.size(), 1u);
            EXPECT_EQ(shownModally[0], c.dialog.name());
            EXPECT_EQ(Windows::OpenCount(), 1) << "the dialog closed before the command returned";
        } else {
            // The modeless prefs window is a second open window. Closing it here returns the count
            // to 1 for the next case.
            EXPECT_TRUE(shownModally.empty());
            ASSERT_TRUE(Windows::IfOpen<frmPrefs>()) << "left open over the menu";
            EXPECT_TRUE(Windows::IfOpen<frmPrefs>()->Visible());
            Windows::IfOpen<frmPrefs>()->Close();
        }
        EXPECT_FALSE(menu->Closed()) << "the menu stays beneath every dialog";
    }
    // Each listed menu item name must be bound by the menu.
    for (const char* item : {"mnuNewGame", "mnuAbout", "mnuPrefs", "HelpHowtoPlay", "mnuShowHighs"})
        EXPECT_TRUE(menu->BindsMenuItem(QString::fromLatin1(item))) << item;
    ExpectNoFailures();
}

// The invader launches with Mac3DDebug set to 1 and no modal movie, even though the movie switch
// is on. PlayedBefore stays false and the INI is unchanged.
TEST_F(MenuPicks, TheInvaderLaunchesItsGameWithoutTheMovie) {
    Module1::UseArrivalMovie = true; // ignored by the invader game
    const Ref<frmMain> menu = OpenMenu();
    ASSERT_TRUE(RunIntro(*menu));
    // Taken after the intro, so only writes caused by the click would differ.
    const QByteArray iniBefore = Ini();

    Click(*menu, PointOn(*menu, menu->oInvaders));
    EXPECT_TRUE(menu->Closed());
    EXPECT_TRUE(Windows::IfOpen<frmMacDebug>());
    EXPECT_EQ(Windows::OpenCount(), 1);
    EXPECT_EQ(Module1::Mac3DDebug, 1);
    EXPECT_EQ(modal.ModalWindows(), 0);
    EXPECT_FALSE(app.PlayedBefore);
    EXPECT_EQ(Ini(), iniBefore);
    ExpectNoFailures();
}

TEST_F(MenuPicks, WithTheBoxTickedTheArrivalMoviePlaysFirstWhileTheMenuWaitsHidden) {
    Module1::UseArrivalMovie = true;
    const Ref<frmMain> menu = OpenMenu();
    ASSERT_TRUE(RunIntro(*menu));

    bool menuHiddenButOpen = false;
    bool moviePlaying = false;
    double closedAfter = 0;
    // Runs while the movie is modal. It notes that the menu is hidden but still open and that the
    // player is playing. It then advances the harness until the movie closes itself, with an 8 s
    // cap. The time taken is expected near 7 s, within 20 ms.
    modal.OnModalWindow([&](platform::Window& shown) {
        auto* movie = dynamic_cast<frmCutScene2*>(&shown);
        ASSERT_TRUE(movie);
        menuHiddenButOpen = !menu->Closed() && !menu->Visible();
        moviePlaying = movie->MoviePlayer1.Playing();
        const double start = harness.Now();
        harness.RunUntil([&] { return movie->Closed(); }, 8e6);
        closedAfter = harness.Now() - start;
    });
    // The New Game command takes the same way as the fighter.
    EXPECT_FALSE(menu->_mnuNewGame_Action());
    // Exactly one modal window, which is the movie.
    EXPECT_EQ(modal.ModalWindows(), 1);
    EXPECT_TRUE(menuHiddenButOpen);
    EXPECT_TRUE(moviePlaying);
    EXPECT_NEAR(closedAfter, 7e6, 20000);
    EXPECT_TRUE(menu->Closed());
    EXPECT_TRUE(Windows::IfOpen<frmMacDebug>());
    EXPECT_EQ(Module1::Mac3DDebug, 0);
    EXPECT_TRUE(app.PlayedBefore);
    // Written once the movie is over: both switches, each line ended by \r.
    EXPECT_EQ(Ini(), QByteArray("[Game]\rUseArrivalMovie=1\rPlayedBefore=1\r"));
    ExpectNoFailures();
}

TEST_F(MenuPicks, HoveringBringsThePickableObjectsAlive) {
    const Ref<frmMain> menu = OpenMenu();
    // Timer3 to Timer6 belong, as the checks below show, to the fighter, cube, invader and
    // letters. Mode 2 marks the hovered object's timer; 0 marks the others.
    const auto timers = [&] {
        return std::vector<int>{menu->Timer3.Mode(), menu->Timer4.Mode(), menu->Timer5.Mode(),
                                menu->Timer6.Mode()};
    };
    const std::vector<int> allOff{0, 0, 0, 0};
    EXPECT_EQ(timers(), allOff);

    // From the first frame the letters answer; A then P straight on keeps the letter timer.
    MoveMouse(*menu, PointOn(*menu, menu->mLetters(0)));
    // Before the intro ends, only the letters respond to hover.
    EXPECT_EQ(timers(), (std::vector<int>{0, 0, 0, 2}));
    EXPECT_EQ(menu->mLetterIndex, 0);
    MoveMouse(*menu, PointOn(*menu, menu->mLetters(1)));
    EXPECT_EQ(menu->mLetterIndex, 1);
    const platform::Quaternion aTurn = menu->mLetters(0)->Orientation();
    const platform::Quaternion pTurn = menu->mLetters(1)->Orientation();
    harness.RunFor(100000);
    // After 100 ms, A keeps its orientation because the letter timer now turns P.
    EXPECT_EQ(menu->mLetters(0)->Orientation().W, aTurn.W) << "A stopped where it was";
    EXPECT_NE(menu->mLetters(1)->Orientation().W, pTurn.W) << "P spins";
    // Nothing under the pointer (the backdrop is still small): everything stops.
    ASSERT_FALSE(menu->view.FindObject(2, 2));
    MoveMouse(*menu, QPoint(2, 2));
    EXPECT_EQ(timers(), allOff);

    ASSERT_TRUE(RunIntro(*menu));
    // The fighter: the flame shows at once and first flickers at least 4 ticks later, raising
    // the fighter with shape 1 and lowering it with shape 0.
    const double restY = menu->oGame->Position().Y;
    MoveMouse(*menu, PointOn(*menu, menu->oGame));
    EXPECT_TRUE(menu->oFlame->Visible());
    // The flame clock starts at the tick of the hover.
    EXPECT_EQ(menu->oFlameCount, platform::Ticks());
    EXPECT_EQ(timers(), (std::vector<int>{2, 0, 0, 0}));
    const int32_t hoverTicks = platform::Ticks();
    // Shape 1 lifts the fighter by 0.75 and shape 0 drops it back. The first flip comes at least 4
    // ticks after the hover.
    harness.RunUntil([&] { return menu->oFlame->Shape() == 1; }, 1e6);
    EXPECT_GE(platform::Ticks() - hoverTicks, 4);
    EXPECT_DOUBLE_EQ(menu->oGame->Position().Y, restY + 0.75);
    const int32_t count = menu->oFlameCount;
    MoveMouse(*menu, PointOn(*menu, menu->oGame));
    // A second move inside the fighter must not restart the clock, or the flicker would keep being
    // delayed.
    EXPECT_EQ(menu->oFlameCount, count) << "moving within the fighter keeps its clock";
    harness.RunUntil([&] { return menu->oFlame->Shape() == 0; }, 1e6);
    EXPECT_DOUBLE_EQ(menu->oGame->Position().Y, restY);

    // The cube: the flame goes out and the cube spins.
    const platform::Quaternion cubeTurn = menu->oScore->Orientation();
    // Moving to the cube hides the flame and hands timer mode 2 from Timer3 to Timer4.
    MoveMouse(*menu, PointOn(*menu, menu->oScore));
    EXPECT_FALSE(menu->oFlame->Visible());
    EXPECT_EQ(timers(), (std::vector<int>{0, 2, 0, 0}));
    harness.RunFor(100000);
    EXPECT_NE(menu->oScore->Orientation().W, cubeTurn.W);

    // The invader flips its frame no sooner than 14 ticks after the hover began.
    MoveMouse(*menu, PointOn(*menu, menu->oInvaders));
    EXPECT_EQ(timers(), (std::vector<int>{0, 0, 2, 0}));
    const int32_t invaderTicks = platform::Ticks();
    harness.RunUntil([&] { return menu->oInvaders->Shape() == 1; }, 1e6);
    // The invader's first frame flip lands in a window of 14 to 16 ticks after the hover began.
    EXPECT_GE(platform::Ticks() - invaderTicks, 14);
    EXPECT_LE(platform::Ticks() - invaderTicks, 16);
    ExpectNoFailures();
}

TEST_F(MenuPicks, AKeyChangesNothing) {
    const Ref<frmMain> menu = OpenMenu();
    ASSERT_TRUE(RunIntro(*menu));
    // Q, Space, Return and Escape are each pressed on the menu's content. After 100 ms the menu
    // must still be open, alone, with no quit requested.
    for (const auto key : {Qt::Key_Q, Qt::Key_Space, Qt::Key_Return, Qt::Key_Escape})
        QTest::keyClick(menu->Content(), key);
    harness.RunFor(100000);
    EXPECT_FALSE(menu->Closed());
    EXPECT_EQ(Windows::OpenCount(), 1);
    EXPECT_FALSE(platform::Application::QuitRequested());
    ExpectNoFailures();
}

} // namespace

/*
 * Drives the invader window through the simulation fixture, using clicks, keys, level picks and
 * timed runs, and checks the window's controls and the shared game state in Module1. The
 * InvaderWindow fixture adds helpers that route a click to the child control under a window point,
 * open the level picker's list and click one item, and count live enemies of the invader type.
 * Closed windows are let go only when BackToLoop runs, so tests that close windows inside a loop
 * call it before the next round. Many tests pause the game and run a short span first, so frames
 * change nothing while the checks run.
 */
#include "tests/support/InvaderSim.h"

#include "core/Module1.h"
#include "effects/fxClass.h"
#include "frontend/frmCutScene.h"
#include "frontend/frmMain.h"
#include "game/InvaderThread.h"
#include "objects/EnemyShipClass.h"
#include "objects/ShipBulletObject.h"
#include "objects/ShipObject.h"
#include "platform/app/Windows.h"
#include "platform/graphics/Picture.h"
#include "windows/frmInvaders.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <limits>

using platform::New;
using platform::Ref;

namespace {

// Key code passed to keys.Press and keys.Release to end a cut scene.
constexpr int EscapeKey = 53;
// Enemy type code counted by Invaders() through EnemiesOfType.
constexpr int32_t Invader = 11;
// Enemy type code given to Place to put a rock on the ship.
constexpr int32_t Rock = 300;

// Fixture over the invader simulation. Its helpers are static apart from Invaders(), so they act
// only on the window passed in.
class InvaderWindow : public sim::InvaderSim {
protected:
    // A click at a window point, delivered to whatever control lies there.
    static void ClickAt(frmInvaders& w, QPoint at, Qt::KeyboardModifiers modifiers) {
        QWidget* content = w.Content();
        // childAt returns null where no child widget lies, and the click then falls to the content
        // widget itself.
        QWidget* target = content->childAt(at) ? content->childAt(at) : content;
        // QTest::mouseClick takes a position local to the widget it clicks, so the window point is
        // mapped from content into target's coordinates.
        QTest::mouseClick(target, Qt::LeftButton, modifiers, target->mapFrom(content, at));
    }

    // Lets the registry let go of closed windows, as the loop would.
    static void BackToLoop() { platform::testing::WindowScope::ReturnToLoop(); }

    // The picker control's widget is taken to be a QComboBox. The static_cast does not check this.
    static QComboBox& Picker(frmInvaders& w) {
        return *static_cast<QComboBox*>(w.PopupMenu1.Widget());
    }

    // What the player does: the picker's menu opens, a click on the item picks it. The menu is
    // opened directly: it ignores a click that comes within a double-click time of the press
    // that opened it, and the test does not wait.
    static void PickLevel(frmInvaders& w, const QString& item) {
        QComboBox& combo = Picker(w);
        combo.showPopup();
        QAbstractItemView* list = combo.view();
        // A fatal assertion here returns only from this helper, not from the calling test, which
        // then carries on.
        ASSERT_TRUE(list->isVisible());
        // With its default arguments, match returns at most one hit: the first row from the top
        // whose text starts with the item. For "Level 1" that is row 0, which comes before "Level
        // 10" to "Level 16", so the count checked below is 0 or 1.
        const QModelIndexList found =
            list->model()->match(list->model()->index(0, 0), Qt::DisplayRole, item);
        ASSERT_EQ(found.size(), 1) << item.toStdString();
        // The click lands at the centre of the item's rectangle, given in viewport coordinates,
        // which is where the list takes mouse input.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list->visualRect(found[0]).center());
    }

    // Counts only enemies of the Invader type, so other enemies placed by a test do not change the
    // 32-per-grid sums.
    int Invaders() const { return static_cast<int>(EnemiesOfType(Invader).size()); }
};

TEST_F(InvaderWindow, OpeningHidesTheSlotCaptionsAndPublishesTheViewClosingClearsIt) {
    frmInvaders& w = Open();
    EXPECT_FALSE(w.StaticText1.Visible());
    EXPECT_FALSE(w.StaticText3.Visible());
    EXPECT_FALSE(w.StaticText5.Visible());
    EXPECT_TRUE(w.StaticText2.Visible());
    EXPECT_FALSE(w.PopupMenu1.Visible());
    EXPECT_EQ(w.PopupMenu1.ListIndex(), 0);
    EXPECT_EQ(w.PopupMenu1.Text(), QStringLiteral("Level 1"));
    // The layout's choice runs no level step: level 1 with its one grid.
    EXPECT_EQ(Module1::myLevel, 1);
    // One grid holds 32 invaders. Other tests expect each level step to add exactly this many.
    EXPECT_EQ(Invaders(), 32);
    EXPECT_TRUE(Module1::GameIsUp);
    // While the window is open, the shared view pointer is the window's own View member.
    EXPECT_EQ(Module1::GlobalView.Get(), &w.View);
    for (int i = 0; i <= 2; ++i)
        EXPECT_EQ(Module1::myBonusPicks(i), 0);

    // Cleared first so that the true value read after Close shows that closing sets the pause.
    Module1::isPaused = false;
    w.Close();
    EXPECT_TRUE(Module1::isPaused);
    EXPECT_TRUE(Module1::GameOver);
    EXPECT_FALSE(Module1::GameIsUp);
    EXPECT_FALSE(Module1::GlobalView) << "the invader window takes its view along";
}

TEST_F(InvaderWindow, EveryKeyIsTakenAndTheDigitsSpendTheirSlots) {
    frmInvaders& w = Open();
    // Every key, including ones with no action such as "a" and "p", reports that it was handled.
    for (const char* key : {"a", " ", "\r", "\x1b", "p", "4", "1", "2", "3"})
        EXPECT_TRUE(w.Event_KeyDown(QString::fromLatin1(key))) << "key " << key;

    // Only the slot of the digit pressed is spent: a shield waits in slot 2.
    const struct {
        const char* key;
        bool spent;
    } cases[] = {{"1", false}, {"3", false}, {"x", false}, {"2", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // Reset in every case so that each key starts from a full index 1 and an unshielded ship.
        Module1::myBonusPicks(1) = 3;
        Ship().isShielded = false;
        Ship().ShieldCounter = 0;
        EXPECT_TRUE(w.Event_KeyDown(QString::fromLatin1(c.key)));
        EXPECT_EQ(Module1::myBonusPicks(1), c.spent ? 0 : 3);
        EXPECT_EQ(Ship().isShielded, c.spent);
    }
}

TEST_F(InvaderWindow, ControlClicksInTheTwoAreasShowThePickerAndAddLives) {
    frmInvaders& w = Open();
    // Pausing and running 10 ms of simulated time first lets the frames in flight settle before
    // any click.
    Module1::isPaused = true;
    RunFor(1e4);
    // Cases run in order and the picker state carries over, so each toggle is judged against the
    // state before it. The boundaries are exclusive: the top area needs X > 500 and Y < 35, and
    // the bottom area needs X > 500 and Y > 400. For example, (600, 20) toggles the picker, while
    // (600, 35) and (500, 20) do nothing.
    const struct {
        const char* what;
        QPoint at;
        bool control;
        bool togglesPicker;
        int livesAdded;
    } cases[] = {
        {"HUD's right end", {600, 20}, true, true, 0},
        {"and again", {600, 20}, true, true, 0},
        {"lower right of the field", {600, 450}, true, false, 3},
        {"no Control key", {600, 20}, false, false, 0},
        {"no Control key, lower right", {600, 450}, false, false, 0},
        {"X exactly 500 at the top", {500, 20}, true, false, 0},
        {"Y exactly 35", {600, 35}, true, false, 0},
        {"Y exactly 400", {600, 400}, true, false, 0},
        {"X exactly 500 at the bottom", {500, 450}, true, false, 0},
        {"left of the areas", {100, 450}, true, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const bool shown = w.PopupMenu1.Visible();
        const int32_t lives = Module1::mylives;
        // The Control state is set both in the simulated keyboard and in the event's modifiers. It
        // is released straight after so that it does not leak into the next case.
        keys.HoldControl(c.control);
        ClickAt(w, c.at, c.control ? Qt::ControlModifier : Qt::NoModifier);
        keys.HoldControl(false);
        EXPECT_EQ(w.PopupMenu1.Visible(), c.togglesPicker ? !shown : shown);
        EXPECT_EQ(Module1::mylives, lives + c.livesAdded);
    }
    // From 3 lives to 6: three spare ships and the plus sign.
    EXPECT_EQ(Module1::mylives, 6);
    ASSERT_TRUE(w.myLivesPict);
    // Masking with 0xFFFFFF drops the alpha, so only the colour of that pixel of the lives picture
    // is compared.
    EXPECT_EQ(w.myLivesPict->Image().pixel(154, 45) & 0xFFFFFF, 0xFF0000u);
}

TEST_F(InvaderWindow, PickingALevelSetsItUpAtOnceAndHidesThePicker) {
    frmInvaders& w = Open();
    ASSERT_TRUE(RunFrames(2));
    Module1::isPaused = true; // paused by the player before the pick
    InvaderThread& engine = *w.myGameEngine;
    // The engine's list already holds the enemies from the frames run so far. The level pick
    // should add one grid on top of them.
    const int before = engine.mEnemyShips.Count();
    w.PopupMenu1.SetVisible(true);
    PickLevel(w, QStringLiteral("Level 5"));

    QStringList expected;
    // The picker offers exactly "Level 1" to "Level 16", in order.
    for (int n = 1; n <= 16; ++n)
        expected << QStringLiteral("Level %1").arg(n);
    QStringList offered;
    for (int i = 0; i < w.PopupMenu1.ListCount(); ++i)
        offered << w.PopupMenu1.List(i);
    EXPECT_EQ(offered, expected);
    EXPECT_EQ(Module1::myLevel, 5);
    EXPECT_EQ(Module1::myreleaseRate, 180);
    EXPECT_EQ(w.StaticText2.Text(), QStringLiteral("5"));
    // Picking adds a fresh grid of 32 to the engine's list and does not remove the enemies already
    // there.
    EXPECT_EQ(engine.mEnemyShips.Count(), before + 32);
    EXPECT_FALSE(w.PopupMenu1.Visible());
    EXPECT_EQ(w.PopupMenu1.ListIndex(), 4);
    // A pick unpauses the game, even though the player paused it before picking.
    EXPECT_FALSE(Module1::isPaused);

    // Shown again, the picker takes a click through the heads-up display and opens its menu.
    w.PopupMenu1.SetVisible(true);
    // A plain click on the combo opens its list. hidePopup then closes the list again.
    QTest::mouseClick(&Picker(w), Qt::LeftButton);
    EXPECT_TRUE(Picker(w).view()->isVisible());
    Picker(w).hidePopup();
}

// Each step depends on the one before it: the picker opens on the last index picked, and picking
// that same item again leaves the level, the enemies and the picker's visibility unchanged.
TEST_F(InvaderWindow, ThePickerKeepsItsChoiceAndOnlyANewChoiceChangesTheLevel) {
    frmInvaders& w = Open();
    Module1::isPaused = true;
    RunFor(1e4);
    const struct {
        const char* what;
        const char* pick; // null: a control-click at the HUD's right end
        int32_t level;
        int index;
        bool shown;
        int gridsAdded;
    } steps[] = {
        {"shown on the laid-out item", nullptr, 1, 0, true, 0},
        {"Level 3 picked", "Level 3", 3, 2, false, 1},
        {"shown again on the last pick", nullptr, 3, 2, true, 0},
        {"the item shown picked again: no change", "Level 3", 3, 2, true, 0},
        {"Level 1 picked", "Level 1", 1, 0, false, 1},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        // Counted before every step so that each step's grids are measured on their own.
        const int invaders = Invaders();
        if (step.pick) {
            PickLevel(w, QString::fromLatin1(step.pick));
        } else {
            keys.HoldControl(true);
            ClickAt(w, {600, 20}, Qt::ControlModifier);
            keys.HoldControl(false);
        }
        EXPECT_EQ(Module1::myLevel, step.level);
        EXPECT_EQ(w.StaticText2.Text(), QString::number(step.level));
        EXPECT_EQ(w.PopupMenu1.ListIndex(), step.index);
        EXPECT_EQ(w.PopupMenu1.Visible(), step.shown);
        EXPECT_EQ(Invaders(), invaders + 32 * step.gridsAdded);
        // Paused again because a pick unpauses the game, as the earlier test shows.
        Module1::isPaused = true;
    }
}

TEST_F(InvaderWindow, AShipLeftParkedByLivesAddedAfterTheRespawnComesBackWhenItsExplosionEnds) {
    frmInvaders& w = Open();
    ASSERT_TRUE(RunFrames(1));
    Quiet();
    Ref<InvaderThread> engine = w.myGameEngine;
    // Counts explosions of type 100, the type the ship-loss tests check at the ship's position.
    const auto shipExplosions = [] {
        int count = 0;
        for (const Ref<fxClass>& fx : Module1::mFXArray)
            count += fx->myType == 100 ? 1 : 0;
        return count;
    };

    // The last ship rams a rock and is parked out of play.
    Module1::mylives = 1;
    Ship().DeathCounter = 0;
    Ship().isShielded = false;
    Ship().ShieldCounter = 0;
    const platform::Vector3D at = Ship().mObject3D->Position();
    Place(Rock, at.X, at.Y);
    // X 500 is where a lost ship is parked out of play. The wait is capped at 1 s of simulated
    // time.
    ASSERT_TRUE(RunUntil([&] { return Ship().mObject3D->Position().X == 500; }, 1e6));
    ASSERT_EQ(Module1::mylives, 0);

    // A pause holds the explosion but not the respawn, which finds no life left; then three more
    // are added and the game resumes.
    w._mnuPause_Action();
    // 4.1 s covers the four-second respawn delay, which the pause does not hold back.
    RunFor(4100e3);
    ASSERT_EQ(w.Timer2.Mode(), 0) << "the respawn has run";
    ASSERT_EQ(Ship().mObject3D->Position().X, 500);
    ASSERT_EQ(shipExplosions(), 1);
    keys.HoldControl(true);
    // A Control-click in the lower-right area adds three lives, taking 0 to 3.
    ClickAt(w, {600, 450}, Qt::ControlModifier);
    keys.HoldControl(false);
    ASSERT_EQ(Module1::mylives, 3);
    // Kept so that the lives picture can later be shown to have been redrawn.
    const Ref<platform::Picture> livesShown = w.myLivesPict;
    w._mnuPause_Action();

    // Waits up to 30 s of simulated time for the held explosion to play out after resuming.
    ASSERT_TRUE(RunUntil([&] { return shipExplosions() == 0; }, 30e6));
    // The end step runs on after the explosion has left the list: it yields per cloud.
    const std::int64_t frames = engine->FrameCount();
    ASSERT_TRUE(RunFrames(5)) << "the game goes on";
    EXPECT_GT(engine->FrameCount(), frames);
    // (0, -160) is the respawn position, so the parked ship came back.
    EXPECT_EQ(Ship().mObject3D->Position().X, 0);
    EXPECT_EQ(Ship().mObject3D->Position().Y, -160);
    EXPECT_FALSE(Module1::GameOver);
    EXPECT_FALSE(Module1::isPaused);
    EXPECT_FALSE(platform::Windows::IfOpen<frmCutScene>()) << "no game-over scene";
    EXPECT_EQ(Module1::mylives, 3);
    EXPECT_NE(w.myLivesPict, livesShown) << "the spare ships are drawn again";
}

TEST_F(InvaderWindow, ClosingAtAnyYieldOfAFrameEndsTheThreadAndOpensNothing) {
    // Yields into a busy frame: bullets, flashes, enemies, a kill with its explosion.
    for (const int offset : {1, 2, 3, 5, 8, 13, 21, 34, 55, 89, 144}) {
        SCOPED_TRACE(offset);
        const Ref<frmInvaders> window = platform::Windows::Get<frmInvaders>();
        frmInvaders& w = *window;
        ASSERT_TRUE(RunFrames(2));
        Ref<InvaderThread> engine = w.myGameEngine;
        // X 75 puts the ship where its new bullets start within the field.
        Ship().mObject3D->Position().X = 75;
        for (int n = 0; n < 3; ++n)
            Ship().CreateNewBullet(1);
        // A bullet onto the first invader of the grid, and one already spent.
        const EnemyShipClass& target = *engine->mEnemyShips(0);
        // Moving the first bullet onto the first invader makes the frame handle a kill and its
        // explosion.
        Module1::mBullets(0)->mObject3D->Position() = target.mObject3D->Position();
        Module1::mBullets(1)->isalive = false;
        const int open = platform::Windows::OpenCount();
        // Schedules the close for a yield that lies offset yields after the current count.
        harness->AtYield(harness->Yields() + offset, [&w] { w.Close(); });
        ASSERT_TRUE(RunUntil(
            [&] { return engine->State() == platform::Thread::ThreadState::Finished; }, 5e6));
        EXPECT_TRUE(w.Closed());
        EXPECT_FALSE(platform::Windows::IfOpen<frmInvaders>()) << "no new invader window";
        EXPECT_FALSE(platform::Windows::IfOpen<frmCutScene>());
        // Exactly one window fewer: the invader window closed and nothing opened in its place.
        EXPECT_EQ(platform::Windows::OpenCount(), open - 1);
        EXPECT_TRUE(engine->mEnemyShips.Empty()) << "the game's enemies are let go";
        EXPECT_FALSE(Module1::GlobalView);
        // Runs 0.1 s and then lets the registry release the closed window before the next round.
        RunFor(1e5);
        BackToLoop();
    }
}

TEST_F(InvaderWindow, TheGameOverSceneIsAskedForOnlyWithLivesLeftOrForTheEnd) {
    frmInvaders& w = Open();
    Module1::isPaused = true;
    RunFor(1e4);
    const struct {
        int32_t lives;
        int32_t scene;
        bool plays;
    } cases[] = {{0, 2, false}, {-1, 17, false}, {0, 100, true}, {2, 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        Module1::mylives = c.lives;
        w.showcutscene(c.scene);
        const Ref<frmCutScene> scene = platform::Windows::IfOpen<frmCutScene>();
        EXPECT_EQ(static_cast<bool>(scene), c.plays);
        if (scene) {
            EXPECT_EQ(scene->myType, c.scene);
            EXPECT_FALSE(w.Closed()) << "the request does not wait for the scene";
            Module1::isInvaderGame = false; // its close hands nothing back here
            scene->Close();
            BackToLoop();
        }
    }
}

TEST_F(InvaderWindow, TheLastShipsExplosionReachesOnlyTheOpenInvaderWindow) {
    frmInvaders& w = Open();
    Module1::isPaused = true;
    RunFor(1e4);
    Module1::mylives = 0;
    Module1::isInvaderGame = true;
    auto explosion = New<fxClass>();
    explosion->myType = 100;
    // Calling Destructor directly on an explosion of type 100, with zero lives and isInvaderGame
    // set, ends the game and opens scene 100.
    explosion->Destructor();
    EXPECT_TRUE(Module1::GameOver);
    ASSERT_TRUE(platform::Windows::IfOpen<frmCutScene>());
    EXPECT_EQ(platform::Windows::IfOpen<frmCutScene>()->myType, 100);
    Module1::isInvaderGame = false;
    platform::Windows::IfOpen<frmCutScene>()->Close();
    w.Close();
    BackToLoop();

    // With the window gone the request reaches nobody and opens nothing.
    const int open = platform::Windows::OpenCount();
    // The flags are set as if a game were on, so only the closed window can explain why nothing
    // opens.
    Module1::GameIsUp = true;
    Module1::isInvaderGame = true;
    auto late = New<fxClass>();
    late->myType = 100;
    late->Destructor();
    EXPECT_EQ(platform::Windows::OpenCount(), open);
    EXPECT_FALSE(platform::Windows::IfOpen<frmInvaders>());
    // Reset so that the flag does not carry into later tests.
    Module1::GameIsUp = false;
}

TEST_F(InvaderWindow, GameOverKeepsOnlyAStrictlyHigherBestScore) {
    const struct {
        const char* what;
        int32_t best;
        bool saved;
    } cases[] = {{"equal", 801, false}, {"higher best", 900, false}, {"beaten", 500, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Ref<frmInvaders> window = platform::Windows::Get<frmInvaders>();
        frmInvaders& w = *window;
        ASSERT_TRUE(RunFrames(1));
        Quiet();
        Ref<InvaderThread> engine = w.myGameEngine;
        Module1::InvaderHighScore = c.best;
        // Recorded because an unbeaten best must leave the file exactly as it was before this
        // round.
        const bool listBefore = HighScoreFileWritten();

        // The last ship rams a rock: one point on top of 800, then its explosion plays out.
        w.StaticText4.SetText(QStringLiteral("800"));
        Module1::mylives = 1;
        Ship().DeathCounter = 0;
        Ship().isShielded = false;
        Ship().ShieldCounter = 0;
        const platform::Vector3D at = Ship().mObject3D->Position();
        Place(Rock, at.X, at.Y);
        const std::int64_t frames = engine->FrameCount();
        const std::size_t renders = Renders().size();
        ASSERT_TRUE(RunUntil(
            [&] { return engine->State() == platform::Thread::ThreadState::Finished; }, 30e6));
        EXPECT_TRUE(Module1::GameOver);
        EXPECT_EQ(Module1::mylives, 0);
        EXPECT_EQ(w.StaticText4.Text(), QStringLiteral("801"));
        // The frame that dropped the explosion ended after the explosions step, unrendered.
        EXPECT_EQ(static_cast<std::int64_t>(Renders().size() - renders),
                  engine->FrameCount() - frames - 1);
        RunFor(1e5);
        const Ref<frmCutScene> scene = platform::Windows::IfOpen<frmCutScene>();
        ASSERT_TRUE(scene) << "the game-over scene plays";
        EXPECT_EQ(scene->myType, 100);
        EXPECT_FALSE(w.Closed()) << "the window waits for the scene";

        // The player leaves the movie early.
        keys.Press(EscapeKey);
        ASSERT_TRUE(RunUntil([&] { return w.Closed(); }, 2e6));
        keys.Release(EscapeKey);
        EXPECT_TRUE(scene->Closed());
        const Ref<frmMain> menu = platform::Windows::IfOpen<frmMain>();
        EXPECT_TRUE(menu) << "the main menu is what is left";
        // The best score is replaced only when 801 is strictly higher than it.
        EXPECT_EQ(Module1::InvaderHighScore, c.saved ? 801 : c.best);
        if (c.saved) {
            EXPECT_TRUE(IniText().contains(QStringLiteral("Invader=801")))
                << IniText().toStdString();
            EXPECT_TRUE(HighScoreFileWritten());
        } else {
            // The main menu keeps its own settings there; the best score is not among them.
            EXPECT_FALSE(IniText().contains(QStringLiteral("Invader="))) << IniText().toStdString();
            EXPECT_EQ(HighScoreFileWritten(), listBefore);
        }
        if (menu)
            menu->Close();
        BackToLoop();
    }
}

} // namespace

/*
 * Tests the main game window through the headless harness. It covers what opening resets and
 * builds, the HUD layout, the star field and music, the spare-ships and bonus canvases, the header
 * band, pause, both respawn paths, the control-click cheats and each way the window closes.
 * Window1Test adds a close helper that hands the window registry back to the loop, so one test can
 * open several games in turn. Tests that check random values start the Random draw log and look up
 * the draw by its range, and the fixture stops the log when it ends. Expected pictures are rebuilt
 * pixel by pixel, so canvases can be compared as whole images.
 */
#include "windows/Window1.h"
#include "assets/Assets.h"
#include "core/App.h"
#include "core/Module1.h"
#include "effects/fxClass.h"
#include "frontend/frmMain.h"
#include "game/GameThread.h"
#include "objects/EnemyShipClass.h"
#include "objects/GameInterfaces.h"
#include "objects/MotherShipClass.h"
#include "objects/ShipBulletObject.h"
#include "objects/ShipObject.h"
#include "objects/TopBarClass.h"
#include "objects/cShipEmmissions.h"
#include "platform/app/Application.h"
#include "platform/app/Desktop.h"
#include "platform/app/Windows.h"
#include "platform/files/FolderItem.h"
#include "platform/gl/View.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Picture.h"
#include "platform/input/Clock.h"
#include "platform/input/Random.h"
#include "platform/scene/Group3D.h"
#include "platform/testing/ModalHooks.h"
#include "platform/testing/RecordingSound.h"
#include "platform/testing/TestApplication.h"
#include "tests/support/SimHarness.h"
#include "tests/support/TempUserFolders.h"

#include <QDir>
#include <QRect>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

using platform::New;
using platform::Ref;

namespace {

// The spare-ships picture as it should be: the icon at each x, and the red plus when asked.
QImage ExpectedSpareShips(const std::vector<int>& xs, bool plus) {
    // Builds a 160 by 50 picture like the lives canvas. Each icon is drawn at its x on the top
    // edge, and the plus is a five-pixel red cross centred at (154, 45): x 152–156 on row 45 and y
    // 43–47 on column 154.
    auto picture = New<platform::Picture>(160, 50);
    Ref<platform::Graphics> g = picture->Graphics();
    for (int x : xs)
        g->DrawPicture(ExtraShips(), x, 0);
    if (plus) {
        for (int x = 152; x <= 156; ++x)
            picture->SetPixel(x, 45, qRgb(255, 0, 0));
        for (int y = 43; y <= 47; ++y)
            picture->SetPixel(154, y, qRgb(255, 0, 0));
    }
    return picture->Image();
}

// Counts the pixels in the rectangle that are not pure white, ignoring alpha through the 0xFFFFFF
// mask. The rectangle must lie inside the image.
int CountNotWhite(const QImage& image, int x0, int y0, int width, int height) {
    int count = 0;
    for (int y = y0; y < y0 + height; ++y)
        for (int x = x0; x < x0 + width; ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                ++count;
    return count;
}

// Returns the first logged in-range draw with exactly these bounds, or null if there is none. The
// pointer points into the log, so it holds only while the log is unchanged.
const platform::Random::Draw* FindDraw(int lo, int hi) {
    for (const auto& draw : platform::Random::DrawLog())
        if (draw.kind == platform::Random::DrawKind::InRange && draw.lo == lo && draw.hi == hi)
            return &draw;
    return nullptr;
}

class Window1Test : public sim::SimGame {
protected:
    // Stops any draw log a test started, so none is left running when the fixture goes.
    ~Window1Test() override { platform::Random::StopDrawLog(); }

    // Closes the open game and lets the registry let go of it, as the loop would.
    void CloseGame() {
        if (Ref<Window1> open = Window())
            open->Close();
        // Returning to the loop lets the registry drop the closed window, so the next pass of a
        // test's loop can Open a fresh one.
        platform::testing::WindowScope::ReturnToLoop();
    }
};

TEST_F(Window1Test, OpeningStartsANewGameFromWhateverTheLastOneLeft) {
    // What a game left through the main menu during its last explosion leaves behind.
    Module1::mFXArray.Append(New<fxClass>());
    Module1::mBullets.Append(New<ShipBulletObject>());
    for (int i = 0; i < 3; ++i)
        Module1::myBonusPicks(i) = 4 + i;
    Module1::GameOver = Module1::isPaused = true;
    Module1::myLevel = 16;
    Module1::mylives = 0;
    Module1::gamecompletedcount = 2;
    Module1::specialbulletcount = 9;
    Module1::miniBossCount = 1;
    Module1::myAmbientLight = 70;
    // The clock runs ahead before the open, so the deadlines checked below must be built on the
    // current tick.
    RunFor(20e6);
    // The log starts just before Open, so FindDraw sees only the draws the opening made.
    platform::Random::StartDrawLog();

    Window1& w = Open();
    const int32_t now = platform::Ticks();

    // Leftover effects, bullets and bonus picks are removed, and level, lives, counters and flags
    // return to a new game's values, whatever the last game left.
    EXPECT_TRUE(Module1::mFXArray.Empty());
    EXPECT_TRUE(Module1::mBullets.Empty());
    EXPECT_TRUE(Module1::mBulletExplode.Empty());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Module1::myBonusPicks(i), 0);
    EXPECT_EQ(Module1::myLevel, 1);
    EXPECT_EQ(Module1::mylives, 3);
    EXPECT_EQ(Module1::NextBonusTime, now + 1200);
    EXPECT_EQ(Module1::mEnemiesSent, 0);
    EXPECT_FALSE(Module1::GameOver);
    EXPECT_FALSE(Module1::isPaused);
    EXPECT_TRUE(Module1::GameIsUp);
    EXPECT_EQ(Module1::miniBossCount, 3);
    EXPECT_EQ(Module1::specialbulletcount, 0);
    EXPECT_EQ(Module1::gamecompletedcount, 0);
    // The asteroid is due at the open's tick plus the draw from 2000 to 3000; a draw of 2500 at
    // tick 1000 gives 3500.
    const platform::Random::Draw* asteroid = FindDraw(2000, 3000);
    ASSERT_NE(asteroid, nullptr);
    EXPECT_EQ(Module1::randomastroidcounter, now + static_cast<int32_t>(asteroid->result));
    EXPECT_EQ(Module1::myReleaseMaxCount, 20);
    // Quota 20 and interval 85 are level 1's values for cycle 0.
    EXPECT_EQ(Module1::myreleaseRate, 85);
    EXPECT_EQ(w.StaticText2.Text(), QStringLiteral("1"));
    EXPECT_EQ(w.StaticText4.Text(), QStringLiteral("0"));

    // The window and its links.
    EXPECT_EQ(w.Width(), 700);
    EXPECT_EQ(w.Height(), 600);
    // The window is centred on the first screen; a 1920-wide screen gives (1920 − 700) / 2 = 610.
    EXPECT_EQ(w.Left(), (platform::Screen(0).Width - 700) / 2);
    EXPECT_EQ(Module1::GlobalView.Get(), &w.View);
    // The view takes the ambient light that was set before the open, 70 here.
    EXPECT_DOUBLE_EQ(w.View.AmbientLight(), 70);
    EXPECT_EQ(Game::OpenMainGameWindow(), &w);
    ASSERT_TRUE(w.myGameEngine);
    EXPECT_EQ(w.GameEngine(), w.myGameEngine.Get());
    EXPECT_EQ(w.myGameEngine->Priority, 10);
    EXPECT_NE(w.myGameEngine->State(), platform::Thread::ThreadState::NotStarted);
    EXPECT_DOUBLE_EQ(w.View.Camera()->Position().Z, 50);

    // The scene: the ship low in the field, everything else at its depth.
    const platform::Object3D& ship = *Module1::mShip->mObject3D;
    // The ship sits low in the field, and its Z becomes the field depth that the bar, the
    // mothership and the puffs must share.
    EXPECT_NEAR(ship.Position().X, 0.2387, 1e-3);
    EXPECT_NEAR(ship.Position().Y, -155.0, 1e-3);
    EXPECT_NEAR(ship.Position().Z, -149.8764, 1e-3);
    EXPECT_DOUBLE_EQ(ship.Scale(), 0.04);
    EXPECT_TRUE(ship.RenderBackFaces());
    EXPECT_EQ(ship.ShapeCount(), 3);
    const double fieldZ = ship.Position().Z;

    const platform::Object3D& bar = *Module1::mTopBar->mObject3D;
    EXPECT_EQ(bar.ShapeCount(), 2);
    EXPECT_DOUBLE_EQ(bar.Position().Y, 120);
    EXPECT_DOUBLE_EQ(bar.Position().Z, fieldZ);
    EXPECT_TRUE(bar.Visible());

    const platform::Object3D& mother = *Module1::mMotherShip->mObject3D;
    // The mothership's X is whatever the opening drew from −200 to 200.
    const platform::Random::Draw* motherX = FindDraw(-200, 200);
    ASSERT_NE(motherX, nullptr);
    EXPECT_DOUBLE_EQ(mother.Position().X, motherX->result);
    EXPECT_DOUBLE_EQ(mother.Position().Y, 160);
    EXPECT_DOUBLE_EQ(mother.Position().Z, fieldZ);
    EXPECT_DOUBLE_EQ(mother.Scale(), 0.06);
    EXPECT_EQ(mother.ShapeCount(), 2);
    EXPECT_TRUE(mother.Bounds().ContainsPoint(mother.Position()));
    EXPECT_EQ(Module1::mMotherShip->HitCount, 100);

    // Ten emission puffs start at the ship's X and the field depth, all inside the view.
    ASSERT_EQ(w.myShipEmmissions.Count(), 10);
    for (const Ref<cShipEmmissions>& puff : w.myShipEmmissions) {
        EXPECT_DOUBLE_EQ(puff->Position().X, ship.Position().X);
        EXPECT_DOUBLE_EQ(puff->Position().Z, fieldZ);
        EXPECT_TRUE(InView(w.View, puff));
    }
    for (const auto& object :
         {Module1::mShip->mObject3D, Module1::mTopBar->mObject3D, Module1::mMotherShip->mObject3D})
        EXPECT_TRUE(InView(w.View, object));
}

TEST_F(Window1Test, TheHudSitsOnTheFirstPageAndTheViewBelowIt) {
    Window1& w = Open();
    // Each row gives a control's place as left, top, width and height, then its text and font;
    // every one sits on the panel's first page.
    const struct {
        const char* name;
        platform::Control* control;
        QRect place;
        const char* text; // null for a canvas
        int fontPixels;
        bool bold;
    } cases[] = {
        {"StaticText2", &w.StaticText2, {12, 28, 160, 45}, "1", 36, false},
        {"StaticText4", &w.StaticText4, {180, 28, 160, 40}, "0", 36, false},
        {"Canvas1", &w.Canvas1, {522, 16, 160, 50}, nullptr, 0, false},
        {"StaticText1", &w.StaticText1, {348, 5, 50, 20}, "1", 12, true},
        {"StaticText3", &w.StaticText3, {400, 5, 50, 20}, "2", 12, true},
        {"StaticText5", &w.StaticText5, {452, 5, 50, 20}, "3", 12, true},
        {"StaticText6", &w.StaticText6, {180, 12, 160, 20}, "Score", 12, false},
        {"StaticText7", &w.StaticText7, {12, 12, 160, 20}, "Level", 12, false},
        {"Canvas2(0)", &w.Canvas2(0), {348, 25, 50, 50}, nullptr, 0, false},
        {"Canvas2(1)", &w.Canvas2(1), {400, 25, 50, 50}, nullptr, 0, false},
        {"Canvas2(2)", &w.Canvas2(2), {452, 25, 50, 50}, nullptr, 0, false},
    };
    // Canvases, which have no text, are checked only for place, page and visibility; labels are
    // also checked for text, white colour, pixel size and weight.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const platform::Control& control = *c.control;
        EXPECT_EQ(QRect(control.Left(), control.Top(), control.Width(), control.Height()), c.place);
        EXPECT_EQ(w.PagePanel1.PageOf(control), 0);
        EXPECT_TRUE(control.Visible());
        if (!c.text)
            continue;
        const auto& label = static_cast<const platform::StaticText&>(control);
        EXPECT_EQ(label.Text(), QString::fromLatin1(c.text));
        EXPECT_EQ(label.TextColor(), QColor(Qt::white));
        EXPECT_EQ(label.Widget()->font().pixelSize(), c.fontPixels);
        EXPECT_EQ(label.Widget()->font().bold(), c.bold);
    }
    EXPECT_EQ(w.PagePanel1.PageCount(), 2);
    EXPECT_EQ(w.PagePanel1.Value(), 0);
    EXPECT_EQ(w.PagePanel1.ControlCount(1), 0);
    // The view is on no page (−1) and starts at y 80, so 80 + 520 reaches the window's 600 height.
    EXPECT_EQ(w.PagePanel1.PageOf(w.View), -1);
    EXPECT_EQ(QRect(w.View.Left(), w.View.Top(), w.View.Width(), w.View.Height()),
              QRect(44, 80, 613, 520));
    EXPECT_DOUBLE_EQ(w.View.Hither(), 5);
    EXPECT_DOUBLE_EQ(w.View.Yon(), 400);
    EXPECT_DOUBLE_EQ(w.View.FieldOfView(), 90);
    EXPECT_DOUBLE_EQ(w.View.FloodLight(), 100);
    EXPECT_EQ(w.View.SkyColor(), QColor(Qt::black));
    // Timer2, which the respawn test runs, has a period of 4000 and Timer1 a period of 1; both
    // start off.
    EXPECT_EQ(w.Timer2.Period(), 4000);
    EXPECT_EQ(w.Timer2.Mode(), 0);
    EXPECT_EQ(w.Timer1.Period(), 1);
    EXPECT_EQ(w.Timer1.Mode(), 0);
    EXPECT_EQ(w.Title(), QStringLiteral("Korvane"));
}

TEST_F(Window1Test, WithoutTheBonusStripTheOpenFailsBeforeAnyGameStarts) {
    // An empty bundle with only a Resources folder. The lookup below puts the executable at bin/k
    // inside it, so the asset search finds no bonus strip.
    QTemporaryDir bundle;
    ASSERT_TRUE(QDir(bundle.path()).mkpath(QStringLiteral("Resources")));
    Assets::ResetCaches();
    const Assets::ExecutableLookup real = Assets::SetExecutableLookup(
        [&bundle] { return New<platform::FolderItem>(bundle.path() + QStringLiteral("/bin/k")); });
    Module1::GameIsUp = false;
    Module1::myLevel = 7;

    Window1& w = Open();

    // The open records one nil-object failure and stops after publishing the view, before the
    // thread, the level reset and the open-game link.
    ASSERT_EQ(scope.App().failures.size(), 1u);
    EXPECT_EQ(scope.App().failures[0].kind, platform::FailureKind::NilObject);
    // The failure is cleared once checked, leaving the application's list empty.
    scope.App().failures.clear();
    EXPECT_EQ(Module1::GlobalView.Get(), &w.View) << "the view was published first";
    EXPECT_FALSE(Module1::GameIsUp);
    EXPECT_FALSE(w.myGameEngine);
    EXPECT_EQ(Module1::myLevel, 7);
    EXPECT_EQ(Game::OpenMainGameWindow(), nullptr);
    // The real lookup and fresh caches go back, so later tests load the real assets.
    Assets::SetExecutableLookup(real);
    Assets::ResetCaches();
}

TEST_F(Window1Test, TheStarFieldIsTheTemplateAndOneCloneForEachStarOfTheSetting) {
    // There is one star more than the setting, the template plus one clone per star, so a setting
    // of 0 still gives 1.
    const struct {
        int32_t setting;
        int stars;
    } cases[] = {{25, 26}, {10, 11}, {0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "star count " << c.setting);
        Module1::StarCount = c.setting;
        Window1& w = Open();
        ASSERT_EQ(w.mStars.Count(), c.stars);
        const double fieldZ = Module1::mShip->mObject3D->Position().Z;
        for (int i = 0; i < w.mStars.Count(); ++i) {
            const Ref<platform::Object3D>& star = w.mStars(i);
            EXPECT_TRUE(InView(w.View, star));
            EXPECT_EQ(star->ShapeCount(), 4);
            EXPECT_DOUBLE_EQ(star->Scale(), 0.1);
            // Stars lie 100 to 150 behind the field depth and within ±400 in X.
            EXPECT_GE(star->Position().Z, fieldZ - 150);
            EXPECT_LE(star->Position().Z, fieldZ - 100);
            EXPECT_GE(star->Position().X, -400);
            EXPECT_LE(star->Position().X, 400);
        }
        // Closing before the next case lets Open build a new window with the new star count.
        CloseGame();
    }
}

TEST_F(Window1Test, TheGameSongLoopsOnlyWhenMusicIsOnAndTheSongIsLoaded) {
    // The song loops once only when music is on and a song is loaded; if either is missing there
    // is no loop.
    const struct {
        bool musicOn;
        bool loaded;
        int loops;
    } cases[] = {{true, true, 1}, {false, true, 0}, {true, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "music " << c.musicOn << ", loaded " << c.loaded);
        // Records the sounds played while this case runs.
        platform::testing::RecordingSound sounds;
        Module1::UseBackgroundMusic = c.musicOn;
        Module1::mMusic = c.loaded ? platform::testing::RecordingSound::StandIn(
                                         QStringLiteral("Song1.mp3"), platform::SoundKind::Music)
                                   : nullptr;
        Open();
        EXPECT_EQ(sounds.Count(QStringLiteral("Song1.mp3"), platform::SoundAction::PlayLooping),
                  c.loops);
        CloseGame();
    }
    // The song is cleared, so later tests open without it.
    Module1::mMusic = nullptr;
}

TEST_F(Window1Test, TheSpareShipsShowTheLivesBesideTheShipInPlay) {
    Window1& w = Open();
    // The picture shows lives − 1 icons, at most three, 50 apart and centred. Two lives give one
    // icon at 55, three give 30 and 80, and four or more give 5, 55 and 105; five or more add the
    // red plus. One life or fewer shows nothing.
    const struct {
        int32_t lives;
        std::vector<int> xs;
        bool plus;
    } cases[] = {
        {-1, {}, false},         {0, {}, false},          {1, {}, false},
        {2, {55}, false},        {3, {30, 80}, false},    {4, {5, 55, 105}, false},
        {5, {5, 55, 105}, true}, {6, {5, 55, 105}, true}, {1000, {5, 55, 105}, true},
    };
    ASSERT_TRUE(ExtraShips());
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.lives << " lives");
        Module1::mylives = c.lives;
        w.UpdateLives();
        ASSERT_TRUE(w.myLivesPict);
        EXPECT_EQ(w.myLivesPict->Transparent(), 1);
        EXPECT_EQ(w.myLivesPict->Image(), ExpectedSpareShips(c.xs, c.plus));
        // A non-white pixel appears exactly when an icon is drawn, and the plus pixel is red
        // exactly when the plus is asked for.
        EXPECT_EQ(CountNotWhite(w.myLivesPict->Image(), 0, 0, 160, 50) > 0, !c.xs.empty());
        EXPECT_EQ(w.myLivesPict->Pixel(154, 45) == qRgb(255, 0, 0), c.plus);

        // The canvas shows the picture as it stands.
        auto shown = New<platform::Picture>(160, 50);
        // Canvas1_Paint draws the current lives picture unchanged.
        w.Canvas1_Paint(*shown->Graphics());
        EXPECT_EQ(shown->Image(), w.myLivesPict->Image());
    }
    // With no lives picture the paint draws nothing, so a fresh picture stays all white.
    w.myLivesPict = nullptr;
    auto untouched = New<platform::Picture>(160, 50);
    w.Canvas1_Paint(*untouched->Graphics());
    EXPECT_EQ(CountNotWhite(untouched->Image(), 0, 0, 160, 50), 0);
}

TEST_F(Window1Test, EachBonusSlotShowsTheCellOfItsKindOrTheFirstCellWhenEmpty) {
    Window1& w = Open();
    const Ref<platform::Picture> strip = BonusesRow();
    ASSERT_TRUE(strip);
    // A width of 350 is enough for kind 7's cell, from 300 to 350.
    ASSERT_GE(strip->Width(), 350);
    EXPECT_EQ(strip->Transparent(), 1) << "the window's Open made the strip transparent";
    // Kind k from 2 up uses the strip cell at x 50 × (k − 1), so kind 5 is at 200 and kind 7 at
    // 300. Kinds 1 and below, the empty ones included, use the first cell at 0.
    const struct {
        int32_t kind;
        int cellX;
    } cases[] = {{-1, 0}, {0, 0}, {1, 0}, {2, 50}, {5, 200}, {7, 300}};
    for (int slot = 0; slot < 3; ++slot) {
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message() << "slot " << slot << ", kind " << c.kind);
            Module1::myBonusPicks(slot) = c.kind;
            auto painted = New<platform::Picture>(50, 50);
            w.Canvas2_Paint(slot, *painted->Graphics());
            // Every one of the 2500 pixels must match the chosen 50 by 50 cell.
            int wrong = 0;
            for (int y = 0; y < 50; ++y)
                for (int x = 0; x < 50; ++x)
                    wrong += painted->Pixel(x, y) != strip->Pixel(c.cellX + x, y);
            EXPECT_EQ(wrong, 0);
        }
    }
    EXPECT_EQ(w.Canvas2.Count(), 3);
    // The slots are 52 apart: 348, 400 and 452.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(w.Canvas2(i).Left(), 348 + 52 * i);
}

TEST_F(Window1Test, TheHeaderBandIsTheSkyStripStretchedAcrossTheTop) {
    Window1& w = Open();
    const Ref<platform::Picture> sky = starsky();
    ASSERT_TRUE(sky);
    // Two drawing widths show that the band stretches to whatever width is drawn.
    for (int width : {700, 900}) {
        SCOPED_TRACE(::testing::Message() << "drawing width " << width);
        auto painted = New<platform::Picture>(width, 600);
        w.Event_Paint(*painted->Graphics());
        const QImage& image = painted->Image();
        EXPECT_EQ(CountNotWhite(image, 0, 80, width, 520), 0) << "nothing below the band";
        // Over 40 of the 80 pixels in the last column are coloured, so the band reaches the right
        // edge. Over half of row 79 is coloured, so the band is 80 rows high, and nothing below
        // row 80 is coloured.
        EXPECT_GT(CountNotWhite(image, width - 1, 0, 1, 80), 40) << "the band reaches the edge";
        EXPECT_GT(CountNotWhite(image, 0, 79, width, 1), width / 2) << "80 rows high";
    }
}

TEST_F(Window1Test, PauseTogglesAndAResumeMovesTheNextBonusOn) {
    Window1& w = Open();
    RunFor(5e6);
    Module1::NextBonusTime = 12345;
    platform::Random::StartDrawLog();

    // The pause action returns false both times; the first call pauses without drawing any random
    // number.
    EXPECT_FALSE(w._mnuPause_Action());
    EXPECT_TRUE(Module1::isPaused);
    EXPECT_EQ(Module1::NextBonusTime, 12345) << "pausing leaves the bonus time";
    EXPECT_TRUE(platform::Random::DrawLog().empty());

    // After more clock time, the second call resumes and moves the bonus to the current tick plus
    // a draw from 500 to 2500.
    RunFor(3e6);
    EXPECT_FALSE(w._mnuPause_Action());
    EXPECT_FALSE(Module1::isPaused);
    const platform::Random::Draw* delay = FindDraw(500, 2500);
    ASSERT_NE(delay, nullptr);
    EXPECT_EQ(Module1::NextBonusTime, platform::Ticks() + static_cast<int32_t>(delay->result));
    EXPECT_TRUE(w.BindsMenuItem(QStringLiteral("mnuPause")));
    EXPECT_TRUE(w.BindsMenuItem(QStringLiteral("mnuMainMenu")));
}

TEST_F(Window1Test, TheRespawnTimerBringsTheShipBackFourSecondsAfterALoss) {
    Window1& w = Open();
    Module1::isPaused = true; // a pending respawn happens during a pause too
    RunFor(1e5);
    platform::Object3D& ship = *Module1::mShip->mObject3D;
    const double fieldZ = ship.Position().Z;

    // A loss: one life less, the ship parked, the display not yet redrawn.
    Module1::mylives = 2;
    ship.Position().X = 500;
    w.Timer2.SetMode(1);
    // RunFor(3999e3) stays just short of Timer2's 4000 period and 2e3 more passes it, so RunFor
    // counts a thousand per period unit.
    RunFor(3999e3);
    EXPECT_DOUBLE_EQ(ship.Position().X, 500);
    // Until the respawn, the picture still shows the two icons of three lives, though the count is
    // already 2.
    EXPECT_EQ(w.myLivesPict->Image(), ExpectedSpareShips({30, 80}, false));

    RunFor(2e3);
    // The respawn puts the ship at (0, −160) at the field depth, redraws one icon for two lives
    // and turns the timer off.
    EXPECT_DOUBLE_EQ(ship.Position().X, 0);
    EXPECT_DOUBLE_EQ(ship.Position().Y, -160);
    EXPECT_DOUBLE_EQ(ship.Position().Z, fieldZ);
    EXPECT_EQ(w.myLivesPict->Image(), ExpectedSpareShips({55}, false));
    EXPECT_EQ(w.Timer2.Mode(), 0);

    // The last ship: the respawn does nothing.
    Module1::mylives = 0;
    ship.Position().X = 500;
    const Ref<platform::Picture> before = w.myLivesPict;
    w.Timer2.SetMode(1);
    // With no life left, running past the period moves nothing and keeps the same picture object.
    RunFor(4100e3);
    EXPECT_DOUBLE_EQ(ship.Position().X, 500);
    EXPECT_EQ(w.myLivesPict, before);
}

TEST_F(Window1Test, AShipStrandedAfterItsExplosionComesBackOnlyWhenNothingElseWill) {
    Window1& w = Open();
    Module1::isPaused = true;
    platform::Object3D& ship = *Module1::mShip->mObject3D;
    // A ship at X 500 or 520 comes back only with a life left and no respawn pending. At X 10 it
    // counts as in play, and zero or negative lives leave it where it is.
    const struct {
        int32_t lives;
        double x;
        bool respawnPending;
        bool respawns;
    } cases[] = {
        {1, 500, false, true}, {4, 520, false, true}, {0, 500, false, false},
        {2, 500, true, false}, {2, 10, false, false}, {-1, 500, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.lives << " lives, x " << c.x << ", pending " << c.respawnPending);
        Module1::mylives = c.lives;
        ship.Position().X = c.x;
        ship.Position().Y = 33;
        w.Timer2.SetMode(c.respawnPending ? 1 : 0);
        // RespawnStrandedShip reports whether it moved the ship to (0, −160).
        EXPECT_EQ(w.RespawnStrandedShip(), c.respawns);
        EXPECT_DOUBLE_EQ(ship.Position().X, c.respawns ? 0 : c.x);
        EXPECT_DOUBLE_EQ(ship.Position().Y, c.respawns ? -160 : 33);
    }
    // The timer is turned off, so no respawn stays pending.
    w.Timer2.SetMode(0);
}

TEST_F(Window1Test, ControlClicksOnTheCaptionsGiveLivesAndPickLevels) {
    Window1& w = Open();
    Module1::isPaused = true;
    RunFor(1e4);
    // Records each pop-up the window asks for and answers it as set.
    platform::testing::ModalHooks hooks;

    // Plain clicks do nothing.
    QTest::mouseClick(w.StaticText6.Widget(), Qt::LeftButton);
    QTest::mouseClick(w.StaticText7.Widget(), Qt::LeftButton);
    EXPECT_EQ(Module1::mylives, 3);
    EXPECT_TRUE(hooks.Requests().empty());

    // With Control held, a click on the Score caption adds three lives, from 3 to 6, and redraws
    // the picture with three icons and the plus.
    keys.HoldControl(true);
    QTest::mouseClick(w.StaticText6.Widget(), Qt::LeftButton);
    EXPECT_EQ(Module1::mylives, 6);
    EXPECT_EQ(w.myLivesPict->Image(), ExpectedSpareShips({5, 55, 105}, true));

    // Level 2, paused by the player, with an enemy in play; the picker jumps to level 5.
    Module1::myLevel = 1;
    // From level 1 the step lands on level 2.
    w.NextLevel();
    Module1::isPaused = true;
    Module1::mEnemiesSent = 4;
    // The placed enemy must survive the jump to another level.
    const Ref<EnemyShipClass> inPlay = Place(1, 0, 0);
    hooks.AnswerPopUp(QStringLiteral("Level 5"));
    // The Level caption offers Level 1 to Level 20. Picking Level 5 steps there as the picker
    // does: label 5, no enemies sent, level 5's quota 25, unpaused.
    QTest::mouseClick(w.StaticText7.Widget(), Qt::LeftButton);
    ASSERT_EQ(hooks.Requests().size(), 1u);
    QStringList expected;
    for (int n = 1; n <= 20; ++n)
        expected << QStringLiteral("Level %1").arg(n);
    EXPECT_EQ(hooks.Requests()[0].choices, expected);
    EXPECT_EQ(Module1::myLevel, 5);
    EXPECT_EQ(w.StaticText2.Text(), QStringLiteral("5"));
    EXPECT_EQ(Module1::mEnemiesSent, 0);
    EXPECT_EQ(Module1::myReleaseMaxCount, 25);
    EXPECT_FALSE(Module1::isPaused);
    bool stillThere = false;
    for (const auto& enemy : w.myGameEngine->mEnemyShips)
        stillThere = stillThere || enemy == inPlay;
    EXPECT_TRUE(stillThere);

    // A dismissed menu changes nothing.
    Module1::isPaused = true;
    // The second pop-up is dismissed, and the level and the pause stay as they were.
    QTest::mouseClick(w.StaticText7.Widget(), Qt::LeftButton);
    EXPECT_EQ(hooks.Requests().size(), 2u);
    EXPECT_EQ(Module1::myLevel, 5);
    EXPECT_TRUE(Module1::isPaused);
    keys.HoldControl(false);
}

TEST_F(Window1Test, ReturnToMainMenuShowsTheMenuBeforeTheGameWindowCloses) {
    // The main menu reads the program's preferences.
    TempUserFolders folders;
    // The application's Main runs with the user folders pointed at the temporary ones.
    App app;
    app.Main();
    // Sound and music are turned off after Main.
    Module1::UseSoundEffects = Module1::UseBackgroundMusic = false;
    scope.App().AutoQuit = true; // closing the last window first would quit
    Window1& w = Open();
    ASSERT_EQ(platform::Windows::OpenCount(), 1);
    // A respawn is pending as the game leaves, so the retired timer can be checked.
    w.Timer2.SetMode(1);

    // The action returns false. The menu is open before the game window closes, so no quit is
    // requested even with AutoQuit on.
    EXPECT_FALSE(w._mnuMainMenu_Action());

    EXPECT_FALSE(platform::Application::QuitRequested());
    EXPECT_TRUE(platform::Windows::IfOpen<frmMain>());
    EXPECT_TRUE(w.Closed());
    EXPECT_FALSE(platform::Windows::IfOpen<Window1>());
    EXPECT_TRUE(Module1::isPaused);
    EXPECT_TRUE(Module1::GameOver);
    EXPECT_FALSE(Module1::GameIsUp);
    EXPECT_EQ(Game::OpenMainGameWindow(), nullptr);
    EXPECT_TRUE(w.Timer2.Retired()) << "no respawn after the window has gone";
    scope.App().AutoQuit = false;
    platform::Windows::IfOpen<frmMain>()->Close();
}

TEST_F(Window1Test, TheWindowTakesNoKeysAndItsCloseEndsTheGame) {
    // The window declines every key, whether a letter, space, digit, return or escape.
    Window1& w = Open();
    for (const char* key : {"a", " ", "1", "\r", "\x1b", "p"})
        EXPECT_FALSE(w.Event_KeyDown(QString::fromLatin1(key))) << "key " << key;

    Module1::isPaused = false;
    // Closing the window directly sets the same game flags as the main-menu route, and leaves
    // GlobalView pointing at the closed window's view.
    w.Close();
    EXPECT_TRUE(Module1::isPaused);
    EXPECT_TRUE(Module1::GameOver);
    EXPECT_FALSE(Module1::GameIsUp);
    EXPECT_EQ(Game::OpenMainGameWindow(), nullptr);
    EXPECT_EQ(Module1::GlobalView.Get(), &w.View) << "the close leaves the shared view";
}

TEST_F(Window1Test, TheLastShipsExplosionAsksTheOpenWindowForTheGameOverScene) {
    Window1& w = Open();
    Module1::isPaused = true;
    RunFor(1e4);
    Module1::mylives = 0;
    // An explosion of type 100 destroyed with no lives left asks the open window for scene 100 and
    // turns Timer1 on.
    auto explosion = New<fxClass>();
    explosion->myType = 100;
    explosion->Destructor();
    EXPECT_EQ(w.ShowThisCutScene, 100);
    EXPECT_EQ(w.Timer1.Mode(), 1);
    w.Timer1.SetMode(0);

    // Once the window has closed the request reaches nobody and opens nothing.
    CloseGame();
    const int open = platform::Windows::OpenCount();
    // GameIsUp is set, so the flag alone is not what stops the late request from opening a window.
    Module1::GameIsUp = true;
    auto late = New<fxClass>();
    late->myType = 100;
    late->Destructor();
    EXPECT_EQ(platform::Windows::OpenCount(), open);
    EXPECT_FALSE(platform::Windows::IfOpen<Window1>());
    Module1::GameIsUp = false;
}

} // namespace

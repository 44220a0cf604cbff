#include "effects/fxClass.h"

#include "tests/support/GameStandIns.h"

#include "platform/scene/Group3D.h"

#include <QFile>

#include <gtest/gtest.h>

using platform::New;
using platform::Ref;

namespace {

// Every explosion file of the table, type t holding (t % 3) + 1 lines of a model cloud.
class Explosions : public game_stand_ins::GameField {
protected:
    // The files are written before any test runs: type 1 gets two lines (1 % 3 = 1, so i runs
    // 0..1), type 3 gets one line and type 5 gets three.
    Explosions() {
        Write("FX_blue.3DMF", game_stand_ins::Triangle(5));
        for (const auto& [type, file] : kFiles) {
            QByteArray text;
            for (int i = 0; i <= type % 3; ++i)
                text += "ModelSrc=FX_BLUE.3DMF,QtyParticles=4,Lifetime=1\r\n";
            Write(file, text);
        }
        // The game is marked up and the window registered so that the end of an explosion has a
        // window to ask for respawns and level steps.
        Module1::GameIsUp = true;
        Game::RegisterMainGameWindow(&window);
    }
    ~Explosions() override {
        Game::UnregisterMainGameWindow(&window);
        // Tests install scene callbacks that capture their own locals by reference, so the
        // callback is cleared before those frames are gone.
        Effects::SetGameOverScene({});
    }

    void Write(const char* file, const QByteArray& text) {
        QFile f(root.path() + QStringLiteral("/Resources/") + QLatin1String(file));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    Ref<fxClass> SetOff(int32_t type) {
        auto fx = New<fxClass>();
        fx->Constructor(1, 2, type);
        return fx;
    }

    // Steps until finished; the number of steps taken.
    int PlayOut(fxClass& fx, double stepSeconds = 0.25) {
        int steps = 0;
        while (fx.isalive && steps < 1000) {
            // Advance takes microseconds: the default 0.25 s step is 250000.
            clock.Advance(stepSeconds * 1e6);
            fx.Animate();
            ++steps;
        }
        return steps;
    }

    // Each particle line adds one object to the global view, which is how the tests tell that
    // clouds were added and removed.
    int ViewCount() const { return Module1::GlobalView->Objects()->Count(); }

    static constexpr std::pair<int32_t, const char*> kFiles[] = {
        {1, "Explosion1.txt"},     {2, "Explosion2.txt"},         {3, "Explosion3.txt"},
        {5, "Explosion5.txt"},     {6, "Exp_Purple.txt"},         {7, "Exp_green.txt"},
        {8, "Exp_MotherShip.txt"}, {13, "Exp_blue.txt"},          {100, "ShipExplosion.txt"},
        {106, "Explosion106.txt"}, {113, "MiniBossExplosion.txt"}};

    game_stand_ins::StandInMainWindow window;
};

TEST_F(Explosions, EveryTypeReadsItsFileAndPlaysOutInRealTime) {
    for (const auto& [type, file] : kFiles) {
        SCOPED_TRACE(file);
        const int before = ViewCount();
        Ref<fxClass> fx = SetOff(type);
        const int lines = type % 3 + 1;
        // One effect and one cloud are expected per line in the type's file.
        ASSERT_EQ(fx->mEffects.Count(), lines);
        ASSERT_EQ(fx->mClouds.Count(), lines);
        EXPECT_EQ(ViewCount(), before + lines);
        EXPECT_TRUE(fx->isalive);
        // Lifetime 1 s: alive through 1.0 s, gone in the step after.
        EXPECT_EQ(PlayOut(*fx), 5);
        fx->Destructor();
        EXPECT_EQ(ViewCount(), before);
        EXPECT_EQ(fx->mEffects.Count(), 0);
    }
}

TEST_F(Explosions, TypeWithoutFileEndsAtTheFirstStep) {
    // Types 0 and 4 fall between table entries, while 300 and -1 lie outside the table.
    for (int32_t type : {0, 4, 300, -1}) {
        Ref<fxClass> fx = SetOff(type);
        EXPECT_EQ(fx->mEffects.Count(), 0);
        fx->Animate();
        EXPECT_FALSE(fx->isalive);
    }
}

TEST_F(Explosions, NoViewAddsNothingAndEndsAtOnce) {
    // The view is saved so it can be restored; with no global view the explosion must end at its
    // first step and leave the view's count unchanged.
    Ref<platform::View> view = Module1::GlobalView;
    const int before = ViewCount();
    Module1::GlobalView = nullptr;
    Ref<fxClass> fx = SetOff(1);
    fx->Animate();
    EXPECT_FALSE(fx->isalive);
    fx->Destructor();
    Module1::GlobalView = view;
    EXPECT_EQ(view->Objects()->Count(), before);
}

TEST_F(Explosions, ShipsLastExplosionEndsTheMainGame) {
    int scenes = 0;
    bool invader = true;
    Effects::SetGameOverScene([&](bool inv) {
        ++scenes;
        invader = inv;
    });
    // The ship's object is put in the view so the test can see it leave on the final explosion.
    Module1::GlobalView->Objects()->Append(ship().mObject3D);
    Module1::mylives = 1;
    // Type 100 is the ship's explosion; with one life left it must not call the game-over scene.
    Ref<fxClass> withLives = SetOff(100);
    PlayOut(*withLives);
    withLives->Destructor();
    EXPECT_EQ(scenes, 0);
    EXPECT_EQ(ViewCount(), 1);
    EXPECT_FALSE(Module1::isPaused);
    // With a life left the window is asked to bring back a ship that no timer will.
    EXPECT_EQ(window.respawnRequests, 1);

    Module1::mylives = 0;
    Ref<fxClass> last = SetOff(100);
    PlayOut(*last);
    EXPECT_EQ(scenes, 0); // only at the end step
    last->Destructor();
    EXPECT_EQ(scenes, 1);
    EXPECT_FALSE(invader);
    EXPECT_TRUE(Module1::isPaused);
    EXPECT_FALSE(Module1::GameOver);
    EXPECT_EQ(ViewCount(), 0); // the ship left the view
    EXPECT_EQ(window.respawnRequests, 1);
}

TEST_F(Explosions, ShipsLastExplosionEndsTheInvaderGame) {
    int scenes = 0;
    // Adding 1 or 100 tells the flag apart: a total of 1 means one call with the invader flag set.
    Effects::SetGameOverScene([&](bool inv) { scenes += inv ? 1 : 100; });
    Module1::isInvaderGame = true;
    Module1::mylives = 0;
    Ref<fxClass> fx = SetOff(100);
    PlayOut(*fx);
    fx->Destructor();
    EXPECT_EQ(scenes, 1);
    EXPECT_TRUE(Module1::GameOver);
    EXPECT_TRUE(Module1::isPaused);
}

TEST_F(Explosions, ShipsExplosionWithLivesLeftAsksItsOwnGamesWindowForTheShip) {
    game_stand_ins::StandInInvaderWindow invaderWindow;
    Game::RegisterInvaderGameWindow(&invaderWindow);
    const struct {
        const char* what;
        int32_t type;
        bool invader;
        int32_t lives;
        bool gameUp;
        int mainRequests;
        int invaderRequests;
    } cases[] = {
        {"main game", 100, false, 2, true, 1, 0},
        {"invader game", 100, true, 1, true, 0, 1},
        {"invader game, no life left", 100, true, 0, true, 0, 0},
        {"invader game, game down", 100, true, 3, false, 0, 0},
        {"invader game, an enemy's explosion", 2, true, 3, true, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        window.respawnRequests = 0;
        invaderWindow.respawnRequests = 0;
        Module1::isInvaderGame = c.invader;
        Module1::mylives = c.lives;
        Module1::GameIsUp = true;
        Ref<fxClass> fx = SetOff(c.type);
        PlayOut(*fx);
        // The game-down state is set only after PlayOut, so the explosion plays normally and only
        // Destructor sees it.
        Module1::GameIsUp = c.gameUp;
        fx->Destructor();
        EXPECT_EQ(window.respawnRequests, c.mainRequests);
        EXPECT_EQ(invaderWindow.respawnRequests, c.invaderRequests);
    }
    Game::UnregisterInvaderGameWindow(&invaderWindow);
    // Once unregistered, no invader window is returned.
    EXPECT_EQ(Game::OpenInvaderGameWindow(), nullptr);
}

// Only type 8 at level 16 in the main game, with the game up, steps the level once; every other
// row expects none.
TEST_F(Explosions, MotherShipExplosionStepsTheBossLevelOnly) {
    const struct {
        int32_t type;
        int32_t level;
        bool invader;
        bool gameUp;
        int steps;
    } cases[] = {{8, 16, false, true, 1},
                 {8, 15, false, true, 0},
                 {8, 16, true, true, 0},
                 {2, 16, false, true, 0},
                 {8, 16, false, false, 0}};
    for (const auto& c : cases) {
        // The trace key packs type and level, e.g. 8 and 16 give 8016.
        SCOPED_TRACE(c.type * 1000 + c.level);
        window.levelSteps = 0;
        Module1::myLevel = c.level;
        Module1::isInvaderGame = c.invader;
        Module1::GameIsUp = true;
        Ref<fxClass> fx = SetOff(c.type);
        const int inView = ViewCount();
        PlayOut(*fx);
        Module1::GameIsUp = c.gameUp;
        fx->Destructor();
        EXPECT_EQ(window.levelSteps, c.steps);
        // With the game down the view is left alone.
        EXPECT_EQ(ViewCount(),
                  c.gameUp ? inView - fx->mClouds.Count() - (c.type % 3 + 1) + 0 : inView);
    }
}

TEST_F(Explosions, MakerAppendsToTheExplosionArray) {
    // The maker is cleared right after the call so that later explosions do not append to the
    // shared array.
    Effects::InstallExplosionMaker();
    Game::StartExplosion(3, 4, 13);
    Game::SetExplosionMaker({});
    ASSERT_EQ(Module1::mFXArray.Count(), 1);
    EXPECT_EQ(Module1::mFXArray[0]->myType, 13);
    EXPECT_EQ(Module1::mFXArray[0]->myX, 3);
    EXPECT_TRUE(Module1::mFXArray[0]->isalive);
}

} // namespace

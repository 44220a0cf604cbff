/*
 * Simulation tests for the invader game: frmInvaders and its InvaderThread are driven through the
 * InvaderSim harness. Each test opens a game, usually runs one frame so the thread has set up its
 * rocks, then writes Module1 globals or engine fields directly to force a case before running more
 * frames. Between them they cover the opening grid and rocks, the per-level interval and grid,
 * mothership releases, single-shot firing with its limit of four, scoring, the crossing UFO, bomb
 * drops checked against the logged random draws, losing the ship and its respawn, and frame
 * pacing. ParkShipSafely and ClearEnemies keep unrelated collisions and enemies out of the counts.
 */
#include "tests/support/InvaderSim.h"

#include "core/Module1.h"
#include "effects/fxClass.h"
#include "game/InvaderThread.h"
#include "objects/EnemyShipClass.h"
#include "objects/MotherShipClass.h"
#include "objects/ShipBulletObject.h"
#include "objects/ShipObject.h"
#include "platform/app/Windows.h"
#include "platform/input/Clock.h"
#include "platform/input/Random.h"
#include "platform/scene/Object3D.h"
#include "windows/frmInvaders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using platform::Ref;

namespace {

// Key code that the harness presses and releases as the fire key.
constexpr int SpaceKey = 49;
// Enemy type codes as passed to Place and compared with EnemyShipClass::myType.
constexpr int32_t Invader = 11;
constexpr int32_t HeatSeeker = 12;
constexpr int32_t Bomb = 107;
constexpr int32_t Rock = 300;
constexpr int32_t Ufo = 301;

class InvaderGame : public sim::InvaderSim {
protected:
    // Stopping the draw log here keeps a test that fails midway from leaving logging on for the
    // next test.
    ~InvaderGame() override { platform::Random::StopDrawLog(); }

    // A plain bullet of the ship's, put where the bullet step moves it onto (x, y).
    Ref<ShipBulletObject> BulletOnto(double x, double y) {
        Ship().CreateNewBullet(1);
        Ref<ShipBulletObject> bullet = Module1::mBullets(Module1::mBullets.Ubound());
        bullet->mObject3D->Position().X = x;
        // The bullet step moves a plain shot 5 units up, so starting 5 below puts it onto (x, y)
        // in the next frame.
        bullet->mObject3D->Position().Y = y - 5;
        return bullet;
    }

    // The ship parked between the rocks, out of everyone's way.
    void ParkShipSafely() {
        // X = 75 lies between the rocks at 0 and 150. The large DeathCounter lets enemies pass the
        // ship by.
        Ship().mObject3D->Position().X = 75;
        Ship().DeathCounter = 1000000;
    }

    // Holds fire for the given number of frames, then releases it for one frame, so each call is a
    // fresh press. It returns the bullets in flight.
    int FreshPressFrames(int frames) {
        keys.Press(SpaceKey);
        EXPECT_TRUE(RunFrames(frames));
        keys.Release(SpaceKey);
        EXPECT_TRUE(RunFrames(1));
        return Module1::mBullets.Count();
    }
};

TEST_F(InvaderGame, ANewGameStartsOnLevelOneWithTheGridThenTheThreeRocks) {
    frmInvaders& w = Open();
    InvaderThread& engine = *w.myGameEngine;
    const platform::Vector3D mother = Mother().mObject3D->Position();
    // Before the first frame: the grid is in the list, the thread has not yet placed the rocks.
    ASSERT_EQ(engine.mEnemyShips.Count(), 32);
    EXPECT_EQ(Module1::myLevel, 1);
    EXPECT_EQ(Module1::myreleaseRate, 200);
    EXPECT_EQ(Module1::myReleaseMaxCount, 7);
    EXPECT_FALSE(Module1::isPaused);
    EXPECT_EQ(w.StaticText2.Text(), QStringLiteral("1"));
    // Only two shapes on the ship means no red shield part.
    EXPECT_EQ(Ship().mObject3D->ShapeCount(), 2) << "no red shield on the invader ship";
    EXPECT_FALSE(Module1::mTopBar) << "no top bar";

    ASSERT_TRUE(RunFrames(1));
    EXPECT_TRUE(Module1::isInvaderGame);
    // The first frame appends the three rocks after the 32 grid invaders, so at least 35 enemies
    // are expected.
    ASSERT_GE(engine.mEnemyShips.Count(), 35);
    int k = 0;
    for (int i = 1; i <= 8; ++i) {
        for (int j = 1; j <= 4; ++j, ++k) {
            const EnemyShipClass& e = *engine.mEnemyShips(k);
            EXPECT_EQ(e.myType, Invader) << k;
            EXPECT_EQ(e.Worth, 10) << k;
            // Placed at 20 i, 20 j below the mothership; one frame of marching since.
            EXPECT_NEAR(e.mObject3D->Position().X, 20 * i, 4.0 + 1e-9) << k;
            EXPECT_NEAR(e.mObject3D->Position().Y, mother.Y - 20 * j, 10.0 + 1e-9) << k;
            EXPECT_DOUBLE_EQ(e.mObject3D->Position().Z, mother.Z) << k;
        }
    }
    // The rocks are appended in this order at X = 0, -150 and 150.
    const double rockX[] = {0, -150, 150};
    for (int r = 0; r < 3; ++r) {
        const EnemyShipClass& rock = *engine.mEnemyShips(32 + r);
        EXPECT_EQ(rock.myType, Rock);
        EXPECT_TRUE(rock.invulnerable);
        EXPECT_DOUBLE_EQ(rock.mObject3D->Position().X, rockX[r]);
        EXPECT_DOUBLE_EQ(rock.mObject3D->Position().Y, -100);
    }
}

TEST_F(InvaderGame, EachLevelSetsItsIntervalAndQuotaAndAddsAGridToWhatIsInPlay) {
    frmInvaders& w = Open();
    ASSERT_TRUE(RunFrames(1));
    Quiet();
    InvaderThread& engine = *w.myGameEngine;
    const struct {
        int32_t level;
        int32_t interval;
    } cases[] = {{1, 200}, {2, 195}, {5, 180}, {10, 155}, {40, 5}, {41, 0}, {42, -5}, {100, -295}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        const int before = engine.mEnemyShips.Count();
        Module1::mEnemiesSent = 3;
        Module1::isPaused = true; // the player's pause does not survive a level step
        Module1::myLevel = c.level - 1;
        // NextLevel raises myLevel by one, so it is set one below the case's level first.
        w.NextLevel();
        EXPECT_EQ(Module1::myLevel, c.level);
        EXPECT_EQ(Module1::myreleaseRate, c.interval);
        EXPECT_EQ(Module1::myReleaseMaxCount, 7);
        EXPECT_EQ(Module1::mEnemiesSent, 0);
        EXPECT_FALSE(Module1::isPaused);
        EXPECT_EQ(w.StaticText2.Text(), QString::number(c.level));
        ASSERT_EQ(engine.mEnemyShips.Count(), before + 32) << "the grid joins those in play";
        for (int i = before; i < before + 32; ++i) {
            EXPECT_EQ(engine.mEnemyShips(i)->myType, Invader);
            // The new grid's invaders are worth 10 points per level.
            EXPECT_EQ(engine.mEnemyShips(i)->Worth, 10 * c.level);
        }
    }
}

TEST_F(InvaderGame, TheSeventhReleaseStepsTheLevelWithinTheSameRenderedFrame) {
    frmInvaders& w = Open();
    ASSERT_TRUE(RunFrames(1));
    Module1::randomastroidcounter = std::numeric_limits<int32_t>::max();
    ParkShipSafely();
    InvaderThread& engine = *w.myGameEngine;
    // Starting at 5 sent with a release every frame, the first frame makes the sixth release. The
    // second frame makes the seventh, which meets the quota of 7.
    Module1::myreleaseRate = -1; // a release in every frame
    Module1::mEnemiesSent = 5;
    const int before = engine.mEnemyShips.Count();

    ASSERT_TRUE(RunFrames(1));
    EXPECT_EQ(Module1::mEnemiesSent, 6);
    EXPECT_EQ(Module1::myLevel, 1);
    const std::size_t renders = Renders().size();
    const std::int64_t frames = engine.FrameCount();
    ASSERT_TRUE(RunFrames(1));
    // The level step runs inside that second frame, not in a frame of its own.
    EXPECT_EQ(engine.FrameCount(), frames + 1);
    EXPECT_EQ(Module1::myLevel, 2);
    EXPECT_EQ(Module1::mEnemiesSent, 0);
    EXPECT_EQ(Module1::myreleaseRate, 195);
    EXPECT_FALSE(Module1::isPaused);
    EXPECT_EQ(Renders().size(), renders + 1) << "the frame that ran the level step renders";
    // Two releases, then the new grid; bombs may have come from invaders that died meanwhile.
    EXPECT_GE(engine.mEnemyShips.Count(), before + 2 + 32);
}

TEST_F(InvaderGame, ReleasesComeFromTheMothershipAsInvadersOrHeatSeekersByLevel) {
    frmInvaders& w = Open();
    ASSERT_TRUE(RunFrames(1));
    Module1::randomastroidcounter = std::numeric_limits<int32_t>::max();
    ParkShipSafely();
    InvaderThread& engine = *w.myGameEngine;
    const struct {
        int32_t level;
        // How far above the mothership a release appears at that level.
        double yAbove;
    } cases[] = {{1, 0}, {6, 200}, {9, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        Module1::myLevel = c.level;
        // A huge quota keeps the level step from firing while 90 releases are sampled.
        Module1::myReleaseMaxCount = 1000000;
        Module1::myreleaseRate = -1;
        int invaders = 0;
        int seekers = 0;
        for (int n = 0; n < 90; ++n) {
            const int before = engine.mEnemyShips.Count();
            const platform::Vector3D mother = Mother().mObject3D->Position();
            ASSERT_TRUE(RunFrames(1));
            // The release is the element appended after the walk; bombs come before it.
            const EnemyShipClass& e = *engine.mEnemyShips(engine.mEnemyShips.Ubound());
            ASSERT_GT(engine.mEnemyShips.Count(), before);
            ASSERT_TRUE(e.myType == Invader || e.myType == HeatSeeker) << e.myType;
            (e.myType == Invader ? invaders : seekers) += 1;
            // Released this frame at the mothership after its move, not yet moved itself.
            EXPECT_DOUBLE_EQ(e.mObject3D->Position().Z, mother.Z);
            EXPECT_NEAR(e.mObject3D->Position().Y, mother.Y + c.yAbove, 1e-9);
            // X is allowed 1 unit of drift from the mothership; Y must match exactly.
            EXPECT_NEAR(e.mObject3D->Position().X, mother.X, 1.0 + 1e-9);
        }
        if (c.level == 1) {
            EXPECT_EQ(seekers, 0);
        } else {
            // One value in L gives an invader.
            EXPECT_NEAR(invaders / 90.0, 1.0 / c.level, 0.12);
            EXPECT_GT(seekers, invaders);
        }
        // Clearing the released enemies keeps the next level's count from including this one's.
        ClearEnemies();
    }
}

TEST_F(InvaderGame, SingleShotsOnFreshPressesWithNoMoreThanFourInFlight) {
    Open();
    ASSERT_TRUE(RunFrames(1));
    Quiet();
    ClearEnemies();
    ParkShipSafely();
    // Stored bursts must stay unspent, since every press in this game fires a single shot.
    Module1::specialbulletcount = 5; // bursts are not for this game

    // Holding the key fires once.
    EXPECT_EQ(FreshPressFrames(5), 1);
    // Each fresh press adds one bullet while fewer than four are in flight.
    EXPECT_EQ(FreshPressFrames(1), 2);
    EXPECT_EQ(FreshPressFrames(1), 3);
    // With three elements a fresh press fires a fourth; with four it fires nothing.
    EXPECT_EQ(FreshPressFrames(1), 4);
    EXPECT_EQ(FreshPressFrames(1), 4);
    EXPECT_EQ(Module1::specialbulletcount, 5) << "no burst was spent";

    // A press used up on a full field needs a release: a freed place alone does not fire.
    keys.Press(SpaceKey);
    ASSERT_TRUE(RunFrames(1));
    EXPECT_EQ(Module1::mBullets.Count(), 4);
    // A dead bullet is dropped from the list within the next frames. With the key still held, the
    // freed place must not trigger a shot.
    Module1::mBullets(0)->isalive = false;
    ASSERT_TRUE(RunFrames(3));
    EXPECT_EQ(Module1::mBullets.Count(), 3);
    keys.Release(SpaceKey);
    ASSERT_TRUE(RunFrames(1));
    EXPECT_EQ(FreshPressFrames(1), 4);

    // Out of play nothing fires.
    for (const Ref<ShipBulletObject>& bullet : Module1::mBullets)
        bullet->isalive = false;
    ASSERT_TRUE(RunFrames(2));
    ASSERT_EQ(Module1::mBullets.Count(), 0);
    // With the ship at X = 500 the press fires nothing.
    Ship().mObject3D->Position().X = 500;
    EXPECT_EQ(FreshPressFrames(1), 0);
}

TEST_F(InvaderGame, ABulletScoresOnlyOnWhatItCanDestroy) {
    frmInvaders& w = Open();
    ASSERT_TRUE(RunFrames(1));
    Quiet();
    ParkShipSafely();
    const struct {
        int32_t code;
        int32_t level;
        bool dies;
        long long points;
        int32_t explosion;
    } cases[] = {{Invader, 1, true, 10, 7},    {Invader, 7, true, 70, 7}, {Ufo, 3, true, 250, 1},
                 {HeatSeeker, 4, false, 0, 0}, {Bomb, 4, false, 0, 0},    {Rock, 4, false, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        ClearEnemies();
        Module1::mFXArray.Clear();
        Module1::myLevel = c.level;
        Ref<EnemyShipClass> enemy = Place(c.code, -60, 40);
        if (c.code == Ufo)
            enemy->Worth = 250; // as the crossing step sets it
        const Ref<ShipBulletObject> bullet = BulletOnto(-60, 40);
        const long long score = Score();
        ASSERT_TRUE(RunFrames(1));
        EXPECT_FALSE(bullet->isalive) << "the bullet is spent";
        EXPECT_EQ(enemy->isalive, !c.dies);
        EXPECT_EQ(Score() - score, c.points);
        int explosions = 0;
        for (const Ref<fxClass>& fx : Module1::mFXArray)
            explosions += fx->myType == c.explosion ? 1 : 0;
        EXPECT_EQ(explosions, c.dies ? 1 : 0);
        // A destroyed enemy is gone from the engine's list after one more frame. A survivor stays.
        ASSERT_TRUE(RunFrames(1));
        bool inGame = false;
        for (const Ref<EnemyShipClass>& e : w.myGameEngine->mEnemyShips)
            inGame = inGame || e == enemy;
        EXPECT_EQ(inGame, !c.dies);
    }
}

TEST_F(InvaderGame, TheCrossingUfoComesOnItsTimeWorthTwoHundredFifty) {
    frmInvaders& w = Open();
    ASSERT_TRUE(RunFrames(1));
    ParkShipSafely();
    // With the mothership hidden and the list cleared, the UFO is expected to be the only arrival.
    Mother().mObject3D->Visible(false);
    ClearEnemies();
    const int32_t due = platform::Ticks() + 30;
    // randomastroidcounter holds the tick at which the next UFO is due, 30 ticks from now.
    Module1::randomastroidcounter = due;
    ASSERT_TRUE(RunUntil([&] { return !EnemiesOfType(Ufo).empty(); }, 2e6));
    const int32_t now = platform::Ticks();
    EXPECT_GE(now, due);
    ASSERT_EQ(EnemiesOfType(Ufo).size(), 1u);
    const EnemyShipClass& ufo = *EnemiesOfType(Ufo)[0];
    EXPECT_EQ(ufo.Worth, 250);
    EXPECT_EQ(ufo.ExplosionType, 1);
    EXPECT_DOUBLE_EQ(ufo.mObject3D->Position().Z, Mother().mObject3D->Position().Z);
    // After a crossing, the next UFO is due between 3000 and 6000 ticks later.
    EXPECT_GE(Module1::randomastroidcounter, now + 3000);
    EXPECT_LE(Module1::randomastroidcounter, now + 6000);
    EXPECT_EQ(w.myGameEngine->mEnemyShips.Count(), 1) << "the UFO is the only arrival";
    EXPECT_EQ(Module1::mEnemiesSent, 0) << "UFOs do not count towards the quota";
}

TEST_F(InvaderGame, ARetiredEnemyDropsABombWithAChanceThatGrowsWithTheLevel) {
    frmInvaders& w = Open();
    ASSERT_TRUE(RunFrames(1));
    Quiet();
    ParkShipSafely();
    InvaderThread& engine = *w.myGameEngine;
    constexpr int Retired = 1000;
    const int32_t levels[] = {1, 10, 16, 30};
    for (const int32_t level : levels) {
        SCOPED_TRACE(level);
        ClearEnemies();
        Module1::myLevel = level;
        std::vector<Ref<EnemyShipClass>> dead;
        for (int n = 0; n < Retired; ++n) {
            // The positions wrap through 37 columns and 11 rows. Only their positions matter, for
            // matching bombs to where an enemy stood.
            Ref<EnemyShipClass> e = Place(Invader, -180 + (n % 37) * 10, 150 - (n % 11) * 10);
            e->isalive = false;
            dead.push_back(e);
        }
        platform::Random::StartDrawLog();
        ASSERT_TRUE(RunFrames(1));
        int draws = 0;
        std::size_t below27 = 0; // the draws that ask for a bomb
        for (const auto& d : platform::Random::DrawLog()) {
            // Each retired enemy makes one draw in the range from 25 - level to 50, and a result
            // below 27 asks for a bomb.
            if (d.kind == platform::Random::DrawKind::InRange && d.hi == 50) {
                EXPECT_EQ(d.lo, 25 - level);
                ++draws;
                below27 += d.result < 27 ? 1 : 0;
            }
        }
        platform::Random::StopDrawLog();
        EXPECT_EQ(draws, Retired) << "one draw per retired enemy";
        const std::vector<Ref<EnemyShipClass>> bombs = EnemiesOfType(Bomb);
        EXPECT_EQ(engine.mEnemyShips.Count(), static_cast<int>(bombs.size()))
            << "the retired are gone, the bombs stay";
        EXPECT_EQ(bombs.size(), below27) << "a bomb for each draw from 25 - level to 26";
        // Counting both ends of the range, there are 26 + level values and level + 2 of them are
        // below 27. Level 1 gives 3/27, about 0.11, and level 30 gives 32/56, about 0.57.
        const double expected = (level + 2.0) / (level + 26.0);
        EXPECT_NEAR(bombs.size() / double(Retired), expected, 0.05);
        // Each bomb stands where an enemy was and has not moved yet.
        for (const Ref<EnemyShipClass>& bomb : bombs) {
            bool atAnEnemy = false;
            for (const Ref<EnemyShipClass>& e : dead)
                atAnEnemy =
                    atAnEnemy || (e->mObject3D->Position().X == bomb->mObject3D->Position().X &&
                                  e->mObject3D->Position().Y == bomb->mObject3D->Position().Y &&
                                  e->mObject3D->Position().Z == bomb->mObject3D->Position().Z);
            EXPECT_TRUE(atAnEnemy);
        }
    }
}

TEST_F(InvaderGame, AFallenBombIsRetiredAndMayDropAnother) {
    frmInvaders& w = Open();
    ASSERT_TRUE(RunFrames(1));
    Quiet();
    ParkShipSafely();
    ClearEnemies();
    // With lo = 25 - 100000, nearly every draw falls below 27.
    Module1::myLevel = 100000; // the draw then drops a bomb almost always
    // A bomb this low leaves the field within three frames. Its retirement then drops a new bomb
    // from where it left, below -250.
    Place(Bomb, -100, -240);
    ASSERT_TRUE(RunFrames(3));
    const std::vector<Ref<EnemyShipClass>> bombs = EnemiesOfType(Bomb);
    ASSERT_EQ(bombs.size(), 1u);
    EXPECT_LT(bombs[0]->mObject3D->Position().Y, -250) << "the new bomb starts where the old left";
    EXPECT_EQ(w.myGameEngine->mEnemyShips.Count(), 1);
}

TEST_F(InvaderGame, TouchingTheShipDestroysAnyEnemyForOnePointAndCostsALifeWithoutRescue) {
    frmInvaders& w = Open();
    ASSERT_TRUE(RunFrames(1));
    Quiet();
    ClearEnemies();
    // One shield pick is waiting, and it must still be there afterwards.
    Module1::myBonusPicks(0) = 3; // a waiting shield rescues nobody in this game
    Module1::mylives = 1;
    Ship().DeathCounter = 0;
    const platform::Vector3D at = Ship().mObject3D->Position();
    Ref<EnemyShipClass> rock = Place(Rock, at.X, at.Y);
    const long long score = Score();
    ASSERT_TRUE(RunFrames(1));
    EXPECT_FALSE(rock->isalive);
    EXPECT_EQ(Score() - score, 1);
    EXPECT_EQ(Module1::mylives, 0);
    // Losing the ship moves it to X = 500 and sets DeathCounter to 450.
    EXPECT_EQ(Ship().mObject3D->Position().X, 500);
    EXPECT_EQ(Ship().DeathCounter, 450);
    // Timer2 in mode 1 is the running respawn timer.
    EXPECT_EQ(w.Timer2.Mode(), 1) << "the respawn timer runs";
    EXPECT_EQ(Module1::myBonusPicks(0), 3);
}

TEST_F(InvaderGame, TheRespawnTimerBringsTheShipBackOnlyWhileLivesAreLeft) {
    const struct {
        int32_t lives;
        bool back;
    } cases[] = {{2, true}, {1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lives);
        // Each case takes a new window from Windows::Get and runs one frame before arranging the
        // collision.
        const Ref<frmInvaders> window = platform::Windows::Get<frmInvaders>();
        ASSERT_TRUE(RunFrames(1));
        Quiet();
        ClearEnemies();
        // The rock costs one life, so 2 leaves one life to respawn with and 1 leaves none.
        Module1::mylives = c.lives;
        Ship().DeathCounter = 0;
        const platform::Vector3D at = Ship().mObject3D->Position();
        Place(Rock, at.X, at.Y);
        ASSERT_TRUE(RunFrames(1));
        ASSERT_EQ(Ship().mObject3D->Position().X, 500);
        // At 3.9 s the ship is still parked. By 4.1 s it is back at (0, -160) if lives remain, and
        // otherwise it stays at 500.
        RunFor(3900e3);
        EXPECT_EQ(Ship().mObject3D->Position().X, 500) << "not before four seconds";
        RunFor(200e3);
        EXPECT_EQ(Ship().mObject3D->Position().X, c.back ? 0 : 500);
        EXPECT_EQ(Ship().mObject3D->Position().Y, c.back ? -160 : at.Y);
        // Closing and disposing every window, then returning to the loop, stops this case's game
        // before the next case takes a new window.
        window->Close();
        platform::Windows::DisposeAll();
        platform::testing::WindowScope::ReturnToLoop();
    }
}

TEST_F(InvaderGame, FramesArePacedBySleepingNotSpinning) {
    Open();
    ASSERT_TRUE(RunFrames(2));
    Quiet();
    ClearEnemies();
    const std::size_t before = Renders().size();
    const std::int64_t slices = harness->Slices();
    ASSERT_TRUE(RunFrames(30));
    const std::vector<double>& r = Renders();
    ASSERT_EQ(r.size() - before, 30u);
    // Every pair of renders is more than 16.25 ms apart, about one 60 Hz frame.
    for (std::size_t i = before; i + 1 < r.size(); ++i)
        EXPECT_GT(r[i + 1] - r[i], 16250.0) << "render " << i;
    // Three stars' worth of slack: a quiet frame wakes for its pacing and its end of pass.
    EXPECT_LE(harness->Slices() - slices, 30 * 4);
}

} // namespace

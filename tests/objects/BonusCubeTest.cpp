/*
 * Tests the bonus cube from start to end: construction places it and starts its timer, `Animate`
 * turns it and ends it on a touch or on timeout, and `Destructor` scores a catch and schedules the
 * next cube. Each cube is built with `platform::New` and then `Constructor`, driven by whole-tick
 * clock steps, and ended by an explicit `Destructor` call. The fixture writes the sound files a
 * cube may play and seeds `Module1::r`, so kinds and positions repeat between runs. `Module1`
 * globals persist between cases, so each case resets the ones it reads. A last test checks the
 * help caption for each bonus kind.
 */
#include "core/Module1.h"
#include "objects/BonusClass.h"
#include "objects/GameInterfaces.h"
#include "objects/ShipObject.h"
#include "platform/input/Clock.h"
#include "platform/input/Random.h"
#include "platform/scene/Quaternion.h"
#include "platform/testing/RecordingSound.h"
#include "tests/support/GameStandIns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

using game_stand_ins::Box;
using game_stand_ins::GameField;
using game_stand_ins::OpenWindow;
using game_stand_ins::StandInMainWindow;

namespace {

// At 60 ticks a second, one tick is about 16667 microseconds; `AdvanceTicks` multiplies a tick
// count by this value.
constexpr double MicrosecondsPerTick = 1e6 / 60;

// Opens the cube's own state to the tests.
class Cube final : public BonusClass {
public:
    using BonusClass::Counter;
    using BonusClass::GotMe;
    using BonusClass::myType;
};

// The fixture resets shared game state so each test starts from the same field, clock and random
// sequence.
struct BonusCubeTest : GameField {
    BonusCubeTest() {
        // A cube can play any of these sounds, so each must exist under `Resources` before the
        // cube is built; `WriteWav` reports whether the file was written.
        for (const char* sound :
             {"NewBonus.wav", "MissedBonus.wav", "GotBonus.wav", "raiseshields.wav"}) {
            EXPECT_TRUE(platform::testing::RecordingSound::WriteWav(
                root.path() + QStringLiteral("/Resources/") + QLatin1String(sound)));
        }
        // A fixed seed makes the random kinds and positions the same on every run.
        Module1::r = platform::New<platform::Random>(9);
        // The loop stores the ship's bounds once; the catch test reads them around the ship.
        ship().mObject3D->Bounds(Box(12, 12, 12));
        // Mid-tick, so whole-tick steps never land on a tick's edge.
        clock.Set(clock.Now() + MicrosecondsPerTick / 2);
    }

    // `Constructor` must run after `New`, because it sets the position, kind, timer and spawn
    // sound that the tests check.
    platform::Ref<Cube> NewCube() {
        auto cube = platform::New<Cube>();
        cube->Constructor();
        return cube;
    }
    // Keeps every sound opened by the tests silent.
    platform::testing::RecordingSound mute;

    // Because the fixture starts the clock half a tick in, 1000 ticks later is also mid-tick, so
    // `Ticks()` moves by exactly 1000.
    void AdvanceTicks(int ticks) { clock.Advance(ticks * MicrosecondsPerTick); }
    // The cube takes the ship's whole position, so Y and Z match the ship and only X differs, by
    // dx.
    void PutAtShip(Cube& cube, double dx) {
        cube.mObject3D->Position() = ship().mObject3D->Position();
        cube.mObject3D->Position().X += dx;
    }
};

TEST_F(BonusCubeTest, ACubeStartsInPlaySpinningWithinTheShipsReachAtItsDepth) {
    platform::testing::RecordingSound sounds;
    Module1::UseSoundEffects = true;
    std::set<int32_t> kinds;
    std::set<double> xs;
    // With seed 9, 300 cubes are enough to draw all seven kinds and more than 100 distinct X
    // values.
    for (int i = 0; i < 300; ++i) {
        auto cube = NewCube();
        const platform::Vector3D& p = cube->mObject3D->Position();
        ASSERT_GE(p.X, -130);
        ASSERT_LE(p.X, 130);
        ASSERT_GE(p.Y, -90);
        ASSERT_LE(p.Y, 10);
        ASSERT_EQ(p.Z, ship().mObject3D->Position().Z);
        ASSERT_TRUE(cube->isAlive);
        ASSERT_FALSE(cube->GotMe);
        ASSERT_FALSE(cube->isalive); // the inherited flag is never used
        ASSERT_EQ(cube->mObject3D->Scale(), 10);
        ASSERT_TRUE(cube->mObject3D->RenderBackFaces());
        // `Counter` is an absolute deadline: the tick at creation plus 1000.
        ASSERT_EQ(cube->Counter, platform::Ticks() + 1000);
        kinds.insert(cube->myType);
        xs.insert(p.X);
    }
    EXPECT_EQ(kinds, (std::set<int32_t>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_GT(xs.size(), 100u);
    EXPECT_EQ(sounds.Starts(QStringLiteral("NewBonus.wav")), 300);

    // Clearing the recording drops the 300 earlier starts, so the count that follows covers only
    // the cube built with sounds off.
    sounds.Clear();
    Module1::UseSoundEffects = false;
    NewCube();
    EXPECT_EQ(sounds.Starts(QStringLiteral("NewBonus.wav")), 0);
}

// With the ship's bounds of 12, an X offset of 5 counts as a touch and 13 does not. At exactly
// 1000 ticks the cube is still alive, and at 1001 it ends. The last case shows that a touch in the
// timeout frame still counts as a catch.
TEST_F(BonusCubeTest, ACubeEndsWhenTheShipTouchesItOrItsLifetimeIsOver) {
    const struct Case {
        const char* name;
        double offsetFromShip;
        int ticksLater;
        bool alive;
        bool caught;
    } cases[] = {
        {"far off, at its last tick", 100, 1000, true, false},
        {"far off, past its lifetime", 100, 1001, false, false},
        {"inside the ship's bounds", 5, 1, false, true},
        {"just outside the ship's bounds", 13, 1, true, false},
        {"touched in its timing-out frame", 0, 1001, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto cube = NewCube();
        PutAtShip(*cube, c.offsetFromShip);
        AdvanceTicks(c.ticksLater);
        cube->Animate();
        EXPECT_EQ(cube->isAlive, c.alive);
        EXPECT_EQ(cube->GotMe, c.caught);
    }
}

// The ship is moved to X 500 before the cube is placed on it, so only the distance between them
// matters.
TEST_F(BonusCubeTest, TheCatchTestIgnoresWhetherTheShipIsShieldedOrParked) {
    ship().isShielded = true;
    ship().mObject3D->Position().X = 500;
    auto cube = NewCube();
    PutAtShip(*cube, 0);
    cube->Animate();
    EXPECT_TRUE(cube->GotMe);
}

// 2·acos(|dot|) is the angle of the rotation between two unit quaternions. The absolute value
// treats q and −q as the same rotation, and the `min` keeps rounding from pushing the `acos`
// argument past 1. Each frame should turn the cube by 0.1 radians.
TEST_F(BonusCubeTest, EachFrameTurnsTheCube) {
    auto cube = NewCube();
    const platform::Quaternion before = cube->mObject3D->Orientation();
    cube->Animate();
    const platform::Quaternion& after = cube->mObject3D->Orientation();
    const double dot =
        before.W * after.W + before.X * after.X + before.Y * after.Y + before.Z * after.Z;
    EXPECT_NEAR(2 * std::acos(std::min(1.0, std::abs(dot))), 0.1, 1e-6);
}

// A catch is worth 25 points on top of the kind's effect, so kind 1 shows 1000 + 25 = 1025. Kind 2
// adds a life, and kinds 3 and 7 wait in the empty first slot.
TEST_F(BonusCubeTest, TheEndStepScoresACatchAndSchedulesTheNextCube) {
    const struct Case {
        const char* name;
        int32_t kind;
        int points;
        int lives;
        int32_t slot0;
    } cases[] = {
        {"1000 points and the catch", 1, 1025, 3, 0},
        {"a life and the catch", 2, 25, 4, 0},
        {"a shield goes to a slot", 3, 25, 3, 3},
        {"a bullet stream goes to a slot", 7, 25, 3, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StandInMainWindow window;
        OpenWindow open(window);
        platform::testing::RecordingSound sounds;
        Module1::UseSoundEffects = true;
        // `Module1` globals persist between cases, so each case resets lives, slots and the
        // schedule.
        Module1::mylives = 3;
        Module1::myBonusPicks = platform::Array<int32_t>(3);
        Module1::NextBonusTime = 0;

        auto cube = NewCube();
        cube->myType = c.kind;
        PutAtShip(*cube, 0);
        cube->Animate();
        ASSERT_TRUE(cube->GotMe);
        // `now` is read just before `Destructor`, so the schedule window is measured from the end
        // step.
        const int32_t now = platform::Ticks();
        cube->Destructor();

        EXPECT_EQ(window.score, QString::number(c.points));
        EXPECT_EQ(Module1::mylives, c.lives);
        EXPECT_EQ(Module1::myBonusPicks(0), c.slot0);
        EXPECT_EQ(sounds.Starts(QStringLiteral("MissedBonus.wav")), 0);
        EXPECT_EQ(sounds.Starts(QStringLiteral("GotBonus.wav")), 1);
        EXPECT_GE(Module1::NextBonusTime, now + 500);
        EXPECT_LE(Module1::NextBonusTime, now + 2500);
    }
}

// A timed-out cube plays the miss sound only with sounds on, and it schedules the next cube only
// while the game runs. An uncaught cube never scores.
TEST_F(BonusCubeTest, AMissSoundsAndSchedulesOnlyWhileTheGameRuns) {
    const struct Case {
        const char* name;
        bool sounds;
        bool gameOver;
        int missSounds;
        bool scheduled;
    } cases[] = {
        {"sounds on, game on", true, false, 1, true},
        {"sounds off, game on", false, false, 0, true},
        {"sounds on, game over", true, true, 0, false},
        {"sounds off, game over", false, true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::testing::RecordingSound sounds;
        StandInMainWindow window;
        OpenWindow open(window);
        Module1::UseSoundEffects = c.sounds;
        Module1::GameOver = c.gameOver;
        // Scheduling always lands at least 500 ticks after `now`, so an unchanged −7 shows that
        // nothing was scheduled.
        Module1::NextBonusTime = -7;
        auto cube = NewCube();
        AdvanceTicks(1001);
        cube->Animate();
        ASSERT_FALSE(cube->isAlive);

        // This drops the `NewBonus` start from construction, leaving only the miss sound to count.
        sounds.Clear();
        const int32_t now = platform::Ticks();
        cube->Destructor();
        EXPECT_EQ(sounds.Starts(QStringLiteral("MissedBonus.wav")), c.missSounds);
        EXPECT_EQ(window.score, QStringLiteral("0"));
        if (c.scheduled) {
            EXPECT_GE(Module1::NextBonusTime, now + 500);
            EXPECT_LE(Module1::NextBonusTime, now + 2500);
        } else {
            EXPECT_EQ(Module1::NextBonusTime, -7);
        }
    }
}

// Every kind runs its end step with no main game window open; scheduling must still happen each
// time.
TEST_F(BonusCubeTest, ACatchWithNoMainGameWindowOpenSkipsTheScoreButStillSchedules) {
    ASSERT_EQ(Game::OpenMainGameWindow(), nullptr);
    for (int32_t kind = 1; kind <= 7; ++kind) {
        SCOPED_TRACE(kind);
        Module1::NextBonusTime = 0;
        auto cube = NewCube();
        cube->myType = kind;
        PutAtShip(*cube, 0);
        cube->Animate();
        cube->Destructor();
        EXPECT_GE(Module1::NextBonusTime, platform::Ticks() + 500);
    }
    EXPECT_EQ(Module1::mylives, 1); // the life is granted; only the redraw needs the window
}

// Kinds 1 to 7 map to their help names in order, and the out-of-range kinds 0 and 8 give an empty
// caption.
TEST(BonusCaptions, EveryKindHasItsHelpName) {
    const char* names[] = {"1000 Bonus Points", "Bonus Life",    "Shields",      "Shielded Rotate",
                           "Bullet Array",      "Bullet Shield", "Bullet Stream"};
    for (int32_t kind = 1; kind <= 7; ++kind)
        EXPECT_EQ(BonusCaption(kind), QLatin1String(names[kind - 1]));
    EXPECT_TRUE(BonusCaption(0).isEmpty());
    EXPECT_TRUE(BonusCaption(8).isEmpty());
}

} // namespace

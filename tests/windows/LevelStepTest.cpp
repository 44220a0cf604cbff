/*
 * Tests the window's level step, NextLevel, against a table of release quotas, release intervals
 * and cut scenes for every level across three completion cycles. It also tests the special setups
 * of levels 11, 15, 16 and 17, the victory reset, and the camera moves that later levels undo. The
 * LevelStep fixture opens the game and holds its thread paused. Each test then sets
 * gamecompletedcount and myLevel to the level before its target and calls NextLevel once. All of
 * this state lives in Module1 globals, so each case first resets the values it checks.
 */
#include "core/Module1.h"
#include "game/GameThread.h"
#include "objects/EnemyShipClass.h"
#include "objects/MotherShipClass.h"
#include "objects/ShipObject.h"
#include "objects/TopBarClass.h"
#include "platform/gl/View.h"
#include "platform/scene/Group3D.h"
#include "tests/support/SimHarness.h"
#include "windows/LevelTable.h"
#include "windows/Window1.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using platform::Ref;

namespace {

// The level step of an opened game whose thread waits paused: each test sets the level
// and the cycle count as the level picker and the next cycle do, then takes one step.
class LevelStep : public sim::SimGame {
protected:
    LevelStep() : window(Open()) {
        // The game thread takes the scene when its body starts; it then waits, paused.
        Module1::isPaused = true;
        // The flag is set before the clock runs, so the thread is already held when its body first
        // starts.
        RunFor(10000);
    }

    // Steps from the level before `level` in cycle `cycles`, as the picker does.
    void StepTo(int32_t level, int32_t cycles) {
        // NextLevel adds one to myLevel, so StepTo(11, 0) sets 10 and lands on 11. The cycle count
        // shows in the label as level + 16 × cycles.
        Module1::gamecompletedcount = cycles;
        Module1::myLevel = level - 1;
        window.NextLevel();
    }

    // Assumes Open started the game thread; the level step adds its enemies to this thread's list.
    GameThread& Running() { return *window.myGameEngine; }
    platform::Object3D& Camera() { return *window.View.Camera(); }

    Window1& window;
};

// Marks a table cell that the step leaves untouched; the check then expects the 4321 quota or the
// 1234 interval preset before the step.
constexpr int32_t Kept = std::numeric_limits<int32_t>::min(); // the row keeps the value

TEST_F(LevelStep, EveryRowOfTheTableAcrossThreeCycles) {
    struct Row {
        int32_t level;
        int32_t quota;
        int32_t interval[3]; // cycles 0, 1, 2
        int32_t scene[3];
    };
    // A row reads: level, release quota, interval per cycle, cut scene per cycle. Level 6 in cycle
    // 1 expects quota 70, interval 25, scene 2 and the label 6 + 16 = 22. Most intervals drop by
    // 35 a cycle, level 13's by 20, 15's and 16's by 40, and level 9's not at all. Level 12 asks
    // for its scene only in cycle 0.
    const Row rows[] = {
        {1, 20, {85, 50, 15}, {0, 0, 0}},
        {2, 25, {125, 90, 55}, {0, 0, 0}},
        {3, 18, {105, 70, 35}, {1, 1, 1}},
        {4, 25, {125, 90, 55}, {0, 0, 0}},
        {5, 25, {125, 90, 55}, {0, 0, 0}},
        {6, 70, {40, 25, 10}, {2, 2, 2}},
        {7, 25, {125, 90, 55}, {0, 0, 0}},
        {8, 25, {125, 90, 55}, {0, 0, 0}},
        {9, 20, {180, 180, 180}, {0, 0, 0}},
        {10, 25, {125, 90, 55}, {10, 10, 10}},
        {11, 5, {150, 115, 80}, {0, 0, 0}},
        {12, 14, {150, 115, 80}, {12, 0, 0}},
        {13, 15, {75, 55, 35}, {0, 0, 0}},
        {14, 15, {125, 90, 55}, {14, 14, 14}},
        {15, 9999, {200, 160, 120}, {0, 0, 0}},
        {16, 9999, {180, 140, 100}, {0, 0, 0}},
        {17, Kept, {Kept, Kept, Kept}, {17, 17, 17}},
        {18, Kept, {Kept, Kept, Kept}, {0, 0, 0}},
    };
    // The cycle is the outer loop, so all eighteen levels run in cycle 0 before any runs in cycle
    // 1. Each step starts from what the previous one left, apart from the values reset below.
    for (int cycles = 0; cycles <= 2; ++cycles) {
        for (const Row& row : rows) {
            SCOPED_TRACE(::testing::Message() << "level " << row.level << ", cycle " << cycles);
            // These values are set before every step: a row that keeps its quota or interval shows
            // 4321 or 1234, and three lives let a scene row ask for its scene.
            Module1::myReleaseMaxCount = 4321;
            Module1::myreleaseRate = 1234;
            Module1::mEnemiesSent = 9;
            Module1::mylives = 3;
            // The game is unpaused with no scene and the timer off, so the last three checks come
            // only from this step.
            Module1::isPaused = false;
            window.ShowThisCutScene = 0;
            window.Timer1.SetMode(0);

            StepTo(row.level, cycles);

            const int32_t scene = row.scene[cycles];
            EXPECT_EQ(Module1::myLevel, row.level);
            EXPECT_EQ(Module1::mEnemiesSent, 0);
            EXPECT_EQ(window.StaticText2.Text(), QString::number(row.level + 16 * cycles));
            EXPECT_EQ(Module1::myReleaseMaxCount, row.quota == Kept ? 4321 : row.quota);
            EXPECT_EQ(Module1::myreleaseRate,
                      row.interval[cycles] == Kept ? 1234 : row.interval[cycles]);
            EXPECT_EQ(window.ShowThisCutScene, scene);
            // A scene request turns Timer1 on and pauses the game; a zero scene leaves both off.
            EXPECT_EQ(window.Timer1.Mode(), scene != 0 ? 1 : 0);
            EXPECT_EQ(Module1::isPaused, scene != 0) << "paused exactly when a scene was asked for";
        }
    }
}

TEST_F(LevelStep, LateCyclesKeepIntervalsAsComputedWithinThe32BitRange) {
    struct Case {
        int32_t level;
        int32_t cycles;
        int32_t interval;
        const char* label;
    };
    // Intervals keep the per-cycle drop with no floor at zero. Level 1 in cycle 3 gives 85 − 3×35
    // = −20, level 3 gives 105 − 105 = 0, and level 15 in cycle 5 gives 200 − 5×40 = 0. In cycle
    // 100000000, 85 − 3.5e9 falls below the int32 range and is expected at its minimum, while the
    // label 1 + 16×100000000 = 1600000001 still fits.
    const Case cases[] = {
        {1, 3, -20, "49"},
        {3, 3, 0, "51"},
        {15, 5, 0, "95"},
        {9, 1000, 180, "16009"},
        {1, 100000000, std::numeric_limits<int32_t>::min(), "1600000001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "level " << c.level << ", cycle " << c.cycles);
        StepTo(c.level, c.cycles);
        EXPECT_EQ(Module1::myreleaseRate, c.interval);
        EXPECT_EQ(window.StaticText2.Text(), QString::fromLatin1(c.label));
    }
}

TEST_F(LevelStep, ASceneRowWithNoLifeLeftAsksForNothingAndLeavesTheGameRunning) {
    // These are exactly the levels with a nonzero cycle-0 scene, in table order, all stepped with
    // no lives left.
    for (int32_t level : {3, 6, 10, 12, 14, 17}) {
        SCOPED_TRACE(::testing::Message() << "level " << level);
        Module1::mylives = 0;
        Module1::isPaused = true; // paused by the player before the picker
        window.ShowThisCutScene = 0;
        window.Timer1.SetMode(0);
        StepTo(level, 0);
        EXPECT_EQ(window.ShowThisCutScene, 0);
        EXPECT_EQ(window.Timer1.Mode(), 0);
        // The step clears the player's pause even when it asks for no scene.
        EXPECT_FALSE(Module1::isPaused);
        EXPECT_EQ(Module1::myLevel, level);
    }
    // The row's values apply all the same.
    EXPECT_EQ(Module1::myReleaseMaxCount, 15); // level 14's, kept by 17
}

TEST_F(LevelStep, LevelElevenAddsThirtyTwoInvadersBesideAndBelowTheMothership) {
    platform::Vector3D& mother = Mother().mObject3D->Position();
    mother.X = -37;
    mother.Y = 160;
    // An enemy placed before the step must stay first in the list, with the 32 new invaders
    // appended after it.
    const Ref<EnemyShipClass> leftOver = Place(1, 50, 0);
    const int before = Running().mEnemyShips.Count();

    StepTo(11, 0);

    ASSERT_EQ(Running().mEnemyShips.Count(), before + 32);
    EXPECT_EQ(Running().mEnemyShips(0), leftOver) << "enemies in play stay";
    // The new invaders follow column by column, four rows each, at steps of 20 from the
    // mothership. For example, column 3, row 2 sits at −37 + 60 = 23 and 160 − 40 = 120.
    int k = before;
    for (int i = 1; i <= 8; ++i) {
        for (int j = 1; j <= 4; ++j, ++k) {
            SCOPED_TRACE(::testing::Message() << "column " << i << ", row " << j);
            const EnemyShipClass& invader = *Running().mEnemyShips(k);
            EXPECT_EQ(invader.myType, 11);
            const platform::Vector3D& at = invader.mObject3D->Position();
            EXPECT_DOUBLE_EQ(at.X, -37 + 20.0 * i);
            EXPECT_DOUBLE_EQ(at.Y, 160 - 20.0 * j);
            EXPECT_DOUBLE_EQ(at.Z, mother.Z);
            EXPECT_TRUE(InView(window.View, invader.mObject3D));
        }
    }
    // Level 11's quota from the table.
    EXPECT_EQ(Module1::myReleaseMaxCount, 5);
}

TEST_F(LevelStep, LevelFifteenUndoesTheBobAndPlacesThreeMiniBossesInEveryCycle) {
    for (int32_t cycles : {0, 1, 2}) {
        SCOPED_TRACE(::testing::Message() << "cycle " << cycles);
        // Each cycle starts from an empty enemy list, the camera raised to Y 3 and no mini-bosses,
        // so the count of three and the camera's −4 come from this step.
        Running().mEnemyShips.Clear();
        Camera().Position().Y = 3;
        Running().ShakerRotateCount = 7;
        Module1::miniBossCount = 0;

        StepTo(15, cycles);

        EXPECT_DOUBLE_EQ(Camera().Position().Y, -4);
        ASSERT_EQ(Running().mEnemyShips.Count(), 3);
        const double xs[] = {-150, 0, 150};
        for (int i = 0; i < 3; ++i) {
            const EnemyShipClass& boss = *Running().mEnemyShips(i);
            // Each one placed must count: the level ends when the last of them goes.
            EXPECT_EQ(boss.myType, 113);
            EXPECT_EQ(boss.Worth, 2500);
            EXPECT_DOUBLE_EQ(boss.mObject3D->Position().X, xs[i]);
            EXPECT_DOUBLE_EQ(boss.mObject3D->Position().Y, 90);
            EXPECT_DOUBLE_EQ(boss.mObject3D->Position().Z, Mother().mObject3D->Position().Z);
            EXPECT_TRUE(InView(window.View, boss.mObject3D));
        }
        // The mini-boss count matches the three bosses placed.
        EXPECT_EQ(Module1::miniBossCount, 3);
        EXPECT_FALSE(Module1::isPaused);
    }
}

TEST_F(LevelStep, LevelSixteenMakesTheBossWithTheBoxOfTheSmallerScale) {
    platform::Object3D& mother = *Mother().mObject3D;
    mother.Position().X = 77;
    mother.Position().Y = 160;
    // The box the bullets are to test: the model at scale 0.08, standing where the boss starts.
    const Ref<platform::Object3D> probe = mother.Clone();
    probe->Scale(0.08);
    const platform::Bounds3D expected = probe->ComputeBounds(1);
    const int rendersBefore = window.View.UpdateCount();

    StepTo(16, 0);

    // The boss is shown at scale 0.12, but its stored box has the width and height of the 0.08
    // model, and that box contains the boss's new centre (0, 100).
    EXPECT_EQ(Mother().HitCount, 125);
    EXPECT_DOUBLE_EQ(mother.Position().X, 0);
    EXPECT_DOUBLE_EQ(mother.Position().Y, 100);
    EXPECT_DOUBLE_EQ(mother.Scale(), 0.12);
    const platform::Bounds3D stored = mother.Bounds();
    EXPECT_NEAR(stored.Max().X - stored.Min().X, expected.Max().X - expected.Min().X, 1e-9);
    EXPECT_NEAR(stored.Max().Y - stored.Min().Y, expected.Max().Y - expected.Min().Y, 1e-9);
    EXPECT_GT(stored.Max().X - stored.Min().X, 0) << "the model gave the boss a shape";
    EXPECT_TRUE(stored.ContainsPoint({0, 100, mother.Position().Z}));
    // The step renders the view exactly once.
    EXPECT_EQ(window.View.UpdateCount(), rendersBefore + 1);
    EXPECT_EQ(Module1::myReleaseMaxCount, 9999);
}

TEST_F(LevelStep, TheVictoryStepAndTheNextCycleBothShowLevelSeventeen) {
    // By the end, ShakerRotateCount has gone from 12 to −12 and camera X from 5 to −7, a shift of
    // 12, and the end-game shake is cleared.
    Running().ShakerRotateCount = 12;
    Running().doEndGameShake = true;
    Camera().Position().X = 5;
    StepTo(16, 0);
    Mother().mObject3D->Visible(false); // the boss has been destroyed
    const double motherX = Mother().mObject3D->Position().X;
    // Stepping to level 10 hides the top bar, which the reset below must show again.
    StepTo(10, 0);
    ASSERT_FALSE(Module1::mTopBar->mObject3D->Visible());
    StepTo(17, 0);

    EXPECT_EQ(window.StaticText2.Text(), QStringLiteral("17"));
    EXPECT_EQ(Running().ShakerRotateCount, -12);
    EXPECT_DOUBLE_EQ(Camera().Position().X, -7);
    EXPECT_FALSE(Running().doEndGameShake);
    EXPECT_EQ(window.ShowThisCutScene, 17);
    EXPECT_TRUE(Module1::isPaused);

    // What the victory scene's close runs.
    Module1::mylives = 5;
    window.StaticText4.SetText(QStringLiteral("4200"));
    // After the reset the label still reads 17 though the level is 1. The interval 50 is level 1's
    // value for cycle 1, not cycle 0's 85, and the mothership drops back from scale 0.12 to 0.06.
    window.ResetGame();

    EXPECT_EQ(window.StaticText2.Text(), QStringLiteral("17"));
    EXPECT_EQ(Module1::myLevel, 1);
    EXPECT_EQ(Module1::gamecompletedcount, 1);
    EXPECT_EQ(Module1::myReleaseMaxCount, 20);
    EXPECT_EQ(Module1::myreleaseRate, 50);
    const platform::Object3D& mother = *Mother().mObject3D;
    EXPECT_TRUE(mother.Visible());
    EXPECT_DOUBLE_EQ(mother.Position().Y, 160);
    EXPECT_DOUBLE_EQ(mother.Position().X, motherX);
    EXPECT_DOUBLE_EQ(mother.Scale(), 0.06);
    EXPECT_EQ(Mother().HitCount, 125) << "the hit count carries over";
    EXPECT_TRUE(Module1::mTopBar->mObject3D->Visible());
    EXPECT_EQ(Module1::mylives, 5);
    EXPECT_EQ(window.StaticText4.Text(), QStringLiteral("4200"));
    EXPECT_FALSE(Module1::isPaused);
}

TEST_F(LevelStep, CameraChangesAreUndoneByTheLevelsAfterThem) {
    // The opening position and orientation, compared after the levels that undo the camera moves.
    const platform::Vector3D start = Camera().Position();
    const platform::Quaternion turn = Camera().Orientation();

    StepTo(6, 0);
    EXPECT_NEAR(Camera().Position().X, 0, 1e-9);
    EXPECT_NEAR(Camera().Position().Y, -233.0, 0.1);
    EXPECT_NEAR(Camera().Position().Z, -69.3, 0.1);
    // 50 is the camera's opening Z, which level 6 saves for level 7 to put back.
    EXPECT_DOUBLE_EQ(window.oldcameraZ, 50);
    StepTo(7, 0);
    EXPECT_NEAR(Camera().Position().Y, start.Y, 1e-9);
    EXPECT_NEAR(Camera().Position().Z, start.Z, 1e-9);
    EXPECT_NEAR(Camera().Orientation().W, turn.W, 1e-9);
    EXPECT_NEAR(Camera().Orientation().X, turn.X, 1e-9);

    // The rocking of level 3 is rolled back by level 4.
    StepTo(3, 0);
    EXPECT_DOUBLE_EQ(Running().rockingcount, 0.0);
    // Rolling the camera by the same 0.25 that the count records mimics rocking in progress. Level
    // 4 leaves the count at −0.25 and the orientation back at the start.
    Running().rockingcount = 0.25;
    Camera().Roll(0.25);
    StepTo(4, 0);
    EXPECT_DOUBLE_EQ(Running().rockingcount, -0.25);
    EXPECT_NEAR(Camera().Orientation().W, turn.W, 1e-9);
    EXPECT_NEAR(Camera().Orientation().Z, turn.Z, 1e-9);

    // Level 7 picked without level 6 ever running puts the camera at the window's saved Z.
    window.oldcameraZ = 0.0;
    StepTo(7, 0);
    EXPECT_DOUBLE_EQ(Camera().Position().Z, 0.0);
}

} // namespace

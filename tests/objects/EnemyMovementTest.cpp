#include "core/Module1.h"
#include "objects/EnemyShipClass.h"
#include "platform/input/Clock.h"
#include "platform/input/Random.h"
#include "platform/scene/Group3D.h"
#include "tests/support/GameStandIns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

using platform::New;
using platform::Random;
using platform::Ref;

namespace {

// 1e6 / 60 is about 16666.67 microseconds, one sixtieth of a second per frame.
constexpr double MicrosecondsPerTick = 1e6 / 60;

// Reaches the protected movement fields.
struct Peek : EnemyShipClass {
    // &Peek::mState names a member declared in EnemyShipClass, so its type is a pointer to a
    // member of EnemyShipClass and it can be applied to any enemy. Naming it through the derived
    // class is what protected access permits.
    static int32_t& State(EnemyShipClass& e) { return e.*(&Peek::mState); }
    static int32_t& Counter(EnemyShipClass& e) { return e.*(&Peek::mCounter); }
    static int32_t& Radius(EnemyShipClass& e) { return e.*(&Peek::radius); }
    static double& Angle(EnemyShipClass& e) { return e.*(&Peek::angle); }
};

class EnemyMovement : public game_stand_ins::EnemyField {
protected:
    EnemyMovement() {
        Module1::myLevel = 4;
        Module1::r = New<Random>(uint64_t{31});
        // Eight shapes, so the diver's and the invader's shape changes show.
        for (int i = 1; i < 8; ++i)
            Module1::pll2Enemy->AddShapeFromString(
                QString::fromLatin1(game_stand_ins::Triangle(40 + i)));
        Module1::plenemy->AddShapeFromString(QString::fromLatin1(game_stand_ins::Triangle(60)));
    }

    // Only X and Y are set, so Z keeps whatever the builder gave.
    Ref<EnemyShipClass> Enemy(int32_t code, double x, double y) {
        auto enemy = New<EnemyShipClass>();
        enemy->Constructor(code);
        enemy->mObject3D->Position().X = x;
        enemy->mObject3D->Position().Y = y;
        return enemy;
    }

    // One frame: the clock moves on one tick, then the enemy moves.
    void Frame(EnemyShipClass& enemy) {
        clock.Advance(MicrosecondsPerTick);
        enemy.Animate();
    }
    void Frames(EnemyShipClass& enemy, int count) {
        for (int i = 0; i < count; ++i)
            Frame(enemy);
    }

    static double X(const EnemyShipClass& e) { return e.mObject3D->Position().X; }
    static double Y(const EnemyShipClass& e) { return e.mObject3D->Position().Y; }
};

TEST_F(EnemyMovement, DrifterBouncesAtTheSideAndComesBack) {
    Ref<EnemyShipClass> enemy = Enemy(1, 0, 0);
    enemy->mDirX = 3;
    Frames(*enemy, 66);
    // 66 frames at 3 reach 198, still inside the bound of 200. The 67th frame reaches 201 and only
    // then flips the direction.
    EXPECT_EQ(X(*enemy), 198);
    EXPECT_EQ(enemy->mDirX, 3);
    Frame(*enemy);
    EXPECT_EQ(X(*enemy), 201);
    EXPECT_EQ(enemy->mDirX, -3);
    Frames(*enemy, 67);
    // 67 frames at -3 give 201 - 201 = 0. Y has fallen one unit in each of the 134 frames.
    EXPECT_EQ(X(*enemy), 0);
    EXPECT_EQ(Y(*enemy), -134);
}

TEST_F(EnemyMovement, DriftersStuckBeyondTheirBoundGoToAndFro) {
    const struct {
        int32_t code;
        double bound;
    } cases[] = {{1, 200}, {4, 200}, {9, 200}, {109, 200}, {106, 190}, {0, 200}};
    for (const auto& c : cases) {
        Ref<EnemyShipClass> enemy = Enemy(1, 0, 0);
        if (c.code != 0)
            enemy = Enemy(c.code, 0, 0);
        else
            enemy->myType = 77; // a kind no builder makes drifts without turning
        enemy->mObject3D->Position() = {c.bound + 5, 0, -150};
        enemy->mDirX = 1;
        enemy->mDirY = -0.5;
        for (int frame = 1; frame <= 6; ++frame) {
            Frame(*enemy);
            // From 5 past the bound at 1 a frame, odd frames end at bound + 6 and even frames at
            // bound + 5. Every step lands outside, so the direction flips each frame and the enemy
            // never gets back in, while Y falls 0.5 a frame to -3.
            EXPECT_EQ(X(*enemy), c.bound + (frame % 2 == 1 ? 6 : 5)) << "code " << c.code;
        }
        EXPECT_EQ(Y(*enemy), -3) << "code " << c.code;

        // Reaching the bound exactly is still inside; one step past it turns back.
        enemy->mObject3D->Position() = {-(c.bound - 1), -(c.bound - 0.5), -150};
        enemy->mDirX = -1;
        enemy->mDirY = -0.5;
        Frame(*enemy);
        EXPECT_EQ(enemy->mDirX, -1) << "code " << c.code;
        EXPECT_EQ(enemy->mDirY, -0.5) << "code " << c.code;
        Frame(*enemy);
        EXPECT_EQ(enemy->mDirX, 1) << "code " << c.code;
        EXPECT_EQ(enemy->mDirY, 0.5) << "code " << c.code;
    }
}

TEST_F(EnemyMovement, FallersLeaveBelowTheField) {
    const struct {
        int32_t code;
        double startY;
        double fall;
        int frames;
    } cases[] = {{107, 90, 6, 57}, {6, 160, 7, 73}, {12, 160, 2.75, 150}};
    for (const auto& c : cases) {
        Ref<EnemyShipClass> enemy = Enemy(c.code, 0, c.startY);
        if (c.code == 6)
            enemy->mDirY = c.fall;
        // Each enemy dies on exactly the given frame. For kind 6, falling by the mDirY set here,
        // 160 - 7 × 73 = -351, while the frame before left it at -344.
        Frames(*enemy, c.frames - 1);
        EXPECT_TRUE(enemy->isalive) << "code " << c.code;
        Frame(*enemy);
        EXPECT_FALSE(enemy->isalive) << "code " << c.code;
        EXPECT_DOUBLE_EQ(Y(*enemy), c.startY - c.fall * c.frames) << "code " << c.code;
    }
}

TEST_F(EnemyMovement, HeatSeekerSteersTowardsTheShipEvenAfterLeaving) {
    ship().mObject3D->Position().X = 10;
    Ref<EnemyShipClass> seeker = Enemy(12, 10, 0);
    // Even starting at the ship's X, the first step goes 2.75 left and the second comes back to
    // 10.
    Frame(*seeker);
    EXPECT_EQ(X(*seeker), 7.25);
    Frame(*seeker);
    EXPECT_EQ(X(*seeker), 10);
    ship().mObject3D->Position().X = -100;
    seeker->mObject3D->Position().Y = -249;
    // From Y -249 this frame drops it 2.75 to -251.75, where it dies. X still moves 2.75 towards
    // the ship, which now sits at -100.
    Frame(*seeker);
    EXPECT_FALSE(seeker->isalive);
    EXPECT_EQ(X(*seeker), 7.25);
}

TEST_F(EnemyMovement, CrossersCrossTheWholeField) {
    Ref<EnemyShipClass> asteroid = Enemy(206, 0, 0);
    asteroid->mDirX = 1;
    asteroid->mObject3D->Position().X = 299;
    Frames(*asteroid, 199);
    EXPECT_TRUE(asteroid->isalive);
    Frame(*asteroid);
    // 200 frames take the asteroid from 299 to -301, 3 units a frame leftwards, and only the frame
    // that lands on -301 ends it.
    EXPECT_EQ(X(*asteroid), -301);
    EXPECT_FALSE(asteroid->isalive);

    Ref<EnemyShipClass> ufo = Enemy(301, 0, 120);
    ufo->mDirX = 2;
    ufo->mObject3D->Position().X = -249;
    Frames(*ufo, 183);
    // 183 frames at 3 units take the UFO from -249 to 300. The next frame ends it and leaves Y
    // unchanged.
    EXPECT_EQ(X(*ufo), 300);
    EXPECT_TRUE(ufo->isalive);
    Frame(*ufo);
    EXPECT_FALSE(ufo->isalive);
    EXPECT_EQ(Y(*ufo), 120);
}

TEST_F(EnemyMovement, RockTurnsInPlace) {
    Ref<EnemyShipClass> rock = Enemy(300, 0, -100);
    const platform::Quaternion before = rock->mObject3D->Orientation();
    Random::StartDrawLog();
    Frames(*rock, 30);
    Random::StopDrawLog();
    // One random draw is taken per frame while the rock's position stays put.
    EXPECT_EQ(Random::DrawLog().size(), 30u);
    EXPECT_EQ(X(*rock), 0);
    EXPECT_EQ(Y(*rock), -100);
    EXPECT_NE(rock->mObject3D->Orientation().W, before.W);
}

TEST_F(EnemyMovement, DiverDescendsPatrolsDivesAndClimbs) {
    Ref<EnemyShipClass> diver = Enemy(2, 0, 160);
    diver->mDirY = 100;
    Frames(*diver, 29);
    // 29 frames at 2 units take the diver from 160 to 102 in state 1. The 30th frame lands on 100,
    // the height set in mDirY, and switches it to state 2 heading left.
    EXPECT_EQ(Y(*diver), 102);
    EXPECT_EQ(Peek::State(*diver), 1);
    EXPECT_EQ(diver->mObject3D->Shape(), 4); // a new shape every seventh frame
    Frame(*diver);
    EXPECT_EQ(Y(*diver), 100);
    EXPECT_EQ(Peek::State(*diver), 2);
    EXPECT_LT(diver->mDirX, 0);
    // Patrols at that height, never leaving the sides, until its deadline.
    int frames = 0;
    while (Peek::State(*diver) == 2 && frames < 400) {
        Frame(*diver);
        ++frames;
        EXPECT_GE(X(*diver), -200);
        EXPECT_EQ(Y(*diver), 100);
    }
    // Here the deadline for leaving the patrol falls between 50 and 227 frames.
    EXPECT_GE(frames, 50);
    EXPECT_LE(frames, 227);
    // Dives at 4 to -190 or below, then climbs at 6.
    while (Peek::State(*diver) == 3)
        Frame(*diver);
    // A dive step of 4 can pass -190 by less than 4, so the bottom lies in (-194, -190].
    EXPECT_LE(Y(*diver), -190);
    EXPECT_GT(Y(*diver), -194);
    const double bottom = Y(*diver);
    Frame(*diver);
    EXPECT_EQ(Y(*diver), bottom + 6);
    while (Peek::State(*diver) == 4)
        Frame(*diver);
    // Once the climb ends, the diver holds its height.
    const double height = Y(*diver);
    Frames(*diver, 10);
    EXPECT_EQ(Y(*diver), height);
}

TEST_F(EnemyMovement, ShakerStaysInsideAndLaunchesSmallShipsWhenTheListIsShort) {
    game_stand_ins::StandInMainWindow window;
    game_stand_ins::OpenWindow open(window);
    Ref<EnemyShipClass> shaker = Enemy(5, 160, 160);
    shaker->mDirY = 150;
    Frames(*shaker, 5);
    // After 5 frames it has finished arriving and is in state 2.
    ASSERT_EQ(Peek::State(*shaker), 2);
    // A last index of 40 holds the launch back past its deadline.
    for (int i = 0; i < 41; ++i)
        window.engine.mEnemyShips.Append(Enemy(1, 0, 0));
    // 200 frames outlast the launch deadline, but with a last index of 40 nothing is launched.
    Frames(*shaker, 200);
    EXPECT_EQ(window.engine.mEnemyShips.Count(), 41);
    window.engine.mEnemyShips.Remove(0);
    // Removing one leaves a last index of 39. The next frame launches a kind-106 ship at the
    // shaker's position, and the list is back at 41.
    Frame(*shaker);
    ASSERT_EQ(window.engine.mEnemyShips.Count(), 41);
    const EnemyShipClass& small = *window.engine.mEnemyShips[40];
    EXPECT_EQ(small.myType, 106);
    EXPECT_EQ(X(small), X(*shaker));
    EXPECT_EQ(Y(small), Y(*shaker));
    EXPECT_LE(std::abs(X(*shaker)), 170);
    EXPECT_LE(std::abs(Y(*shaker)), 170);
}

TEST_F(EnemyMovement, LooperDescendsAtFourAndDrawsItsSteps) {
    Ref<EnemyShipClass> looper = Enemy(7, 30, 160);
    looper->mDirY = 100;
    // It descends at 4, so 14 frames give 160 - 56 = 104. Frame 15 lands on 100 without moving
    // sideways.
    Frames(*looper, 14);
    EXPECT_EQ(Y(*looper), 104);
    EXPECT_EQ(Peek::State(*looper), 1);
    Frame(*looper);
    EXPECT_EQ(Y(*looper), 100);
    EXPECT_EQ(X(*looper), 30);
    EXPECT_EQ(Peek::State(*looper), 2);
    EXPECT_GE(looper->mDirX, -4);
    EXPECT_LE(looper->mDirX, -1);
    EXPECT_GE(looper->mDirY, 1);
    EXPECT_LE(looper->mDirY, 4);
    // Entering the figure, the sideways speed lies between -4 and -1, the vertical speed between 1
    // and 4, and the counter is 200.
    EXPECT_EQ(Peek::Counter(*looper), 200);
    // Back on its stop point every 100 frames.
    Frames(*looper, 100);
    EXPECT_EQ(X(*looper), 30);
    EXPECT_EQ(Y(*looper), 100);
}

TEST_F(EnemyMovement, LooperFliesItsFigureBackToTheStopPoint) {
    Ref<EnemyShipClass> looper = Enemy(7, 0, 0);
    Peek::State(*looper) = 2;
    looper->mDirX = -4;
    looper->mDirY = 4;
    Peek::Counter(*looper) = 200;
    // Moving (-4, +4) each frame, 50 frames reach (-200, 200) and the next 50 bring it back. The
    // next 50 go to (200, 200) on the other side, and 250 more end back on the stop point.
    Frames(*looper, 50);
    EXPECT_EQ(X(*looper), -200);
    EXPECT_EQ(Y(*looper), 200);
    Frames(*looper, 50);
    EXPECT_EQ(X(*looper), 0);
    EXPECT_EQ(Y(*looper), 0);
    Frames(*looper, 50);
    EXPECT_EQ(X(*looper), 200);
    EXPECT_EQ(Y(*looper), 200);
    Frames(*looper, 250);
    EXPECT_EQ(X(*looper), 0);
    EXPECT_EQ(Y(*looper), 0);
}

TEST_F(EnemyMovement, CirclerStartsAtTheTopOfItsCircle) {
    Ref<EnemyShipClass> circler = Enemy(13, 0, 2);
    circler->mDirY = 0;
    Frame(*circler);
    // One frame from Y 2 reaches height 0 and starts the circle. The radius and mDirY are then set
    // by hand.
    ASSERT_EQ(Peek::State(*circler), 2);
    Peek::Radius(*circler) = 100;
    circler->mDirY = -100;
    EXPECT_EQ(Y(*circler), 0);
    // The angle grows by 0.01 a frame, so 157 frames give 1.57, just short of a quarter turn. That
    // carries the circler from the top of the circle to its side, near (100, -100).
    Frames(*circler, 157);
    EXPECT_NEAR(X(*circler), 100, 0.1);
    EXPECT_NEAR(Y(*circler), -100, 0.1);
    EXPECT_NEAR(Peek::Angle(*circler), 1.57, 1e-9);
}

TEST_F(EnemyMovement, RunnerTurnsAtTheSideAndRunsVertically) {
    Ref<EnemyShipClass> runner = Enemy(8, 180, 0);
    runner->mDirX = 4;
    Frames(*runner, 2);
    // 180 + 4 + 4 = 188 is still inside. The third step, to 192, switches the runner to its
    // vertical run.
    EXPECT_EQ(X(*runner), 188);
    Frame(*runner);
    EXPECT_EQ(X(*runner), 192);
    EXPECT_EQ(Peek::State(*runner), 2);
    const int run = Peek::Counter(*runner);
    EXPECT_GE(run, 10);
    EXPECT_LE(run, 30);
    // It runs down at 4 for the counted frames, goes back to state 1, then steps 4 to the left.
    Frames(*runner, run);
    EXPECT_EQ(Y(*runner), -4 * run);
    EXPECT_EQ(Peek::State(*runner), 1);
    Frame(*runner);
    EXPECT_EQ(X(*runner), 188);
}

TEST_F(EnemyMovement, InvaderStepsDownAtEachSideThenClimbs) {
    Ref<EnemyShipClass> invader = Enemy(11, 210, 140);
    // The first frame moves it 10 left and 10 down from its start at the right, and heads it left
    // at 4.
    Frame(*invader);
    EXPECT_EQ(X(*invader), 200);
    EXPECT_EQ(Y(*invader), 130);
    EXPECT_EQ(invader->mDirX, -4);
    int sides = 1;
    // Each later turn at a side steps down 10, so the 30th side gives 130 - 29 × 10 = -160.
    while (sides < 30) {
        const double heading = invader->mDirX;
        Frame(*invader);
        if (invader->mDirX != heading)
            ++sides;
    }
    // The 30th side reaches -160 and climbs back in the same frame.
    EXPECT_EQ(Y(*invader), -150);
    EXPECT_EQ(invader->mDirY, 10);
    while (sides < 31) {
        const double heading = invader->mDirX;
        Frame(*invader);
        if (invader->mDirX != heading)
            ++sides;
    }
    // Once the climb has begun, each further side moves it up 10 instead of down.
    EXPECT_EQ(Y(*invader), -140);
}

TEST_F(EnemyMovement, MiniBossTurnsAtTheSideAndDropsBombs) {
    game_stand_ins::StandInMainWindow window;
    game_stand_ins::OpenWindow open(window);
    Ref<EnemyShipClass> boss = Enemy(113, 150, 90);
    // The counter holds the tick at which the first bomb drops.
    const int32_t firstBomb = Peek::Counter(*boss);
    Frames(*boss, 16);
    EXPECT_EQ(boss->mDirX, 3);
    Frame(*boss);
    // 150 + 3 × 17 = 201 goes past the side and turns the boss back.
    EXPECT_EQ(X(*boss), 201);
    EXPECT_EQ(boss->mDirX, -3);
    while (platform::Ticks() <= firstBomb)
        Frame(*boss);
    ASSERT_EQ(window.engine.mEnemyShips.Count(), 1);
    EXPECT_EQ(window.engine.mEnemyShips[0]->myType, 107);
    EXPECT_EQ(X(*window.engine.mEnemyShips[0]), X(*boss));
    // The next bomb is set at least 100 ticks later.
    EXPECT_GE(Peek::Counter(*boss) - platform::Ticks(), 100);
}

TEST_F(EnemyMovement, WithoutAGameWindowNothingIsLaunched) {
    Ref<EnemyShipClass> boss = Enemy(113, 0, 90);
    Ref<EnemyShipClass> shaker = Enemy(5, 0, 0);
    Frames(*boss, 300);
    Frames(*shaker, 300);
    // Without an open window, 300 frames of either launcher open no window and add nothing to the
    // view.
    EXPECT_EQ(Game::OpenMainGameWindow(), nullptr);
    EXPECT_EQ(Module1::GlobalView->Objects()->Count(), 0);
}

} // namespace

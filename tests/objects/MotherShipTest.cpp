/*
 * Checks how MotherShipClass::Animate moves and animates the ship, starting from a fixture that
 * builds a two-shape ship on a virtual clock with a fixed random seed. On ordinary levels the ship
 * patrols sideways one unit per frame and turns one past each limit. On level 16 it follows a
 * four-arm boss path driven by mcounter, mdirx and mdiry, and in the invader game at level 17 it
 * swings vertically. Shape swaps are timed separately, by ticks against AnimCounter, so the tests
 * that check them advance the clock while the movement tests only count frames. The fixture's
 * destructor calls Module1::ResetAll, so globals set by a test do not reach the next one.
 */
#include "core/Module1.h"
#include "objects/MotherShipClass.h"
#include "platform/graphics/Picture.h"
#include "platform/input/Clock.h"
#include "platform/input/Random.h"
#include "platform/testing/VirtualClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using platform::New;
using platform::Picture;
using platform::Random;
using platform::Ref;

namespace {

// The tests treat a tick as a sixtieth of a second, so advancing the virtual clock by this many
// microseconds moves platform::Ticks() on by one.
constexpr double MicrosecondsPerTick = 1e6 / 60;

// A mothership as the game window sets it up: two shapes, Y 160, on a virtual clock and a
// seeded generator.
struct MotherShipTest : ::testing::Test {
    platform::testing::VirtualClock clock{1e6};
    Ref<MotherShipClass> ship = New<MotherShipClass>();

    // Seeding before New<Random>() makes the swap gaps repeat from run to run, and the shapes are
    // added to the mObject3D that Constructor leaves in place.
    MotherShipTest() {
        clock.Install();
        Random::UseTestSeed(16);
        Module1::r = New<Random>();
        Module1::myLevel = 1;
        ship->Constructor();
        ship->mObject3D->AddShapePicture(New<Picture>(8, 8, 32), 1);
        ship->mObject3D->AddShapePicture(New<Picture>(8, 8, 32), 1);
        ship->mObject3D->Position() = {0, 160, -20};
    }
    // Undoes the setup in reverse order, so no level, seed or installed clock carries into the
    // next test.
    ~MotherShipTest() override {
        Module1::ResetAll();
        Random::ClearTestSeed();
        clock.Uninstall();
    }

    platform::Vector3D& Position() { return ship->mObject3D->Position(); }
    // Only counts Animate calls and never moves the clock, so no deadline is passed and movement
    // can be checked without shape swaps.
    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            ship->Animate();
    }
};

} // namespace

TEST_F(MotherShipTest, ConstructorLeavesAnEmptyUnplacedLiveObject) {
    auto fresh = New<MotherShipClass>();
    // Read before Constructor so the expected AnimCounter, ten ticks past construction, can be
    // computed; the virtual clock does not move between the two calls.
    const int32_t built = platform::Ticks();
    fresh->Constructor();
    ASSERT_TRUE(fresh->mObject3D);
    EXPECT_TRUE(fresh->isalive);
    EXPECT_EQ(fresh->mObject3D->ShapeCount(), 0);
    EXPECT_EQ(fresh->mObject3D->Position().X, 0);
    EXPECT_EQ(fresh->mObject3D->Position().Y, 0);
    EXPECT_EQ(fresh->HitCount, 100);
    EXPECT_EQ(fresh->mdirx, 2);
    EXPECT_EQ(fresh->mdiry, 2);
    EXPECT_EQ(fresh->mcounter, 0);
    EXPECT_EQ(fresh->AnimCounter, built + 10);
    EXPECT_FALSE(fresh->Dir());
}

TEST_F(MotherShipTest, PatrolTurnsOnePastEachLimitAndStaysInRange) {
    struct Case {
        double startX;
        bool startDir;
        int frames;
        double x;
        bool dir;
    };
    // Cases run one after another on the same ship, each setting only X and direction. Patrol
    // steps one unit per frame with limits at ±200. From -200 heading left, one frame reaches
    // -201, past the limit, and turns; 402 more frames carry it to -201 + 402 = 201, where it
    // turns back.
    const Case cases[] = {
        {0, false, 1, -1, false},
        {-200, false, 1, -201, true}, // passes the limit and turns in the same frame
        {-200, false, 2, -200, true},
        {-200, false, 1 + 402, 201, false},
        {-200, false, 1 + 402 + 402, -201, true},
        {200, true, 1, 201, false},
        {199, true, 1, 200, true}, // reaching the limit is not passing it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "from " << c.startX << " dir " << c.startDir << " for " << c.frames);
        Position().X = c.startX;
        ship->Dir(c.startDir);
        Frames(c.frames);
        EXPECT_EQ(Position().X, c.x);
        EXPECT_EQ(ship->Dir(), c.dir);
    }

    // A long run from anywhere in range keeps within -201..201, at its Y and Z, and covers both
    // ends.
    Position() = {37, 160, -20};
    ship->Dir(true);
    // Both bounds start at 0, inside the range, so they end up holding only the extremes actually
    // reached.
    double low = 0;
    double high = 0;
    // One lap is 2 × 402 frames, and from X 37 heading right the far end is reached after 164 +
    // 402 frames, so 1500 frames must visit both ends.
    for (int frame = 0; frame < 1500; ++frame) {
        ship->Animate();
        low = std::min(low, Position().X);
        high = std::max(high, Position().X);
        ASSERT_EQ(Position().Y, 160);
        ASSERT_EQ(Position().Z, -20);
    }
    EXPECT_EQ(low, -201);
    EXPECT_EQ(high, 201);
    EXPECT_EQ(ship->HitCount, 100);
}

TEST_F(MotherShipTest, ShapesSwapOnlyAfterTheirDeadlineAtFiveToFifteenTicks) {
    const int32_t built = platform::Ticks();
    // A swap happens on the first Animate whose tick is strictly past AnimCounter, which then gets
    // a new deadline; between swaps the deadline must stay fixed.
    int32_t deadline = ship->AnimCounter;
    ASSERT_EQ(deadline, built + 10);

    std::vector<int32_t> gaps; // from a swap to the deadline it sets
    int shown = ship->mObject3D->Shape();
    for (int frame = 0; frame < 2000; ++frame) {
        // One tick per frame means each tick is seen once, so a swap lands exactly one tick after
        // its deadline is passed.
        clock.Advance(MicrosecondsPerTick);
        const int32_t now = platform::Ticks();
        ship->Animate();
        const bool swapped = ship->mObject3D->Shape() != shown;
        ASSERT_EQ(swapped, now > deadline) << "tick " << now << " deadline " << deadline;
        if (swapped) {
            gaps.push_back(ship->AnimCounter - now);
            deadline = ship->AnimCounter;
            shown = ship->mObject3D->Shape();
        } else {
            ASSERT_EQ(ship->AnimCounter, deadline);
        }
    }
    // More than 100 swaps give the seeded generator room to produce both extremes of the 5 to 15
    // tick gap.
    ASSERT_GT(gaps.size(), 100u);
    EXPECT_EQ(*std::min_element(gaps.begin(), gaps.end()), 5);
    EXPECT_EQ(*std::max_element(gaps.begin(), gaps.end()), 15);

    // Two frames within one tick swap at most once.
    clock.Advance(MicrosecondsPerTick * 20);
    // Twenty ticks passes any deadline, so this frame swaps; the next frame at the same tick must
    // not, because the new deadline is at least five ticks ahead.
    ship->Animate();
    shown = ship->mObject3D->Shape();
    ship->Animate();
    EXPECT_EQ(ship->mObject3D->Shape(), shown);
}

TEST_F(MotherShipTest, SwapGoesBackToTheFirstShapeFromAnyOther) {
    // A third shape makes index 2 valid. The 11.5 ticks pass the first deadline of construction
    // plus 10, and the later 16 ticks pass any gap of at most 15, so each Animate below swaps
    // exactly once.
    ship->mObject3D->AddShapePicture(New<Picture>(8, 8, 32), 1);
    ship->mObject3D->Shape(2);
    clock.Advance(MicrosecondsPerTick * 11.5);
    ship->Animate();
    EXPECT_EQ(ship->mObject3D->Shape(), 1); // only shape 1 goes back to 0
    clock.Advance(MicrosecondsPerTick * 16);
    ship->Animate();
    EXPECT_EQ(ship->mObject3D->Shape(), 0);
}

TEST_F(MotherShipTest, BossPatternTracesItsFourArmsFromTheLevelStart) {
    // Level 16 selects the boss pattern, which starts from the constructor's step of 2 on each
    // axis, so frame 1 lands at (2, 102).
    Module1::myLevel = 16;
    Position() = {0, 100, -20};
    struct Point {
        int frame;
        double x;
        double y;
    };
    const Point path[] = {{1, 2, 102},     {26, -48, 152}, {51, -98, 202}, {101, 2, 102},
                          {151, 102, 202}, {201, 2, 102},  {251, 102, 2},  {301, 2, 102},
                          {351, -98, 2},   {401, 2, 102},  {451, -98, 202}};
    // Points are checked cumulatively, each running only the frames since the previous one. An arm
    // spans 50 frames of 2-unit steps, for example from (2, 102) at frame 101 to (102, 202) at
    // frame 151.
    int done = 0;
    for (const Point& p : path) {
        Frames(p.frame - done);
        done = p.frame;
        EXPECT_EQ(Position().X, p.x) << "frame " << p.frame;
        EXPECT_EQ(Position().Y, p.y) << "frame " << p.frame;
        EXPECT_EQ(Position().Z, -20);
    }
    EXPECT_EQ(ship->HitCount, 100);
}

TEST_F(MotherShipTest, BossPatternCarriesOnFromItsStoredPhase) {
    // A first boss level left mid-lap; the next one places the ship afresh and keeps the phase.
    Module1::myLevel = 16;
    Position() = {0, 100, -20};
    // 76 frames stop the pattern partway through the arm between the points at frames 51 and 101.
    Frames(76);
    const int32_t counter = ship->mcounter;
    const int32_t dx = ship->mdirx;
    const int32_t dy = ship->mdiry;

    Module1::myLevel = 3;
    Frames(30); // patrolling leaves the pattern fields alone
    EXPECT_EQ(ship->mcounter, counter);
    EXPECT_EQ(ship->mdirx, dx);
    EXPECT_EQ(ship->mdiry, dy);

    Module1::myLevel = 16;
    // Placing the ship afresh shows the step is relative: one frame adds the stored mdirx and
    // mdiry to the new position and counts mcounter down by one.
    Position() = {0, 100, -20};
    ship->Animate();
    EXPECT_EQ(Position().X, dx);
    EXPECT_EQ(Position().Y, 100 + dy);
    EXPECT_EQ(ship->mcounter, counter - 1);
}

TEST_F(MotherShipTest, InvaderGamePatternSwingsAHundredEitherWayFromWhereItBegan) {
    Module1::isInvaderGame = true;
    Module1::myLevel = 15;
    Position() = {0, 160, -20};
    // 123 frames of level-15 patrol leave X away from 0, so the X check below is measured from
    // wherever the pattern began.
    Frames(123); // the patrol brings it somewhere
    const double startX = Position().X;
    Module1::myLevel = 17;
    double low = 1e9;
    double high = -1e9;
    // The expected Y bounds centre on 162, the Y after the first 2-unit step, and X ends 2 past
    // its start after these 801 frames.
    for (int frame = 0; frame < 801; ++frame) {
        ship->Animate();
        low = std::min(low, Position().Y);
        high = std::max(high, Position().Y);
    }
    EXPECT_EQ(low, 160 + 2 - 100);
    EXPECT_EQ(high, 160 + 2 + 100);
    EXPECT_EQ(Position().X, startX + 2); // two whole figures past the first step
}

TEST_F(MotherShipTest, HiddenShipSwapsShapesButStandsStillAtAnyLevel) {
    // Position is reset on each pass, while mcounter and direction carry over from the previous
    // level and must stay unchanged while the ship is hidden.
    for (int level : {1, 15, 16, 20}) {
        SCOPED_TRACE(testing::Message() << "level " << level);
        Module1::myLevel = level;
        Position() = {-200, 100, -20};
        ship->mObject3D->Visible(false);
        const int32_t counter = ship->mcounter;
        const bool dir = ship->Dir();

        int swaps = 0;
        for (int frame = 0; frame < 60; ++frame) {
            clock.Advance(MicrosecondsPerTick);
            const int before = ship->mObject3D->Shape();
            ship->Animate();
            swaps += ship->mObject3D->Shape() != before;
        }
        // Sixty ticks with gaps of at most 15 ticks force at least three swaps, even though the
        // ship never moves.
        EXPECT_GE(swaps, 3);
        EXPECT_EQ(Position().X, -200);
        EXPECT_EQ(Position().Y, 100);
        EXPECT_EQ(ship->mcounter, counter);
        EXPECT_EQ(ship->Dir(), dir);

        ship->mObject3D->Visible(true);
        // A single visible frame moves it, so standing still came from being hidden and not from
        // where it was placed.
        ship->Animate();
        EXPECT_NE(Position().X, -200);
    }
}

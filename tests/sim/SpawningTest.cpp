/*
 * Checks when the main game spawns a bonus cube, a random asteroid and a twinkling star, driving a
 * real window and its game thread frame by frame on the virtual clock. Each test opens the window,
 * quiets it and runs one frame so the engine exists. It then moves a Module1 timer or count to
 * force the event and reads the result off the engine, the view and the score label. Module1
 * values are process globals, so the star test puts StarCount back after each case.
 */
#include "tests/support/SimHarness.h"

#include "core/Module1.h"
#include "game/GameThread.h"
#include "objects/BonusClass.h"
#include "objects/EnemyShipClass.h"
#include "objects/MotherShipClass.h"
#include "objects/ShipObject.h"
#include "platform/gl/View.h"
#include "platform/input/Clock.h"
#include "platform/scene/Group3D.h"
#include "windows/Window1.h"

#include <gtest/gtest.h>

#include <algorithm>

using platform::Ref;

namespace {

class Spawning : public sim::SimGame {
protected:
    // Only top-level items count; an object nested inside another group is reported as absent.
    bool InView(const Ref<platform::Object3D>& object) {
        const auto& items = Window()->View.Objects()->Items();
        return std::find(items.begin(), items.end(), object) != items.end();
    }
};

TEST_F(Spawning, ADueBonusCubeComesUnmovedAndACaughtOneIsSpentInTheSameFrame) {
    Open();
    Quiet();
    ASSERT_TRUE(RunFrames(1));
    GameThread& engine = *Engine();
    // A bonus time of now makes the cube due on the very next frame.
    Module1::NextBonusTime = platform::Ticks();

    ASSERT_TRUE(RunFrames(1));
    ASSERT_TRUE(engine.myBonus);
    Ref<BonusClass> cube = engine.myBonus;
    EXPECT_TRUE(InView(cube->mObject3D));
    // An orientation W of exactly 1 means no rotation has been applied yet.
    EXPECT_EQ(cube->mObject3D->Orientation().W, 1.0) << "not turned in the frame it came";

    // Putting the cube on the ship makes the next frame catch it.
    cube->mObject3D->Position() = Ship().mObject3D->Position();
    const long long score = Score();
    const int32_t lives = Module1::mylives;
    ASSERT_TRUE(RunFrames(1));
    const int32_t caughtAt = platform::Ticks();

    EXPECT_TRUE(engine.myBonus.IsNull());
    EXPECT_FALSE(InView(cube->mObject3D));
    // The kind decides where it went: points, a life, or the first slot.
    const bool points = Score() - score == 1025;
    const bool life = Module1::mylives == lives + 1 && Score() - score == 25;
    // Only the score change tells the kinds apart: 1025 for the points kind and 25 for the other
    // two, which differ by the extra life or by slot 0 holding a kind of 3 or more.
    const bool queued = Module1::myBonusPicks(0) >= 3 && Score() - score == 25;
    EXPECT_TRUE(points || life || queued)
        << "score +" << Score() - score << ", slot 0 " << Module1::myBonusPicks(0);
    // A catch schedules the next cube between 500 and 2500 ticks later.
    EXPECT_GE(Module1::NextBonusTime, caughtAt + 500);
    EXPECT_LE(Module1::NextBonusTime, caughtAt + 2500);
}

TEST_F(Spawning, AMissedCubeGoesWhenItsTimeIsUpAndSetsTheNextOne) {
    Open();
    Quiet();
    ASSERT_TRUE(RunFrames(1));
    GameThread& engine = *Engine();
    Module1::NextBonusTime = platform::Ticks();
    ASSERT_TRUE(RunFrames(1));
    ASSERT_TRUE(engine.myBonus);
    Ref<BonusClass> cube = engine.myBonus;
    cube->mObject3D->Position().Y = 200; // out of the ship's reach
    const int32_t cameAt = platform::Ticks();
    const long long score = Score();

    // 30e6 microseconds of virtual time is far longer than the cube's lifetime, so a timeout means
    // it never expired.
    ASSERT_TRUE(RunUntil([&] { return engine.myBonus.IsNull(); }, 30e6));
    const int32_t goneAt = platform::Ticks();

    // The cube lives 1000 ticks; the 3 extra ticks allow for the frame that notices it.
    EXPECT_GE(goneAt - cameAt, 1000);
    EXPECT_LE(goneAt - cameAt, 1003);
    EXPECT_EQ(Score(), score);
    EXPECT_GE(Module1::NextBonusTime, goneAt + 500);
    EXPECT_LE(Module1::NextBonusTime, goneAt + 2500);
}

TEST_F(Spawning, TheRandomAsteroidComesOnTimeWithoutCountingAsARelease) {
    Open();
    Quiet(); // the mothership is hidden: asteroids come all the same
    ASSERT_TRUE(RunFrames(1));
    GameThread& engine = *Engine();
    const int32_t sent = Module1::mEnemiesSent;
    // Set 30 ticks ahead so the first frame runs before the asteroid is due.
    Module1::randomastroidcounter = platform::Ticks() + 30;
    ASSERT_TRUE(RunFrames(1));
    EXPECT_EQ(engine.mEnemyShips.Count(), 0) << "not before its time";

    ASSERT_TRUE(RunUntil([&] { return engine.mEnemyShips.Count() > 0; }, 2e6));
    const int32_t cameAt = platform::Ticks();
    ASSERT_EQ(engine.mEnemyShips.Count(), 1);
    const Ref<EnemyShipClass> rock = engine.mEnemyShips(0);
    // The rock must carry type 206, sit at the mothership's depth and leave mEnemiesSent alone,
    // since a random asteroid is no release.
    EXPECT_EQ(rock->myType, 206);
    EXPECT_EQ(rock->mObject3D->Position().Z, Mother().mObject3D->Position().Z);
    EXPECT_TRUE(InView(rock->mObject3D));
    EXPECT_EQ(Module1::mEnemiesSent, sent);
    // The next asteroid is rescheduled 3000 to 6000 ticks after this one came.
    EXPECT_GE(Module1::randomastroidcounter, cameAt + 3000);
    EXPECT_LE(Module1::randomastroidcounter, cameAt + 6000);
}

TEST_F(Spawning, OneRandomStarTwinklesAmongTheFirstStarCount) {
    struct Case {
        int32_t starCount; // as the preferences give it while the game runs
        int maxMoved;
    };
    // 25 stars made: the last clone never moves. A hand-edited count below 1 moves none; one
    // above the stars made must not fail.
    const Case cases[] = {{25, 25}, {0, 0}, {40, 26}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.starCount);
        Window1& window = Open();
        Quiet();
        // Open builds 26 stars whatever StarCount is set to afterwards, so z holds each star's
        // depth before any frame runs.
        ASSERT_EQ(window.mStars.Count(), 26);
        std::vector<double> z;
        for (const auto& star : window.mStars)
            z.push_back(star->Position().Z);
        Module1::StarCount = c.starCount;

        // 300 frames give the random pick many draws; any star whose depth changed counts as
        // moved.
        ASSERT_TRUE(RunFrames(300));

        int moved = 0;
        for (int i = 0; i < window.mStars.Count(); ++i) {
            if (window.mStars(i)->Position().Z != z[static_cast<std::size_t>(i)])
                ++moved;
        }
        EXPECT_LE(moved, c.maxMoved);
        if (c.starCount == 25) {
            EXPECT_EQ(window.mStars(25)->Position().Z, z[25]);
            EXPECT_GT(moved, 15) << "300 draws among 25 stars reach most of them";
        }
        // Closing and then running 100 ms of virtual time lets the window end before the next case
        // opens a fresh one.
        window.Close();
        RunFor(100e3);
        Module1::StarCount = 25;
    }
}

} // namespace

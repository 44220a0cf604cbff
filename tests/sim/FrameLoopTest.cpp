#include "tests/support/SimHarness.h"

#include "core/Module1.h"
#include "game/GameThread.h"
#include "objects/EnemyShipClass.h"
#include "objects/MotherShipClass.h"
#include "platform/app/Windows.h"
#include "platform/input/Clock.h"
#include "windows/Window1.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

using platform::Ref;

namespace {

using FrameLoop = sim::SimGame;

constexpr int Puffs = 10;

TEST_F(FrameLoop, FramesLastMoreThanTheirTimeRenderOnceAndSleepBetween) {
    Open();
    Quiet();
    ASSERT_TRUE(RunFrames(2));
    GameThread& engine = *Engine();
    const std::size_t rendersBefore = Renders().size();
    const std::int64_t framesBefore = engine.FrameCount();
    const std::int64_t slicesBefore = harness->Slices();

    ASSERT_TRUE(RunFrames(30));

    const std::int64_t frames = engine.FrameCount() - framesBefore;
    EXPECT_EQ(Renders().size() - rendersBefore, static_cast<std::size_t>(frames));
    for (std::size_t i = rendersBefore; i + 1 < Renders().size(); ++i)
        EXPECT_GT(Renders()[i + 1] - Renders()[i], 16250.0) << "render " << i;
    // A quiet frame wakes the thread once per exhaust puff, once for its pacing and once at the
    // end of the pass: the wait is a sleep to a deadline, not a round of polls.
    EXPECT_LE(harness->Slices() - slicesBefore, frames * (Puffs + 2));
}

TEST_F(FrameLoop, AFrameThatRunsLongIsFollowedAtOnce) {
    Open();
    Quiet();
    ASSERT_TRUE(RunFrames(2));
    GameThread& engine = *Engine();
    // A handler at the first yield of the next frame holds it up for 30 ms.
    const std::int64_t frames = engine.FrameCount();
    harness->AtYield(harness->Yields() + 1, [this] { harness->Clock().Set(Now() + 30000); });
    ASSERT_TRUE(RunFrames(2));
    ASSERT_EQ(engine.FrameCount(), frames + 2);
    const std::vector<double>& r = Renders();
    const double longGap = r[r.size() - 2] - r[r.size() - 3];
    const double nextGap = r[r.size() - 1] - r[r.size() - 2];
    EXPECT_GE(longGap, 30000.0);
    // The next frame starts right after the long one and is not shortened to catch up.
    EXPECT_GT(nextGap, 16250.0);
    EXPECT_LT(nextGap, 17000.0);
}

TEST_F(FrameLoop, PauseStopsFramesButNotTheDeadlinesInTicks) {
    Window1& window = Open();
    Module1::NextBonusTime = std::numeric_limits<int32_t>::max();
    ASSERT_TRUE(RunFrames(2));
    GameThread& engine = *Engine();
    Module1::myreleaseRate = 60; // one second
    const auto asteroids = [&engine] {
        return std::count_if(engine.mEnemyShips.begin(), engine.mEnemyShips.end(),
                             [](const Ref<EnemyShipClass>& e) { return e->myType == 206; });
    };

    window._mnuPause_Action();
    ASSERT_TRUE(Module1::isPaused);
    const std::int64_t frames = engine.FrameCount();
    const std::size_t renders = Renders().size();
    const int enemies = engine.mEnemyShips.Count();
    const int32_t sent = Module1::mEnemiesSent;
    const double motherX = Mother().mObject3D->Position().X;
    const auto asteroidsBefore = asteroids();
    Module1::randomastroidcounter = platform::Ticks() + 60;
    const std::int64_t slices = harness->Slices();

    RunFor(2e6);

    EXPECT_EQ(engine.FrameCount(), frames);
    EXPECT_EQ(Renders().size(), renders);
    EXPECT_EQ(engine.mEnemyShips.Count(), enemies);
    EXPECT_EQ(Mother().mObject3D->Position().X, motherX);
    // Waiting paused sleeps in steps of a few milliseconds.
    EXPECT_LE(harness->Slices() - slices, 2e6 / 4000 + 2);

    window._mnuPause_Action();
    const int32_t resumedAt = platform::Ticks();
    EXPECT_GE(Module1::NextBonusTime, resumedAt + 500);
    EXPECT_LE(Module1::NextBonusTime, resumedAt + 2500);
    ASSERT_TRUE(RunFrames(1));
    // Both fell due during the pause and come in the first frame after it.
    EXPECT_EQ(asteroids(), asteroidsBefore + 1);
    EXPECT_EQ(Module1::mEnemiesSent, sent + 1);
    EXPECT_GE(Module1::randomastroidcounter, resumedAt + 3000);
}

// The window closes at a yield somewhere in a frame: the rest of the frame does not run, nothing
// opens a window, and the thread ends.
TEST_F(FrameLoop, ClosingTheWindowAtAnyYieldOfAFrameEndsTheThread) {
    for (int offset = 1; offset <= Puffs + 3; ++offset) {
        SCOPED_TRACE(offset);
        Window1& window = Open();
        Quiet();
        ASSERT_TRUE(RunFrames(2));
        Ref<GameThread> engine = window.myGameEngine;
        const std::size_t renders = Renders().size();
        harness->AtYield(harness->Yields() + offset, [&window] { window.Close(); });

        RunFor(200e3);

        EXPECT_TRUE(Window().IsNull());
        EXPECT_EQ(platform::Windows::OpenCount(), 0);
        EXPECT_EQ(engine->State(), platform::Thread::ThreadState::Finished);
        EXPECT_LE(Renders().size(), renders + 1) << "no frame after the one under way";
        EXPECT_TRUE(engine->mEnemyShips.Empty());
        harness->ProcessEvents();
    }
}

// A new game starts while the thread of the old one waits at a yield: the old thread stops there
// and its enemies go without acting on the new game.
TEST_F(FrameLoop, AnOldThreadEndsWhenANewGameHasStarted) {
    Window1& first = Open();
    Quiet();
    ASSERT_TRUE(RunFrames(2));
    Ref<GameThread> old = first.myGameEngine;
    for (double x : {-150.0, 0.0, 150.0})
        Place(113, x, 90);
    Ref<Window1> second;
    harness->AtYield(harness->Yields() + 3, [&] {
        first.Close();
        second = platform::Windows::Get<Window1>();
    });

    ASSERT_TRUE(RunUntil([&] { return second && !Window().IsNull(); }, 1e6));
    ASSERT_TRUE(RunFrames(5));

    EXPECT_EQ(old->State(), platform::Thread::ThreadState::Finished);
    EXPECT_TRUE(old->mEnemyShips.Empty());
    EXPECT_LT(old->FrameCount(), 4);
    ASSERT_TRUE(Engine());
    EXPECT_NE(Engine(), old.Get());
    EXPECT_GE(Engine()->FrameCount(), 5);
    EXPECT_EQ(Module1::miniBossCount, 3);
    EXPECT_EQ(Module1::myLevel, 1);
    EXPECT_FALSE(Module1::GameOver);
}

TEST_F(FrameLoop, GameOverDuringAFrameSkipsItsRenderAndEndsTheThread) {
    Window1& window = Open();
    Quiet();
    ASSERT_TRUE(RunFrames(2));
    Ref<GameThread> engine = window.myGameEngine;
    const std::int64_t frames = engine->FrameCount();
    const std::size_t renders = Renders().size();
    harness->AtYield(harness->Yields() + 2, [] { Module1::GameOver = true; });

    RunFor(100e3);

    EXPECT_EQ(engine->State(), platform::Thread::ThreadState::Finished);
    EXPECT_EQ(engine->FrameCount(), frames + 1);
    EXPECT_EQ(Renders().size(), renders);
}

// The level picker runs the level step on the main thread at a yield in the middle of the enemy
// walk: the formation it appends is not visited by the frame under way.
TEST_F(FrameLoop, EnemiesAppendedDuringTheWalkWaitForTheNextFrame) {
    Window1& window = Open();
    Quiet();
    ASSERT_TRUE(RunFrames(2));
    GameThread& engine = *Engine();
    for (double x : {-100.0, 0.0, 100.0})
        Place(11, x, 100);
    bool stepped = false;
    // The first yield ends the pass under way; the second follows the first enemy of the walk.
    harness->AtYield(harness->Yields() + 2, [&] {
        Module1::myLevel = 10;
        window.NextLevel();
        const platform::Vector3D mother = Mother().mObject3D->Position();
        ASSERT_EQ(engine.mEnemyShips.Count(), 3 + 32);
        for (int k = 0; k < 32; ++k) {
            const platform::Vector3D at = engine.mEnemyShips(3 + k)->mObject3D->Position();
            EXPECT_EQ(at.X, mother.X + 20 * (k / 4 + 1)) << k;
            EXPECT_EQ(at.Y, mother.Y - 20 * (k % 4 + 1)) << k;
        }
        stepped = true;
    });

    ASSERT_TRUE(RunUntil([&] { return stepped; }, 1e6));
    ASSERT_TRUE(RunFrames(2));
    EXPECT_EQ(Module1::myLevel, 11);
    EXPECT_EQ(engine.mEnemyShips.Count(), 3 + 32);
    EXPECT_NE(engine.mEnemyShips(3)->mObject3D->Position().X, Mother().mObject3D->Position().X + 20)
        << "the next frames move them";
}

} // namespace

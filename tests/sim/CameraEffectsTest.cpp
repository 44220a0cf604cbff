/*
 * Simulation tests for the camera effects: the game thread runs frame by frame under the SimGame
 * harness, and the tests check the level 3 roll, the level 14 bob, the end-of-game shake and the
 * freeze while paused. OnLevel opens a game, lets one frame run and then writes Module1::myLevel
 * directly. Each test then seeds the engine's effect counters, because their starting values
 * decide which pattern the frames follow. Offsets records the camera's drift from where it stood
 * before the sampled frames.
 */
#include "tests/support/SimHarness.h"

#include "core/Module1.h"
#include "game/GameThread.h"
#include "platform/errors/Ref.h"
#include "platform/gl/View.h"
#include "platform/scene/Object3D.h"
#include "windows/Window1.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using platform::New;
using platform::Object3D;
using platform::Ref;

namespace {

class CameraEffects : public sim::SimGame {
protected:
    // Returns the live camera, so reads made after more frames see where it has moved.
    Object3D& Camera() { return *Window()->View.Camera(); }

    // Starts a quiet game and puts it on the level without the level step (no scene, no undo).
    GameThread& OnLevel(int32_t level) {
        Open();
        Quiet();
        // One frame runs before the level is set so the thread and its scene are already going;
        // writing myLevel afterwards skips the level step entirely.
        EXPECT_TRUE(RunFrames(1));
        Module1::myLevel = level;
        return *Engine();
    }

    // The camera's offset from where it stood, in X or Y, after each of n frames.
    std::vector<double> Offsets(int n, bool inX) {
        // The rest position is taken once, before any sampled frame, so each entry is a cumulative
        // drift and not a per-frame step.
        const double rest = inX ? Camera().Position().X : Camera().Position().Y;
        std::vector<double> offsets;
        for (int i = 0; i < n; ++i) {
            EXPECT_TRUE(RunFrames(1));
            offsets.push_back((inX ? Camera().Position().X : Camera().Position().Y) - rest);
        }
        return offsets;
    }
};

TEST_F(CameraEffects, LevelThreeRocksTheCameraAndTurnsBackPastFourTenthsOfARadian) {
    GameThread& engine = OnLevel(3);
    // Zeroing the sum makes the turn frames predictable: at 0.005 a frame the sum first passes 0.4
    // around frame 80, and the way back from +0.4 past -0.4 takes about 160 more frames; the
    // tolerance of one frame absorbs rounding in the running sum.
    engine.rockingcount = 0.0;
    // The reference starts at the camera's orientation and gets the same rolls, so it gives the
    // expected final orientation without the test needing to know quaternion arithmetic.
    auto reference = New<Object3D>();
    reference->Orientation() = Camera().Orientation();
    const platform::Quaternion before = Camera().Orientation();

    std::vector<double> sums;
    for (int i = 0; i < 260; ++i) {
        ASSERT_TRUE(RunFrames(1));
        sums.push_back(engine.rockingcount);
    }

    // Every frame rolls by 0.005 one way; the way changes right after the sum has passed 0.4
    // either side, and only then.
    double previous = 0.0;
    double direction = 1.0;
    std::vector<int> turns;
    for (std::size_t i = 0; i < sums.size(); ++i) {
        const double step = sums[i] - previous;
        ASSERT_NEAR(step, 0.005 * direction, 1e-12) << "frame " << i + 1;
        reference->Roll(step > 0 ? 0.005 : -0.005);
        if (sums[i] > 0.4 || sums[i] < -0.4) {
            direction = -direction;
            turns.push_back(static_cast<int>(i) + 1);
        }
        previous = sums[i];
    }
    ASSERT_EQ(turns.size(), 2u);
    EXPECT_EQ(turns[0], 80);
    EXPECT_NEAR(turns[1] - turns[0], 160, 1);
    const platform::Quaternion& q = Camera().Orientation();
    const platform::Quaternion& r = reference->Orientation();
    EXPECT_NEAR(q.W, r.W, 1e-9);
    EXPECT_NEAR(q.X, r.X, 1e-9);
    EXPECT_NEAR(q.Y, r.Y, 1e-9);
    EXPECT_NEAR(q.Z, r.Z, 1e-9);
    // This keeps the match with the reference from passing when neither orientation has moved at
    // all.
    EXPECT_GT(std::abs(q.W - before.W) + std::abs(q.X - before.X) + std::abs(q.Y - before.Y) +
                  std::abs(q.Z - before.Z),
              1e-3)
        << "the camera stands rolled";
}

TEST_F(CameraEffects, LevelFourteenBobsTheCameraFromThePhaseItFinds) {
    struct Case {
        int32_t phase;
        std::vector<double> offsets;
    };
    // The offsets are cumulative. For phase 0 the per-frame steps are +5, 0, 0, -5 and then
    // repeat. Phase 1 enters the same four-frame cycle one step later: 0, 0, -5, +5, and so on.
    const Case cases[] = {
        {0, {5, 5, 5, 0, 5, 5, 5, 0}},
        {1, {0, 0, -5, 0, 0, 0, -5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phase);
        GameThread& engine = OnLevel(14);
        engine.ShakeIt = c.phase;
        engine.ShakerRotateCount = 0;
        const std::vector<double> offsets = Offsets(static_cast<int>(c.offsets.size()), false);
        EXPECT_EQ(offsets, c.offsets);
        // The engine keeps the running sum of applied bobs, so it should equal the last cumulative
        // offset.
        EXPECT_EQ(engine.ShakerRotateCount, offsets.back());
        // The game is closed and given 100 ms before the next case opens a fresh one with its own
        // counters.
        Window()->Close();
        RunFor(100e3);
    }
}

TEST_F(CameraEffects, TheEndShakeDiesDownAndLeavesItsSumForTheVictoryStep) {
    GameThread& engine = OnLevel(16);
    engine.ShakeIt = 0;
    engine.ShakerRotateCount = 0;
    // All three counters start at zero so the expected sums below begin at 0 and shakeitcount
    // counts exactly the sampled frames.
    engine.shakeitcount = 0;
    engine.doEndGameShake = true;

    const std::vector<double> offsets = Offsets(130, true);

    // Frame k (from 1) swings out on odd frames and back on even ones, by the amplitude of k.
    const auto expected = [](int frame) {
        // The amplitude steps down every 25 frames: 7, 6, 4, 2, 1 and finally 0.
        const int a = frame < 25    ? 7
                      : frame < 50  ? 6
                      : frame < 75  ? 4
                      : frame < 100 ? 2
                      : frame < 125 ? 1
                                    : 0;
        // Paired frames of one band cancel out. Frame 49 goes out by 6, but frame 50 comes back by
        // only 4, leaving +2. Frame 99 goes out by 2 and frame 100 comes back by 1, leaving +1.
        // That is why the shake ends 3 off centre.
        return frame % 2 == 1 ? a : -a;
    };
    double sum = 0;
    for (int k = 1; k <= 130; ++k) {
        sum += expected(k);
        EXPECT_EQ(offsets[k - 1], sum) << "frame " << k;
    }
    EXPECT_EQ(engine.ShakerRotateCount, 3);
    EXPECT_EQ(offsets.back(), 3);
    EXPECT_EQ(engine.shakeitcount, 130);
}

TEST_F(CameraEffects, NothingMovesTheCameraWhilePaused) {
    GameThread& engine = OnLevel(14);
    engine.doEndGameShake = true;
    Module1::isPaused = true;
    const platform::Vector3D at = Camera().Position();
    // With doEndGameShake set and level 14 bobbing, a full second of paused time must still leave
    // the camera and the shake counter untouched.
    RunFor(1e6);
    EXPECT_EQ(Camera().Position().X, at.X);
    EXPECT_EQ(Camera().Position().Y, at.Y);
    EXPECT_EQ(engine.shakeitcount, 0);
}

} // namespace

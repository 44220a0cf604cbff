/*
 * Simulation tests for the player's firing and for what bullets, enemies and the mothership do to
 * each other, run through the SimGame harness. The fixture's Start opens a game and runs two
 * frames. Shoot creates bullets the way the ship's own shot does, and PressFire wraps one
 * press-and-release of the fire key. The cases cover the in-flight limit and bursts, bullet hits
 * with scoring and explosions, the impact flashes, the mothership's release interval and quota,
 * and the release height on later levels. Cases in a loop close their window and run 100 ms before
 * the next one reopens.
 */
#include "tests/support/SimHarness.h"

#include "core/Module1.h"
#include "effects/fxClass.h"
#include "game/GameThread.h"
#include "objects/BulletExplodeClass.h"
#include "objects/EnemyShipClass.h"
#include "objects/MotherShipClass.h"
#include "objects/ShipBulletObject.h"
#include "objects/ShipObject.h"
#include "platform/input/Clock.h"
#include "platform/scene/Object3D.h"
#include "windows/Window1.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

using platform::Ref;
using platform::Vector3D;

namespace {

// Key code that the harness presses and releases as the fire key.
constexpr int Space = 49;

class Combat : public sim::SimGame {
protected:
    // A quiet game, two frames in.
    Window1& Start() {
        Window1& window = Open();
        Quiet();
        EXPECT_TRUE(RunFrames(2));
        return window;
    }

    // Bullets at the ship, as its own shot makes them.
    std::vector<Ref<ShipBulletObject>> Shoot(int count) {
        std::vector<Ref<ShipBulletObject>> made;
        for (int i = 0; i < count; ++i) {
            Ship().CreateNewBullet(1);
            // CreateNewBullet appends to Module1::mBullets, so the element at Ubound is the one
            // just made.
            made.push_back(Module1::mBullets(Module1::mBullets.Ubound()));
        }
        return made;
    }

    // Presses the fire key for one frame, then lets it go for one; the bullets it added.
    int PressFire() {
        // Only the pressed frame's additions are counted. The release frame that follows makes the
        // next press a fresh one.
        const int before = Module1::mBullets.Count();
        keys.Press(Space);
        EXPECT_TRUE(RunFrames(1));
        const int added = Module1::mBullets.Count() - before;
        keys.Release(Space);
        EXPECT_TRUE(RunFrames(1));
        return added;
    }
};

TEST_F(Combat, ABurstSendsEightBulletsOnHeadings45DegreesApart) {
    Start();
    // With two bursts stored, one press spends exactly one burst and leaves one.
    Module1::specialbulletcount = 2;
    keys.Press(Space);
    ASSERT_TRUE(RunFrames(1));

    ASSERT_EQ(Module1::mBullets.Count(), 8);
    EXPECT_EQ(Module1::specialbulletcount, 1);
    std::vector<Vector3D> from;
    // Starting positions are kept so the next frame's move gives each bullet's heading and speed.
    for (const Ref<ShipBulletObject>& bullet : Module1::mBullets)
        from.push_back(bullet->mObject3D->Position());
    ASSERT_TRUE(RunFrames(1));
    ASSERT_EQ(Module1::mBullets.Count(), 8) << "holding the key fires once";

    std::vector<double> headings;
    for (int i = 0; i < 8; ++i) {
        const Vector3D step = Module1::mBullets(i)->mObject3D->Position() - from[i];
        // Each bullet moves 5 units per frame, whatever its heading.
        EXPECT_NEAR(std::hypot(step.X, step.Y), 5.0, 0.01);
        double degrees = std::atan2(step.Y, step.X) * 180 / std::numbers::pi;
        // atan2 gives degrees in (-180, 180]; adding 360 to negatives maps all headings into [0,
        // 360) so sorting finds the 45-degree spacing.
        headings.push_back(degrees < 0 ? degrees + 360 : degrees);
    }
    std::sort(headings.begin(), headings.end());
    for (int i = 0; i + 1 < 8; ++i)
        EXPECT_NEAR(headings[i + 1] - headings[i], 45.0, 0.5) << i;
    EXPECT_TRUE(std::any_of(headings.begin(), headings.end(), [](double h) {
        return std::abs(h - 90) < 0.5;
    })) << "one flies as a plain shot, straight up";
}

TEST_F(Combat, AFreshPressFiresWithinTheLimit) {
    struct Case {
        const char* name;
        int inFlight;
        int bursts;
        bool parked;
        int added;
        int burstsLeft;
    };
    // A fresh press fires while fewer than 15 bullets are in flight. A burst is checked against
    // that limit once and then adds all eight bullets, taking 14 up to 22. A press that fires
    // nothing leaves the stored burst unspent.
    const Case cases[] = {
        {"plain shot", 0, 0, false, 1, 0},
        {"fourteen in flight still allow one", 14, 0, false, 1, 0},
        {"fifteen in flight allow none", 15, 0, false, 0, 0},
        {"a burst passes the limit once tested", 14, 1, false, 8, 0},
        {"a spent press takes no burst", 15, 1, false, 0, 1},
        {"no shot while the ship is parked", 0, 1, true, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Window1& window = Start();
        Shoot(c.inFlight);
        Module1::specialbulletcount = c.bursts;
        if (c.parked)
            Ship().mObject3D->Position().X = 500;

        EXPECT_EQ(PressFire(), c.added);
        EXPECT_EQ(Module1::specialbulletcount, c.burstsLeft);
        window.Close();
        RunFor(100e3);
    }
}

TEST_F(Combat, HoldingTheKeyFiresOnceAndANewPressFiresAgain) {
    Start();
    keys.Press(Space);
    ASSERT_TRUE(RunFrames(5));
    EXPECT_EQ(Module1::mBullets.Count(), 1);
    keys.Release(Space);
    ASSERT_TRUE(RunFrames(1));
    keys.Press(Space);
    ASSERT_TRUE(RunFrames(1));
    EXPECT_EQ(Module1::mBullets.Count(), 2);
}

// Bullets and an enemy meet in the frame's enemy step: each live bullet inside the enemy is spent
// and, when the enemy can be shot, destroys it again and scores again.
TEST_F(Combat, BulletsThatMeetAnEnemyScoreItsWorthAndSetOffItsExplosion) {
    struct Case {
        const char* name;
        int32_t code;
        // The enemy is placed one of its own steps short of the meeting point, so its move in the
        // frame brings it onto it. For example, an invader stepping (4, 0, 0) starts 4 units to
        // the left.
        Vector3D ownStep; // the enemy's move in its own frame
        int bullets;
        int kills;
    };
    const Case cases[] = {
        {"one bullet in an invader", 11, {4, 0, 0}, 1, 1},
        {"two bullets in one invader", 11, {4, 0, 0}, 2, 2},
        {"a bomb cannot be shot", 107, {0, -6, 0}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Window1& window = Start();
        std::vector<Ref<ShipBulletObject>> bullets = Shoot(c.bullets);
        for (const auto& bullet : bullets)
            bullet->mObject3D->Position().Y += 80; // clear of the ship
        const platform::Object3D& lead = *bullets[0]->mObject3D;
        // The lead bullet's next position: its forward direction times its per-frame speed of 5.
        const Vector3D meet = lead.Position() + lead.Forward() * 5.0;
        Ref<EnemyShipClass> enemy = Place(c.code, meet.X - c.ownStep.X, meet.Y - c.ownStep.Y);
        const long long scoreBefore = Score();

        ASSERT_TRUE(RunFrames(1));

        for (const auto& bullet : bullets)
            EXPECT_FALSE(bullet->isalive);
        // Two bullets in one invader score its worth twice, because each spent bullet destroys it
        // again.
        EXPECT_EQ(Score() - scoreBefore, c.kills * static_cast<long long>(enemy->Worth));
        const auto explosions = Explosions(enemy->ExplosionType);
        // Every explosion is expected at the enemy's final position, and its count follows the
        // kills.
        EXPECT_EQ(static_cast<int>(explosions.size()), c.kills);
        for (const auto& fx : explosions) {
            EXPECT_EQ(fx->myX, enemy->mObject3D->Position().X);
            EXPECT_EQ(fx->myY, enemy->mObject3D->Position().Y);
        }
        EXPECT_EQ(enemy->isalive, c.kills == 0);
        EXPECT_EQ(Engine()->mEnemyShips.Count(), c.kills == 0 ? 1 : 0);

        // The spent bullets leave a flash each in the next frame, where they have moved to.
        const Vector3D spentAt = bullets[0]->mObject3D->Position();
        ASSERT_TRUE(RunFrames(1));
        EXPECT_EQ(Module1::mBullets.Count(), 0);
        ASSERT_EQ(Module1::mBulletExplode.Count(), c.bullets);
        // The flash appears where the spent bullet moved in its last frame, 5 units above where it
        // was spent.
        EXPECT_NEAR(Module1::mBulletExplode(0)->mObject3D->Position().Y, spentAt.Y + 5, 0.01);
        window.Close();
        RunFor(100e3);
    }
}

TEST_F(Combat, ImpactFlashesShowFiveFramesAndGo) {
    Start();
    std::vector<Ref<ShipBulletObject>> bullets = Shoot(1);
    // A bullet outside the field is retired in its own frame and leaves a flash.
    bullets[0]->mObject3D->Position().Y = 400; // beyond the field: it dies in its own frame
    ASSERT_TRUE(RunFrames(1));
    ASSERT_EQ(Module1::mBulletExplode.Count(), 1);
    Ref<BulletExplodeClass> flash = Module1::mBulletExplode(0);
    // The flash's shape advances one step per frame from 1 to 5 and is removed on the sixth frame.
    EXPECT_EQ(flash->mObject3D->Shape(), 1);
    ASSERT_TRUE(RunFrames(4));
    EXPECT_EQ(flash->mObject3D->Shape(), 5);
    EXPECT_EQ(Module1::mBulletExplode.Count(), 1);
    ASSERT_TRUE(RunFrames(1));
    EXPECT_EQ(Module1::mBulletExplode.Count(), 0);
}

TEST_F(Combat, TheMothershipReleasesTheQuotaAtTheIntervalAndTheLevelMovesOn) {
    Window1& window = Open();
    // Pushing the asteroid and bonus timers to the maximum leaves the mothership's releases as the
    // only thing that changes mEnemiesSent.
    Module1::randomastroidcounter = std::numeric_limits<int32_t>::max();
    Module1::NextBonusTime = std::numeric_limits<int32_t>::max();
    ASSERT_TRUE(RunFrames(1));
    Ship().DeathCounter = 1000000; // enemies pass the ship by
    // Level 1 begins with a quota of 20 releases.
    ASSERT_EQ(Module1::myReleaseMaxCount, 20);
    const int32_t interval = Module1::myreleaseRate;
    GameThread& engine = *Engine();

    std::vector<int32_t> releasedAt;
    int32_t seen = Module1::mEnemiesSent;
    bool offTheMothership = false;
    ASSERT_TRUE(RunUntil(
        [&] {
            // Each change of mEnemiesSent is a release. It is stamped with the tick count and must
            // sit exactly at the mothership, as the newest element of the enemy list.
            if (Module1::mEnemiesSent != seen) {
                releasedAt.push_back(platform::Ticks());
                const Vector3D at =
                    engine.mEnemyShips(engine.mEnemyShips.Ubound())->mObject3D->Position();
                const Vector3D mother = Mother().mObject3D->Position();
                if (at.X != mother.X || at.Y != mother.Y || at.Z != mother.Z)
                    offTheMothership = true;
                seen = Module1::mEnemiesSent;
            }
            return Module1::myLevel == 2;
        },
        120e6));

    // The last change is the twentieth release, whose level step puts the count back to 0.
    EXPECT_EQ(releasedAt.size(), 20u);
    for (std::size_t i = 0; i + 1 < releasedAt.size(); ++i)
        EXPECT_GT(releasedAt[i + 1] - releasedAt[i], interval) << i;
    EXPECT_FALSE(offTheMothership);
    EXPECT_EQ(Module1::mEnemiesSent, 0);
    // The level step raises the quota from 20 to 25 and shows the new level number in StaticText2.
    EXPECT_EQ(Module1::myReleaseMaxCount, 25);
    EXPECT_EQ(window.StaticText2.Text(), QStringLiteral("2"));
}

TEST_F(Combat, ReleasesStartAtTheMothershipAndOnLevelSixAbove) {
    for (int32_t level : {5, 6}) {
        SCOPED_TRACE(level);
        Window1& window = Start();
        // The mothership is made visible so releases come from it in this game.
        Mother().mObject3D->Visible(true);
        Module1::myLevel = level;
        // A negative interval makes a release due in every frame.
        Module1::myreleaseRate = -1; // one release every frame
        Module1::myReleaseMaxCount = 1000;
        ASSERT_TRUE(RunFrames(1));
        GameThread& engine = *Engine();
        ASSERT_EQ(engine.mEnemyShips.Count(), 1);
        const Vector3D at = engine.mEnemyShips(0)->mObject3D->Position();
        const Vector3D mother = Mother().mObject3D->Position();
        EXPECT_EQ(at.X, mother.X);
        // From level 6 on, a release starts 200 units above the mothership. At level 5 it starts
        // at the mothership itself.
        EXPECT_EQ(at.Y, mother.Y + (level == 6 ? 200 : 0));
        window.Close();
        RunFor(100e3);
    }
}

} // namespace

/*
 * Checks what losing the player's ship does in Window1's game: a life goes, an explosion is left
 * where the ship was, the ship is parked at X 500 and it comes back at (0, -160) about four
 * seconds later. Post-loss protection or an active shield keeps the life instead, and on the last
 * life a waiting shield may rescue the ship on a random draw. The ShipLoss fixture's RamShip
 * places an invader one step left of the ship, so the invader's next frame brings it onto the
 * ship. Time is driven through the harness in microseconds, and results are read from Module1, the
 * engine and the window.
 */
#include "tests/support/SimHarness.h"

#include "core/Module1.h"
#include "effects/fxClass.h"
#include "game/GameThread.h"
#include "objects/EnemyShipClass.h"
#include "objects/ShipObject.h"
#include "platform/input/Random.h"
#include "platform/scene/Object3D.h"
#include "windows/Window1.h"

#include <gtest/gtest.h>

#include <optional>

using platform::Ref;

namespace {

// An invader steps 4 units to the right in its own frame; placed 4 units left of the ship it
// stands on the ship when the frame tests contact.
constexpr int32_t Invader = 11;
constexpr double InvaderStep = 4;

class ShipLoss : public sim::SimGame {
protected:
    // Returns the placed enemy so that tests can check whether the contact destroyed it.
    Ref<EnemyShipClass> RamShip() {
        const platform::Vector3D at = Ship().mObject3D->Position();
        return Place(Invader, at.X - InvaderStep, at.Y);
    }
};

TEST_F(ShipLoss, ALostShipExplodesWhereItWasAndComesBackFourSecondsLater) {
    Window1& window = Open();
    Quiet();
    ASSERT_TRUE(RunFrames(2));
    // Captured before the ram because the ship is moved away once it is lost.
    const platform::Vector3D hitAt = Ship().mObject3D->Position();
    const Ref<platform::Picture> livesShown = window.myLivesPict;
    Ref<EnemyShipClass> enemy = RamShip();

    ASSERT_TRUE(RunFrames(1));
    const double lostAt = Now();

    EXPECT_EQ(Module1::mylives, 2);
    // The ram earns one point, even though it costs a life.
    EXPECT_EQ(Score(), 1);
    EXPECT_FALSE(enemy->isalive);
    EXPECT_EQ(Engine()->mEnemyShips.Count(), 0);
    // Two explosions result: one of type 100 at the ship's last position, and the enemy's own
    // explosion type.
    const auto explosions = Explosions(100);
    ASSERT_EQ(explosions.size(), 1u);
    EXPECT_EQ(explosions[0]->myX, hitAt.X);
    EXPECT_EQ(explosions[0]->myY, hitAt.Y);
    EXPECT_EQ(Explosions(enemy->ExplosionType).size(), 1u);
    // Parked out of play, keeping its height and depth.
    EXPECT_EQ(Ship().mObject3D->Position().X, 500);
    EXPECT_EQ(Ship().mObject3D->Position().Y, hitAt.Y);
    EXPECT_EQ(Ship().mObject3D->Position().Z, hitAt.Z);
    // The loss starts the protection counter at 450. A later test shows it dropping by one per
    // unpaused frame.
    EXPECT_EQ(Ship().DeathCounter, 450);
    EXPECT_EQ(window.Timer2.Mode(), 1);
    EXPECT_EQ(window.myLivesPict, livesShown) << "the spare ships change only at the respawn";

    // Runs to 3999 ms after the loss, when the ship is still parked. The next 2 ms passes the 4000
    // ms mark and the ship respawns.
    RunFor(lostAt + 3999e3 - Now());
    EXPECT_EQ(Ship().mObject3D->Position().X, 500);
    EXPECT_EQ(window.myLivesPict, livesShown);
    EXPECT_LT(Ship().DeathCounter, 450) << "the protection counts frames while parked";

    RunFor(2e3);
    EXPECT_EQ(Ship().mObject3D->Position().X, 0);
    EXPECT_EQ(Ship().mObject3D->Position().Y, -160);
    EXPECT_NE(window.myLivesPict, livesShown);
    EXPECT_EQ(window.Timer2.Mode(), 0);
}

TEST_F(ShipLoss, WhileProtectedOrShieldedTheShipKeepsItsLife) {
    struct Case {
        const char* name;
        int32_t deathCounter;
        int32_t shield;
        bool enemyDestroyed;
    };
    // Both cases keep all 3 lives. Protection (DeathCounter 300) leaves the enemy alive and scores
    // nothing, while a shield (ShieldCounter 200) destroys the enemy and scores 1.
    const Case cases[] = {
        {"protected after a loss", 300, 0, false},
        {"shielded", 0, 200, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Window1& window = Open();
        Quiet();
        ASSERT_TRUE(RunFrames(2));
        Ship().DeathCounter = c.deathCounter;
        Ship().ShieldCounter = c.shield;
        Ref<EnemyShipClass> enemy = RamShip();

        ASSERT_TRUE(RunFrames(1));

        EXPECT_EQ(Module1::mylives, 3);
        EXPECT_LT(Ship().mObject3D->Position().X, 500);
        EXPECT_EQ(enemy->isalive, !c.enemyDestroyed);
        EXPECT_EQ(Engine()->mEnemyShips.Count(), c.enemyDestroyed ? 0 : 1);
        EXPECT_EQ(Score(), c.enemyDestroyed ? 1 : 0);
        EXPECT_EQ(Explosions(100).size(), 0u);
        // Closing and running 0.1 s makes each case open a fresh window.
        window.Close();
        RunFor(100e3);
    }
}

// On the last life a waiting shield may save the ship: the draw decides, and the slot spent is
// the first that holds a shield.
TEST_F(ShipLoss, TheLastLifeIsRescuedByTheFirstWaitingShieldOnAGoodDraw) {
    int rescued = 0;
    int lost = 0;
    // Up to 12 rounds, stopping early once both outcomes have been seen.
    for (int round = 0; round < 12 && (rescued == 0 || lost == 0); ++round) {
        SCOPED_TRACE(round);
        Window1& window = Open();
        Quiet();
        ASSERT_TRUE(RunFrames(2));
        Module1::mylives = 1;
        // Index 0 is empty and indexes 1 and 2 both hold 3, so a rescue must spend index 1 and
        // leave index 2 full.
        Module1::myBonusPicks(0) = 0;
        Module1::myBonusPicks(1) = 3;
        Module1::myBonusPicks(2) = 3;
        RamShip();
        platform::Random::StartDrawLog();
        ASSERT_TRUE(RunFrames(1));
        platform::Random::StopDrawLog();

        std::optional<int> draw;
        for (const platform::Random::Draw& d : platform::Random::DrawLog()) {
            // The last draw in the range 1 to 100 in that frame is taken as the rescue draw.
            if (d.kind == platform::Random::DrawKind::InRange && d.lo == 1 && d.hi == 100)
                draw = static_cast<int>(d.result);
        }
        ASSERT_TRUE(draw.has_value()) << "the rescue draws on the last life";
        // A draw of 75 or less rescues the ship and 76 or more loses it. A rescue keeps the one
        // life and starts a 150-frame shield.
        if (*draw <= 75) {
            ++rescued;
            EXPECT_EQ(Module1::mylives, 1);
            EXPECT_EQ(Module1::myBonusPicks(1), 0);
            EXPECT_EQ(Module1::myBonusPicks(2), 3);
            EXPECT_TRUE(Ship().isShielded);
            EXPECT_EQ(Ship().ShieldCounter, 150);
            EXPECT_EQ(Explosions(100).size(), 0u);
        } else {
            ++lost;
            EXPECT_EQ(Module1::mylives, 0);
            EXPECT_EQ(Module1::myBonusPicks(1), 3);
            EXPECT_EQ(Explosions(100).size(), 1u);
        }
        window.Close();
        RunFor(100e3);
    }
    // Only a rescue is required, since 12 rounds need not produce a loss.
    EXPECT_GT(rescued, 0);
}

TEST_F(ShipLoss, TheGameEndsOnlyWhenTheLastShipsExplosionHasPlayedOut) {
    Window1& window = Open();
    Quiet();
    ASSERT_TRUE(RunFrames(2));
    Module1::mylives = 1;
    RamShip();
    ASSERT_TRUE(RunFrames(1));
    ASSERT_EQ(Module1::mylives, 0);
    ASSERT_EQ(Explosions(100).size(), 1u);
    const std::int64_t framesAtLoss = Engine()->FrameCount();

    bool earlyEnd = false;
    // Flags any sign of the end (a pause, game over or scene 100 queued) seen while the explosion
    // is still in the list. The wait is capped at 30 s of simulated time.
    ASSERT_TRUE(RunUntil(
        [&] {
            if (!Explosions(100).empty() &&
                (Module1::isPaused || Module1::GameOver || window.ShowThisCutScene == 100))
                earlyEnd = true;
            // The end step takes its clouds out with yields, then pauses for the scene.
            return Explosions(100).empty() && Module1::isPaused;
        },
        30e6));

    EXPECT_FALSE(earlyEnd);
    // More than 10 frames run between the loss and the end.
    EXPECT_GT(Engine()->FrameCount(), framesAtLoss + 10) << "play goes on meanwhile";
    EXPECT_FALSE(Module1::GameOver) << "the scene ends the game";
    EXPECT_EQ(window.ShowThisCutScene, 100);
    EXPECT_EQ(window.Timer1.Mode(), 1);
}

TEST_F(ShipLoss, APauseRightAfterALossKeepsTheProtectionButNotTheRespawnWaiting) {
    Window1& window = Open();
    Quiet();
    ASSERT_TRUE(RunFrames(2));
    RamShip();
    ASSERT_TRUE(RunFrames(1));
    ASSERT_EQ(Ship().DeathCounter, 450);
    // Pausing right after the loss: the respawn still runs on real time, but the protection
    // counter stops.
    window._mnuPause_Action();

    RunFor(4100e3);

    EXPECT_EQ(Ship().mObject3D->Position().X, 0) << "the respawn runs on real time";
    EXPECT_EQ(Ship().DeathCounter, 450) << "the protection counts frames only";
    window._mnuPause_Action();
    ASSERT_TRUE(RunFrames(10));
    // Ten unpaused frames take the counter from 450 to 440, one per frame.
    EXPECT_EQ(Ship().DeathCounter, 440);
}

} // namespace

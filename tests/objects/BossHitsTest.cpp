/*
 * Checks how ship bullets hit the level-16 mothership and type-113 mini-bosses, on a GameField
 * fixture with a main window and an ExplosionRecorder. The fixture puts the mothership at (0, 160,
 * -150) with 125 hits to go and three lives. It adds enemies to the window engine's ship list and
 * fires bullets so that one Animate call takes them to a chosen point. Each case sets
 * Module1::myLevel before animating, because the level decides which boss a bullet is tested
 * against. OpenWindow keeps the game window open for its scope, and several outcomes depend on
 * whether it is open. The last case checks the score label's arithmetic on its own.
 */
#include "core/Module1.h"
#include "objects/EnemyShipClass.h"
#include "objects/GameInterfaces.h"
#include "objects/MotherShipClass.h"
#include "objects/ShipBulletObject.h"
#include "objects/ShipObject.h"
#include "platform/errors/Ref.h"
#include "platform/testing/Harness.h"
#include "tests/support/GameStandIns.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using game_stand_ins::Box;
using game_stand_ins::ExplosionRecorder;
using game_stand_ins::GameField;
using game_stand_ins::OpenWindow;
using game_stand_ins::StandInMainWindow;
using platform::New;
using platform::Ref;

namespace {

// An enemy that counts its death steps.
struct CountingEnemy final : EnemyShipClass {
    // Counts the call before delegating, so the base death steps still run; cases read deathSteps
    // to see how many times a mini-boss was destroyed, which is twice when two bullets hit it in
    // one frame.
    void PreDestructor() override {
        ++deathSteps;
        EnemyShipClass::PreDestructor();
    }
    int deathSteps = 0;
};

struct BossHitsTest : GameField {
    StandInMainWindow window;
    ExplosionRecorder explosions;

    // Y 160 matches the HitAt(0, 160) targets, 125 is the count the level-16 case runs down to 0,
    // and three lives let a gained life show as 4.
    BossHitsTest() {
        mother().mObject3D->Position() = {0, 160, -150};
        mother().HitCount = 125;
        Module1::mylives = 3;
    }

    // Constructor() runs without a code and the type is overwritten afterwards. Worth 2500 makes a
    // mini-boss kill easy to tell apart in the score, and ExplosionType = type makes the recorder
    // show 113. The Box(20, 20, 5) bounds give 20 units each way, so an enemy at Y 62 spans Y 42
    // to 82. Appending to mEnemyShips puts the enemy in the list that the bullet walks.
    Ref<CountingEnemy> AddEnemy(int32_t type, double x, double y) {
        auto enemy = New<CountingEnemy>();
        enemy->Constructor();
        enemy->myType = type;
        enemy->Worth = 2500;
        enemy->ExplosionType = type;
        enemy->mObject3D->Position() = {x, y, -150};
        enemy->mObject3D->Bounds(Box(20, 20, 5));
        window.engine.mEnemyShips.Append(enemy);
        return enemy;
    }
    // A bullet whose first frame takes it to (x, y).
    Ref<ShipBulletObject> BulletReaching(double x, double y) {
        // The ship sits 5 units below the target, so the bullet's first frame brings it up to (x,
        // y); CreateNewBullet appends, so the new bullet is the one at Ubound.
        ship().mObject3D->Position().X = x;
        ship().mObject3D->Position().Y = y - 5;
        ship().CreateNewBullet(1);
        return Module1::mBullets(Module1::mBullets.Ubound());
    }
    // One bullet flies into (x, y) and is tested there once.
    Ref<ShipBulletObject> HitAt(double x, double y) {
        Ref<ShipBulletObject> bullet = BulletReaching(x, y);
        bullet->Animate();
        return bullet;
    }
    // The score is read back by parsing the label text, so it reflects only what was written to
    // the window.
    int Score() const { return window.score.toInt(); }
};

} // namespace

// Each of the 124 hits ends its bullet, adds 5 points (124 × 5 = 620) and makes a type-2
// explosion. The 125th hit adds 10005, raises the lives to 4 and hides the boss.
TEST_F(BossHitsTest, TheLevel16BossTakes124HitsAndIsDestroyedByThe125th) {
    OpenWindow open(window);
    Module1::myLevel = 16;
    // The shake counters start non-zero so that the destroying hit can be seen to reset them to 0.
    window.engine.ShakerRotateCount = 7;
    window.engine.shakeitcount = 9;
    for (int hit = 0; hit < 124; ++hit)
        ASSERT_FALSE(HitAt(0, 160)->isalive);
    EXPECT_EQ(Score(), 620);
    EXPECT_EQ(mother().HitCount, 1);
    EXPECT_EQ(explosions.Types(), std::vector<int32_t>(124, 2));
    EXPECT_TRUE(mother().mObject3D->Visible());
    EXPECT_EQ(Module1::mylives, 3);
    EXPECT_FALSE(window.engine.doEndGameShake);

    explosions.made.clear();
    mother().mObject3D->Position().X = 12; // the boss moves; its box follows
    // A bullet at X 20 still lies inside the box of the boss, which has moved to X 12.
    EXPECT_FALSE(HitAt(20, 160)->isalive);
    EXPECT_EQ(Score(), 10625);
    EXPECT_EQ(mother().HitCount, 0);
    EXPECT_EQ(Module1::mylives, 4);
    EXPECT_EQ(window.livesUpdates, 1);
    // The first explosion is at the bullet and the second at the boss: type 2 at (20, 160), then
    // type 8 at (12, 160).
    ASSERT_EQ(explosions.Types(), (std::vector<int32_t>{2, 8}));
    // The bullet's position comes out of a frame of motion, so it is compared within a tolerance;
    // the boss position was set directly and is compared exactly.
    EXPECT_NEAR(explosions.made[0].x, 20, 1e-3);
    EXPECT_NEAR(explosions.made[0].y, 160, 1e-3);
    EXPECT_DOUBLE_EQ(explosions.made[1].x, 12);
    EXPECT_DOUBLE_EQ(explosions.made[1].y, 160);
    EXPECT_FALSE(mother().mObject3D->Visible());
    EXPECT_EQ(window.engine.ShakerRotateCount, 0);
    EXPECT_EQ(window.engine.shakeitcount, 0);
    EXPECT_TRUE(window.engine.doEndGameShake);
    EXPECT_EQ(window.levelSteps, 0); // the explosion's end ends the level, not the hit
}

// While the mothership is hidden, bullets pass its position at every level, including 16, and no
// hits, score or explosions follow.
TEST_F(BossHitsTest, AHiddenMothershipNeitherStopsBulletsNorTakesHits) {
    OpenWindow open(window);
    mother().mObject3D->Visible(false);
    for (int32_t level : {10, 15, 16, 17}) {
        SCOPED_TRACE(level);
        Module1::myLevel = level;
        EXPECT_TRUE(HitAt(0, 160)->isalive);
    }
    EXPECT_EQ(mother().HitCount, 125);
    EXPECT_EQ(Score(), 0);
    EXPECT_TRUE(explosions.made.empty());
}

// Off level 16, a visible mothership still ends a bullet inside its box but loses no hits. A
// bullet at X 100, outside the box, flies on.
TEST_F(BossHitsTest, OffLevel16TheMothershipOnlyStopsBullets) {
    OpenWindow open(window);
    for (int32_t level : {10, 12, 15, 17, 30}) {
        SCOPED_TRACE(level);
        Module1::myLevel = level;
        EXPECT_FALSE(HitAt(0, 160)->isalive);
        EXPECT_TRUE(HitAt(100, 160)->isalive); // beside it
    }
    EXPECT_EQ(mother().HitCount, 125);
    EXPECT_EQ(Score(), 0);
    EXPECT_EQ(window.livesUpdates, 0);
    EXPECT_TRUE(explosions.made.empty());
}

// At level 15 only the type-113 enemy counts hits. The type-1 enemy at the same spot is never
// touched, and the bullets stay alive.
TEST_F(BossHitsTest, AMiniBossSurvives30HitsAndThe31stDestroysIt) {
    OpenWindow open(window);
    Module1::myLevel = 15;
    const Ref<CountingEnemy> other = AddEnemy(1, 50, 100);
    const Ref<CountingEnemy> boss = AddEnemy(113, 50, 100);
    for (int hit = 0; hit < 30; ++hit)
        ASSERT_TRUE(HitAt(50, 100)->isalive); // a mini-boss does not end the bullet
    EXPECT_EQ(boss->HitCount, 30);
    EXPECT_TRUE(boss->isalive);
    EXPECT_EQ(Score(), 0);
    EXPECT_TRUE(explosions.made.empty());

    // (55, 95) is off-centre but still within the 20-unit box around (50, 100), so it counts as
    // the 31st hit. The kill adds Worth (2500) and explodes at the enemy's own position.
    HitAt(55, 95);
    EXPECT_EQ(boss->HitCount, 31);
    EXPECT_FALSE(boss->isalive);
    EXPECT_EQ(Score(), 2500);
    ASSERT_EQ(explosions.Types(), std::vector<int32_t>{113});
    EXPECT_DOUBLE_EQ(explosions.made[0].x, 50);
    EXPECT_DOUBLE_EQ(explosions.made[0].y, 100);
    EXPECT_EQ(boss->deathSteps, 1);
    // Other kinds are never counted, whatever their bounds.
    EXPECT_EQ(other->HitCount, 0);
    EXPECT_TRUE(other->isalive);
    EXPECT_EQ(other->deathSteps, 0);
}

// With HitCount already at 30, two bullets inside the boss in the same frame each push it past 30.
// Both kills score (2 × 2500 = 5000), both explode and both run the death steps.
TEST_F(BossHitsTest, TwoBulletsInAMiniBossWhenItPasses30BothDestroyIt) {
    OpenWindow open(window);
    Module1::myLevel = 15;
    const Ref<CountingEnemy> boss = AddEnemy(113, -60, 80);
    boss->HitCount = 30;
    const Ref<ShipBulletObject> first = BulletReaching(-60, 80);
    const Ref<ShipBulletObject> second = BulletReaching(-55, 85);
    // The loop walks the bullets from the last down.
    second->Animate();
    first->Animate();
    EXPECT_EQ(boss->HitCount, 32);
    EXPECT_EQ(Score(), 5000);
    EXPECT_EQ(explosions.Types(), (std::vector<int32_t>{113, 113}));
    EXPECT_EQ(boss->deathSteps, 2);
}

// Clearing isalive does not stop the next Animate from counting. The bullet rises 5 per frame from
// Y 50, so it is inside the 42 to 82 box at Y 50, 55, … 80.
TEST_F(BossHitsTest, ABulletThatStaysInsideAMiniBossCountsAgainNextFrame) {
    OpenWindow open(window);
    Module1::myLevel = 15;
    const Ref<CountingEnemy> boss = AddEnemy(113, 0, 62); // Y 42 to 82
    const Ref<ShipBulletObject> bullet = HitAt(0, 50);
    bullet->isalive = false; // as the loop's enemy test leaves it
    bullet->Animate();
    EXPECT_EQ(boss->HitCount, 2);
    // Every frame inside counts: Y 50 to 80 are seven frames.
    for (int frame = 0; frame < 6; ++frame)
        bullet->Animate();
    EXPECT_EQ(boss->HitCount, 7);
}

// At level 15 the mothership ends the bullet without losing a hit, but the mini-boss at the same
// point still counts it.
TEST_F(BossHitsTest, ABulletInBothBossesEndsAtTheMothershipAndHitsTheMiniBoss) {
    OpenWindow open(window);
    Module1::myLevel = 15;
    const Ref<CountingEnemy> boss = AddEnemy(113, 0, 160);
    EXPECT_FALSE(HitAt(0, 160)->isalive);
    EXPECT_EQ(boss->HitCount, 1);
    EXPECT_EQ(mother().HitCount, 125);
}

// With no open window, the level-16 kill still takes the last hit, adds a life, hides the boss and
// makes both explosions. The score label stays "0" and no end-game shake starts.
TEST_F(BossHitsTest, WithoutAnOpenGameWindowTheWindowStepsAreSkipped) {
    Module1::myLevel = 16;
    mother().HitCount = 1;
    EXPECT_FALSE(HitAt(0, 160)->isalive);
    EXPECT_EQ(mother().HitCount, 0);
    EXPECT_EQ(Module1::mylives, 4);
    EXPECT_FALSE(mother().mObject3D->Visible());
    EXPECT_EQ(explosions.Types(), (std::vector<int32_t>{2, 8}));
    EXPECT_EQ(window.score, QStringLiteral("0"));
    EXPECT_FALSE(window.engine.doEndGameShake);

    // With no open window, the mini-boss walk does not run at all: the enemy counts nothing and
    // the bullet stays alive.
    Module1::myLevel = 15;
    const Ref<CountingEnemy> boss = AddEnemy(113, 0, 60);
    EXPECT_TRUE(HitAt(0, 60)->isalive);
    EXPECT_EQ(boss->HitCount, 0);
}

// The harness runs the callback at the walk's first yield, which adds a second mini-boss. The walk
// then reaches it, so both enemies end with one hit. RunUntil fails the case if Animate has not
// finished within its limit.
TEST_F(BossHitsTest, TheMiniBossWalkYieldsAndSeesEnemiesAddedMeanwhile) {
    OpenWindow open(window);
    Module1::myLevel = 15;
    const Ref<CountingEnemy> first = AddEnemy(113, 0, 60);
    Ref<CountingEnemy> added;
    const Ref<ShipBulletObject> bullet = BulletReaching(0, 60);

    platform::testing::Harness harness;
    harness.AtYield(1, [&] { added = AddEnemy(113, 0, 60); });
    bool done = false;
    platform::testing::StartThread([&] {
        bullet->Animate();
        done = true;
    });
    ASSERT_TRUE(harness.RunUntil([&] { return done; }, 1e6));
    EXPECT_EQ(first->HitCount, 1);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->HitCount, 1);
}

// Closing the window at the first yield stops the walk after the first enemy, so the second enemy
// is never counted.
TEST_F(BossHitsTest, TheMiniBossWalkEndsWhenTheWindowClosesMeanwhile) {
    auto open = std::make_unique<OpenWindow>(window);
    Module1::myLevel = 15;
    const Ref<CountingEnemy> first = AddEnemy(113, 0, 60);
    const Ref<CountingEnemy> second = AddEnemy(113, 0, 60);
    const Ref<ShipBulletObject> bullet = BulletReaching(0, 60);

    platform::testing::Harness harness;
    harness.AtYield(1, [&] { open.reset(); });
    bool done = false;
    platform::testing::StartThread([&] {
        bullet->Animate();
        done = true;
    });
    ASSERT_TRUE(harness.RunUntil([&] { return done; }, 1e6));
    EXPECT_EQ(first->HitCount, 1);
    EXPECT_EQ(second->HitCount, 0);
}

// Each pass resets the mothership to visible with one hit left and adds a mini-boss at 30 hits, so
// each bullet destroys its target. Both bullets are fired before the recorder is cleared, so only
// the two kill sounds are compared, in that order. The ship list is cleared at the end so the next
// pass sees only its own mini-boss.
TEST_F(BossHitsTest, TheKillsSoundOnlyWithSoundEffectsOn) {
    OpenWindow open(window);
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        platform::testing::RecordingSound sounds;
        Module1::UseSoundEffects = on;
        Module1::myLevel = 16;
        mother().mObject3D->Visible(true);
        mother().HitCount = 1;
        const Ref<ShipBulletObject> toBoss = BulletReaching(0, 160);
        Module1::myLevel = 15;
        const Ref<CountingEnemy> miniBoss = AddEnemy(113, 0, 60);
        miniBoss->HitCount = 30;
        const Ref<ShipBulletObject> toMiniBoss = BulletReaching(0, 60);
        sounds.Clear(); // the shots

        Module1::myLevel = 16;
        toBoss->Animate();
        toMiniBoss->Animate();
        EXPECT_FALSE(mother().mObject3D->Visible());
        EXPECT_FALSE(miniBoss->isalive);
        if (on)
            EXPECT_EQ(sounds.Started(),
                      (QStringList{"smothershipexplode.wav", "enemyexplode2.wav"}));
        else
            EXPECT_TRUE(sounds.Started().isEmpty());
        window.engine.mEnemyShips.Clear();
    }
}

// The leading number of the label text is parsed and the points are added to it. Text that does
// not start with a number counts as 0, trailing text is dropped and a sign is kept. A fresh window
// for each case keeps labels from carrying over.
TEST(ScoreLabel, PointsAreAddedToTheNumberTheLabelStartsWith) {
    const struct {
        const char* before;
        int32_t points;
        const char* after;
    } cases[] = {
        {"0", 5, "5"},
        {"10620", 5, "10625"},
        {"", 2500, "2500"},
        {"abc", 5, "5"},
        {"120 pts", 10000, "10120"},
        {"-10", 5, "-5"},
        {"1e30", 5, "1000000000000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        StandInMainWindow window;
        window.score = QString::fromLatin1(c.before);
        window.AddToScore(c.points);
        EXPECT_EQ(window.score, QString::fromLatin1(c.after));
    }
}

#include "tests/support/SimHarness.h"

#include "core/Module1.h"
#include "effects/fxClass.h"
#include "frontend/frmCutScene.h"
#include "game/GameThread.h"
#include "objects/BonusClass.h"
#include "objects/EnemyShipClass.h"
#include "objects/MotherShipClass.h"
#include "objects/ShipObject.h"
#include "platform/app/Window.h"
#include "platform/scene/Group3D.h"
#include "platform/testing/ModalHooks.h"
#include "windows/Window1.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

using platform::Ref;

namespace {

constexpr int LeftKey = 123;
constexpr int RightKey = 124;
constexpr int UpKey = 126;
constexpr int DownKey = 125;
constexpr int SpaceKey = 49;
constexpr int FirstSlotKey = 18; // 1; 2 and 3 follow

constexpr double FrameMicroseconds = 16250;
constexpr double SoakMicroseconds = 600e6; // ten minutes of game time
// A level whose quota (or boss) has not ended it in this much game time is stepped on, as the
// level picker would, so that a whole cycle fits in the soak. The frames in between are real.
constexpr double LevelBudgetMicroseconds = 30e6;
constexpr double BossLevelBudgetMicroseconds = 45e6;

// What lives in the game at one moment.
struct Census {
    int viewObjects = 0;
    int enemies = 0;
    int bullets = 0;
    int flashes = 0;
    int explosions = 0;
    int clouds = 0; // the explosions' particle clouds in the view
    int bonusCubes = 0;
    int stars = 0;
    int puffs = 0;

    // The view entries that no live object accounts for: the standing scene (stars, puffs, ship,
    // top bar, mothership) and anything left behind.
    int Unaccounted() const {
        return viewObjects - enemies - bullets - flashes - clouds - bonusCubes;
    }
};

class Soak : public sim::SimGame {
protected:
    Soak() : sim::SimGame(2718) {}

    Census Count() const {
        Census c;
        Ref<Window1> window = Window();
        GameThread* engine = Engine();
        if (!window || !engine)
            return c;
        c.viewObjects = window->View.Objects()->Count();
        c.enemies = engine->mEnemyShips.Count();
        c.bullets = Module1::mBullets.Count();
        c.flashes = Module1::mBulletExplode.Count();
        c.explosions = Module1::mFXArray.Count();
        for (const Ref<fxClass>& fx : Module1::mFXArray)
            c.clouds += static_cast<int>(std::count_if(fx->mClouds.begin(), fx->mClouds.end(),
                                                       [](const auto& cloud) { return cloud; }));
        c.bonusCubes = engine->myBonus ? 1 : 0;
        c.stars = window->mStars.Count();
        c.puffs = window->myShipEmmissions.Count();
        return c;
    }

    // The x the ship steers to: a bonus cube, a mini-boss or the boss on their levels, else the
    // nearest enemy, else a slow sweep.
    double TargetX(int frame) const {
        const double shipX = Ship().mObject3D->Position().X;
        if (const Ref<BonusClass>& cube = Engine()->myBonus; cube && cube->isAlive)
            return cube->mObject3D->Position().X;
        if (Module1::myLevel == 16 && Mother().mObject3D->Visible())
            return Mother().mObject3D->Position().X;
        double best = 0;
        double bestDistance = 1e9;
        for (const Ref<EnemyShipClass>& enemy : Engine()->mEnemyShips) {
            if (!enemy->isalive || !enemy->mObject3D)
                continue;
            if (Module1::myLevel == 15 && enemy->myType != 113)
                continue;
            const double d = std::abs(enemy->mObject3D->Position().X - shipX);
            if (d < bestDistance) {
                bestDistance = d;
                best = enemy->mObject3D->Position().X;
            }
        }
        if (bestDistance < 1e9)
            return best;
        return 150 * std::sin(frame / 90.0);
    }

    void Hold(int code, bool held) {
        if (held)
            keys.Press(code);
        else
            keys.Release(code);
    }

    // One frame of the scripted player: steer (to a bonus cube in both directions), fire on
    // every other frame (a fresh press each time), drift up and down, and spend the bonus slots
    // in turn.
    void Play(int frame) {
        const platform::Vector3D& ship = Ship().mObject3D->Position();
        if (ship.X < 400) {
            const double dx = TargetX(frame) - ship.X;
            Hold(LeftKey, dx < -4);
            Hold(RightKey, dx > 4);
        }
        if (const Ref<BonusClass>& cube = Engine()->myBonus; cube && cube->isAlive) {
            const double dy = cube->mObject3D->Position().Y - ship.Y;
            Hold(UpKey, dy > 3);
            Hold(DownKey, dy < -3);
        } else {
            const int drift = (frame / 120) % 4;
            Hold(UpKey, drift == 1);
            Hold(DownKey, drift == 3);
        }
        Hold(SpaceKey, frame % 2 == 0);
        for (int slot = 0; slot < 3; ++slot)
            Hold(FirstSlotKey + slot, frame % 600 == 200 * slot + 100);
    }

    // Keeps the game alive: a ship lost now and then is part of the soak, the game's end is not.
    void TopUpLives() {
        if (Module1::mylives < 2) {
            Module1::mylives = 3;
            Window()->UpdateLives();
        }
    }
};

TEST_F(Soak, TenMinutesThroughAWholeCycleLeaveNothingBehind) {
    platform::testing::ModalHooks hooks;
    std::vector<int32_t> scenes;
    // Every cut scene is ended as soon as it shows, as Escape would end it.
    hooks.OnModalWindow([&scenes](platform::Window& window) {
        if (auto* scene = dynamic_cast<frmCutScene*>(&window))
            scenes.push_back(scene->myType);
        window.Close();
    });

    Window1& window = Open();
    ASSERT_TRUE(RunFrames(3));
    const Ref<GameThread> engine = window.myGameEngine;
    const Census first = Count();
    ASSERT_EQ(Module1::myLevel, 1);
    ASSERT_EQ(first.stars, Module1::StarCount + 1);
    ASSERT_EQ(first.puffs, 10);
    // Stars, puffs, ship, top bar and mothership.
    const int standingScene = first.stars + first.puffs + 3;
    EXPECT_EQ(first.Unaccounted(), standingScene);

    const double start = Now();
    double levelSince = start;
    int32_t lastLevel = 1;
    int32_t lastCycle = 0;
    std::map<int32_t, int> levelsReached{{1, 1}};
    int drivenSteps = 0;
    bool steppedByTest = false;
    std::set<int32_t> endedByRules; // levels whose quota, mini-bosses or boss ended them
    Census secondCycle;
    bool secondCycleSeen = false;
    Census peak;
    int worstUnaccounted = 0;
    int frame = 0;
    std::int64_t framesRun = 0;
    int caught = 0; // bonuses that went into a slot
    int spent = 0;  // slots emptied by their key

    while (Now() - start < SoakMicroseconds) {
        TopUpLives();
        const platform::Array<int32_t> picksBefore = Module1::myBonusPicks;
        Play(frame++);
        const std::int64_t before = engine->FrameCount();
        ASSERT_TRUE(RunFrames(1, 20e6))
            << "the game stopped at level " << Module1::myLevel << " after "
            << (Now() - start) / 1e6 << " s (paused " << Module1::isPaused << ")";
        framesRun += engine->FrameCount() - before;
        ASSERT_FALSE(Module1::GameOver);
        ASSERT_TRUE(Window()) << "the game window closed";
        for (int slot = 0; slot < 3; ++slot) {
            caught += picksBefore(slot) == 0 && Module1::myBonusPicks(slot) != 0;
            spent += picksBefore(slot) != 0 && Module1::myBonusPicks(slot) == 0;
        }

        const Census now = Count();
        peak.enemies = std::max(peak.enemies, now.enemies);
        peak.bullets = std::max(peak.bullets, now.bullets);
        peak.flashes = std::max(peak.flashes, now.flashes);
        peak.explosions = std::max(peak.explosions, now.explosions);
        peak.viewObjects = std::max(peak.viewObjects, now.viewObjects);
        worstUnaccounted = std::max(worstUnaccounted, std::abs(now.Unaccounted() - standingScene));

        if (Module1::myLevel != lastLevel || Module1::gamecompletedcount != lastCycle) {
            if (!steppedByTest)
                endedByRules.insert(lastLevel);
            steppedByTest = false;
            lastLevel = Module1::myLevel;
            levelSince = Now();
            ++levelsReached[Module1::myLevel];
            if (Module1::gamecompletedcount != lastCycle) {
                lastCycle = Module1::gamecompletedcount;
                if (lastCycle == 1 && Module1::myLevel == 1) {
                    secondCycle = now;
                    secondCycleSeen = true;
                }
            }
        }
        const double budget =
            Module1::myLevel >= 15 ? BossLevelBudgetMicroseconds : LevelBudgetMicroseconds;
        if (Now() - levelSince > budget && !Module1::isPaused) {
            window.NextLevel();
            ++drivenSteps;
            steppedByTest = true;
        }
    }
    keys.ReleaseAll();

    // The frames really ran, paced: ten minutes hold about 37000 of them.
    EXPECT_GT(framesRun, static_cast<std::int64_t>(0.9 * SoakMicroseconds / FrameMicroseconds));
    EXPECT_GE(Module1::gamecompletedcount, 1) << "the cycle did not end";
    for (int32_t level = 1; level <= 17; ++level)
        EXPECT_GE(levelsReached[level], 1) << "level " << level << " was never played";
    // The quota ends the short levels; the scripted player shoots down the three mini-bosses and
    // the boss.
    for (int32_t level : {1, 11, 13, 15, 16})
        EXPECT_TRUE(endedByRules.contains(level)) << "level " << level << " did not end by itself";
    EXPECT_LE(drivenSteps, 16);
    EXPECT_GE(caught, 3) << "the player steers to the bonus cubes";
    EXPECT_GE(spent, 3) << "the keys 1 to 3 spend what the slots hold";
    for (int32_t scene : {1, 2, 10, 12, 14, 17})
        EXPECT_NE(std::find(scenes.begin(), scenes.end(), scene), scenes.end())
            << "scene " << scene << " did not play";
    EXPECT_EQ(std::count(scenes.begin(), scenes.end(), 12), 1)
        << "12 plays in the first cycle only";

    // Nothing piles up from one cycle to the next.
    ASSERT_TRUE(secondCycleSeen);
    EXPECT_EQ(secondCycle.stars, first.stars);
    EXPECT_EQ(secondCycle.puffs, first.puffs);
    EXPECT_EQ(secondCycle.Unaccounted(), standingScene);
    EXPECT_LE(secondCycle.enemies, first.enemies + 40);
    EXPECT_LE(secondCycle.bullets, 20);
    EXPECT_LE(secondCycle.flashes, 40);
    EXPECT_LE(secondCycle.explosions, 40);
    EXPECT_EQ(worstUnaccounted, 0) << "the view held objects that nothing in the game owns";
    // Live objects stay within what the rules allow at any moment, in every cycle.
    EXPECT_LE(peak.enemies, 200);
    EXPECT_LE(peak.bullets, 40);
    EXPECT_LE(peak.explosions, 100);
    EXPECT_LE(peak.viewObjects, standingScene + 400);
}

} // namespace

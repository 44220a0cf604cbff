#include "core/Module1.h"
#include "objects/EnemyShipClass.h"
#include "platform/gl/View.h"
#include "platform/input/Random.h"
#include "platform/scene/Group3D.h"
#include "tests/support/GameStandIns.h"

#include <gtest/gtest.h>

#include <cstdint>

using platform::New;
using platform::Random;
using platform::Ref;

namespace {

class EnemyDeath : public game_stand_ins::EnemyField {
protected:
    EnemyDeath() {
        Module1::myLevel = 9;
        Module1::r = New<Random>(uint64_t{77});
    }

    // Builds a live enemy of the given kind and moves its 3D object to at. The default point is
    // used wherever the position doesn't matter.
    Ref<EnemyShipClass> Enemy(int32_t code, platform::Vector3D at = {30, -40, -150}) {
        auto enemy = New<EnemyShipClass>();
        enemy->Constructor(code);
        enemy->mObject3D->Position() = at;
        return enemy;
    }

    platform::Array<Ref<EnemyShipClass>>& Listed() { return window.engine.mEnemyShips; }
    int ViewCount() const { return Module1::GlobalView->Objects()->Count(); }

    game_stand_ins::StandInMainWindow window;
};

TEST_F(EnemyDeath, TypeFourLeavesABombAtItsExactPosition) {
    game_stand_ins::OpenWindow open(window);
    // The fractional coordinates show the bomb copies the position exactly, with no rounding or
    // offset.
    Ref<EnemyShipClass> enemy = Enemy(4, {12.5, -33.25, -150});
    enemy->PreDestructor();
    ASSERT_EQ(Listed().Count(), 1);
    const EnemyShipClass& bomb = *Listed()[0];
    EXPECT_EQ(bomb.myType, 107);
    EXPECT_EQ(bomb.mObject3D->Position().X, 12.5);
    EXPECT_EQ(bomb.mObject3D->Position().Y, -33.25);
    EXPECT_EQ(bomb.mObject3D->Position().Z, -150);
    // The bomb's 3D object is the only one added to the view.
    ASSERT_EQ(ViewCount(), 1);
    EXPECT_EQ(Module1::GlobalView->Objects()->Item(0), bomb.mObject3D);
}

TEST_F(EnemyDeath, TypeNineBreaksIntoTwoDebrisPiecesOnEitherSide) {
    game_stand_ins::OpenWindow open(window);
    // Thirty seeds vary the draws, so the side each piece lands on is checked over many offsets.
    for (uint64_t seed = 1; seed <= 30; ++seed) {
        Listed() = {};
        Module1::r = New<Random>(seed);
        Ref<EnemyShipClass> enemy = Enemy(9, {0, 0, -150});
        Random::StartDrawLog();
        enemy->PreDestructor();
        Random::StopDrawLog();
        ASSERT_EQ(Listed().Count(), 2);
        const platform::Vector3D first = Listed()[0]->mObject3D->Position();
        const platform::Vector3D second = Listed()[1]->mObject3D->Position();
        EXPECT_EQ(Listed()[0]->myType, 109);
        EXPECT_EQ(Listed()[1]->myType, 109);
        // Each piece's construction takes seven draws; the offsets follow it.
        const auto& log = Random::DrawLog();
        // The eighteen draws split as 7 for the first piece, its offsets at 7 and 8, then 7 for
        // the second piece and its offsets at 16 and 17. The first piece goes to (+x, -y) and the
        // second to (-x, +y), so offset draws of 3 and 8 put the first piece at (3, -8, -150).
        ASSERT_EQ(log.size(), 18u);
        EXPECT_EQ(first.X, log[7].result);
        EXPECT_EQ(first.Y, -log[8].result);
        EXPECT_EQ(second.X, -log[16].result);
        EXPECT_EQ(second.Y, log[17].result);
        for (size_t i : {7, 8, 16, 17}) {
            // Every offset is drawn from 1 to 10, so neither piece can land on the death point.
            EXPECT_EQ(log[i].lo, 1);
            EXPECT_EQ(log[i].hi, 10);
        }
        EXPECT_EQ(first.Z, -150);
        EXPECT_EQ(second.Z, -150);
    }
    Random::StopDrawLog();
}

TEST_F(EnemyDeath, NothingIsLeftAfterTheGameOrByOtherKinds) {
    game_stand_ins::OpenWindow open(window);
    Module1::GameOver = true;
    Enemy(4)->PreDestructor();
    Enemy(9)->PreDestructor();
    // The game is back on before the loop, so only their kind keeps the remaining codes from
    // leaving anything.
    Module1::GameOver = false;
    for (int32_t code : {1, 2, 5, 6, 7, 8, 11, 12, 13, 106, 107, 109, 113, 206})
        Enemy(code)->PreDestructor();
    EXPECT_EQ(Listed().Count(), 0);
    EXPECT_EQ(ViewCount(), 0);
}

TEST_F(EnemyDeath, WithoutAGameWindowNothingIsLaunched) {
    // No OpenWindow here, so PreDestructor has no game window to launch into. The last check shows
    // it doesn't open one either.
    ASSERT_EQ(Game::OpenMainGameWindow(), nullptr);
    Enemy(4)->PreDestructor();
    Enemy(9)->PreDestructor();
    EXPECT_EQ(Listed().Count(), 0);
    EXPECT_EQ(ViewCount(), 0);
    EXPECT_EQ(Game::OpenMainGameWindow(), nullptr);
}

TEST_F(EnemyDeath, ExplosionSounds) {
    game_stand_ins::OpenWindow open(window);
    const struct {
        int32_t code;
        bool effects;
        QStringList sounds;
    } cases[] = {
        {113, true, {"enemyexplode2.wav"}},
        {1, true, {"softexplode.wav"}},
        {4, true, {"softexplode.wav", "newenemy.wav", "sbluebomb.WAV"}},
        {113, false, {}},
        {4, false, {}},
    };
    for (const auto& c : cases) {
        // Construction runs with effects off and the recorder is made only afterwards, so each
        // list holds just the sounds PreDestructor starts, in order.
        Module1::UseSoundEffects = false;
        Ref<EnemyShipClass> enemy = Enemy(c.code);
        Module1::UseSoundEffects = c.effects;
        platform::testing::RecordingSound sounds;
        enemy->PreDestructor();
        EXPECT_EQ(sounds.Started(), c.sounds) << "code " << c.code;
    }
}

TEST_F(EnemyDeath, TheThirdMiniBossDroppedBeginsTheNextLevel) {
    game_stand_ins::OpenWindow open(window);
    // Kinds 12 and 1 leave the count alone. Dropping two of the three bosses, out of creation
    // order, leaves 1 and no level step; the third takes the count to 0 and steps the level once.
    Module1::miniBossCount = 3;
    Ref<EnemyShipClass> bosses[] = {Enemy(113), Enemy(113), Enemy(113)};
    Enemy(12)->Destructor();
    Enemy(1)->Destructor();
    bosses[1]->Destructor();
    bosses[0]->Destructor();
    EXPECT_EQ(Module1::miniBossCount, 1);
    EXPECT_EQ(window.levelSteps, 0);
    bosses[2]->Destructor();
    EXPECT_EQ(Module1::miniBossCount, 0);
    EXPECT_EQ(window.levelSteps, 1);
}

TEST_F(EnemyDeath, MiniBossesDroppedAfterTheGameCountNothing) {
    game_stand_ins::OpenWindow open(window);
    Module1::miniBossCount = 1;
    Module1::GameOver = true;
    Enemy(113)->Destructor();
    EXPECT_EQ(Module1::miniBossCount, 1);
    EXPECT_EQ(window.levelSteps, 0);
}

TEST_F(EnemyDeath, TheLastMiniBossWithoutAWindowStartsNothing) {
    // Without a window the count still falls to 0, but the level doesn't step.
    Module1::miniBossCount = 1;
    Enemy(113)->Destructor();
    EXPECT_EQ(Module1::miniBossCount, 0);
    EXPECT_EQ(window.levelSteps, 0);
    EXPECT_EQ(Game::OpenMainGameWindow(), nullptr);
}

} // namespace

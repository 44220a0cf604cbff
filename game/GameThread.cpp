/*
 * Runs the main game one frame at a time over the ship, mother ship, top bar, enemies and bonus
 * cube it holds, once TakeScene has fetched them. RunFrame steps each part in a fixed order and
 * returns EndFrame's result, calling EndUnlessOurs after steps that yield. The camera's roll and
 * shakes depend on the level and on doEndGameShake. ReleaseGame drops the enemies and any live
 * bonus cube.
 */
#include "game/GameThread.h"

#include "assets/Assets.h"
#include "core/Module1.h"
#include "effects/fxClass.h"
#include "objects/BonusClass.h"
#include "objects/BonusQueue.h"
#include "objects/BulletExplodeClass.h"
#include "objects/EnemyShipClass.h"
#include "objects/MotherShipClass.h"
#include "objects/ShipBulletObject.h"
#include "objects/ShipObject.h"
#include "objects/TopBarClass.h"
#include "objects/cShipEmmissions.h"
#include "platform/app/Windows.h"
#include "platform/gl/View.h"
#include "platform/input/Clock.h"
#include "platform/input/Keyboard.h"
#include "platform/input/Random.h"
#include "platform/scene/Group3D.h"
#include "platform/sound/Sound.h"
#include "windows/Window1.h"

#include <cstdint>

using platform::New;
using platform::Ref;

namespace {

constexpr int32_t PlainBullet = 1;
constexpr int32_t BurstBullet = 2;
constexpr int FireLimit = 14; // the highest bullet index that still allows a shot
constexpr int32_t ShieldsBonus = 3;
constexpr int32_t AsteroidCode = 206;

// The shake's swing from its frame count: it dies down in steps and stops at frame 125.
int32_t ShakeAmplitude(int32_t frames) {
    // For example, frame 60 swings 4 and frame 124 swings 1, and from frame 125 the camera stays
    // put.
    if (frames < 25)
        return 7;
    if (frames < 50)
        return 6;
    if (frames < 75)
        return 4;
    if (frames < 100)
        return 2;
    if (frames < 125)
        return 1;
    return 0;
}

} // namespace

GameThread::GameThread() = default;

GameThread::~GameThread() = default;

bool GameThread::TakeScene() {
    // If the ship and mother ship can't be taken, false is returned and the enemy list and top bar
    // are left as they were.
    if (!TakeShipAndMother(false))
        return false;
    mEnemyShips.Clear();
    mTopBar = Module1::mTopBar;
    return true;
}

bool GameThread::RunFrame() {
    BeginFrame();
    CameraEffects();
    mShip->Animate(); // spends bonus slots, which redraws them with yields
    EndUnlessOurs();
    mTopBar->Animate();
    mMotherShip->Animate();
    StepBullets();
    StepImpactFlashes();
    StepEnemies();
    StepExplosions();
    TwinkleStar();
    StepExhaust();
    Fire(FireLimit);
    StepBonusCube();
    RandomAsteroid();
    ReleaseEnemy();
    return EndFrame();
}

void GameThread::ReleaseGame() {
    DropEnemies();
    if (!myBonus)
        return;
    // Quiet as the enemies' end steps, for the same reason; an uncaught cube queues nothing, so
    // nothing yields with the flag raised.
    const bool wasOver = Module1::GameOver;
    Module1::GameOver = true;
    // The cube is held locally, so it outlives the clearing of myBonus while its Destructor runs.
    Ref<BonusClass> cube = myBonus;
    myBonus = nullptr;
    cube->Destructor();
    Module1::GameOver = wasOver;
}

void GameThread::CameraEffects() {
    if (!mWindow)
        return;
    platform::Object3D& camera = *mWindow->View.Camera();
    if (Module1::myLevel == 3) {
        // On level 3 the camera rolls 0.005 per frame and reverses once the running total passes
        // ±0.4, which takes about 80 frames from zero.
        const double step = myRotateDir ? -0.005 : 0.005;
        camera.Roll(step);
        rockingcount += step;
        if (rockingcount < -0.4 || rockingcount > 0.4)
            myRotateDir = !myRotateDir;
    } else if (Module1::myLevel == 14) {
        int32_t d = 0;
        // Level 14 bounces the camera on a four-frame cycle: frame 1 raises it 5, frames 2 and 3
        // hold, and frame 4 lowers it 5 and restarts the count.
        ++ShakeIt;
        if (ShakeIt == 1) {
            d = 5;
        } else if (ShakeIt > 3) {
            ShakeIt = 0;
            d = -5;
        }
        ShakerRotateCount += d;
        camera.Position().Y += d;
    }
    if (doEndGameShake) {
        ++shakeitcount;
        const int32_t a = ShakeAmplitude(shakeitcount);
        int32_t d;
        // The end shake alternates +a and −a on X every frame, so the camera returns after each
        // pair; it shares ShakeIt with the level 14 bounce.
        if (ShakeIt == 0) {
            ShakeIt = 1;
            d = a;
        } else {
            ShakeIt = 0;
            d = -a;
        }
        ShakerRotateCount += d;
        camera.Position().X += d;
    }
}

void GameThread::ShipContact(EnemyShipClass& enemy) {
    Destroy(enemy, 1);
    if (mShip->isShielded) {
        PlayGameEffect(hitshield());
        return;
    }
    // The ship can survive on its last life only when the 1-to-100 draw is 75 or less and a
    // shields bonus waits in one of the first three queue slots; UseBonusQueue takes the slot's
    // one-based number.
    if (Module1::mylives == 1 && Module1::r->InRange(1, 100) <= 75) {
        // The last life: a waiting shield is raised, shortened, and the ship lives.
        const int last = Module1::myBonusPicks.Ubound() < 2 ? Module1::myBonusPicks.Ubound() : 2;
        for (int j = 0; j <= last; ++j) {
            if (Module1::myBonusPicks(j) == ShieldsBonus) {
                Module1::UseBonusQueue(j + 1);
                EndUnlessOurs();
                mShip->ShieldCounter -= 300;
                PlayGameEffect(LastShieldSurvives());
                return;
            }
            YieldHere();
        }
    }
    ShipDies();
}

void GameThread::StepExhaust() {
    for (int i = 0; mWindow && i <= mWindow->myShipEmmissions.Ubound(); ++i) {
        mWindow->myShipEmmissions(i)->Animate();
        YieldHere();
    }
}

void GameThread::Shoot() {
    // While special bullets are in stock, each shot spends one and fires an eight-way burst
    // instead of a plain bullet.
    if (Module1::specialbulletcount >= 1) {
        --Module1::specialbulletcount;
        CreateGreenBullets();
    } else {
        mShip->CreateNewBullet(PlainBullet);
    }
}

void GameThread::StepBonusCube() {
    if (!myBonus) {
        // With no cube out, a new one appears once Ticks reach NextBonusTime; the previous cube's
        // Destructor set that time.
        if (platform::Ticks() >= Module1::NextBonusTime) {
            myBonus = New<BonusClass>();
            myBonus->Constructor();
            if (mWindow)
                mWindow->View.Objects()->Append(myBonus->mObject3D);
        }
        return;
    }
    myBonus->Animate();
    if (myBonus->isAlive)
        return;
    // The dead cube leaves the view, and myBonus is cleared, before its Destructor runs.
    Ref<BonusClass> cube = myBonus;
    if (mWindow)
        mWindow->View.Objects()->Remove(cube->mObject3D);
    myBonus = nullptr;
    cube->Destructor(); // queues a caught bonus (with yields) and sets the next cube's time
    EndUnlessOurs();
}

void GameThread::RandomAsteroid() {
    if (platform::Ticks() < Module1::randomastroidcounter)
        return;
    const int32_t now = platform::Ticks();
    // The next asteroid comes 3000 to 6000 ticks from now. Each one starts at the mother ship's
    // depth and sounds the warning alarm.
    Module1::randomastroidcounter = now + Module1::r->InRange(3000, 6000);
    auto rock = New<EnemyShipClass>();
    rock->Constructor(AsteroidCode);
    rock->mObject3D->Position().Z = mMotherShip->mObject3D->Position().Z;
    mEnemyShips.Append(rock);
    if (mWindow)
        mWindow->View.Objects()->Append(rock->mObject3D);
    PlayGameEffect(WarningAlarm());
}

void GameThread::ReleaseEnemy() {
    if (!ReleaseDue())
        return;
    Ref<EnemyShipClass> enemy = AtMotherShip(Module1::myLevel);
    mEnemyShips.Append(enemy);
    if (mWindow)
        mWindow->View.Objects()->Append(enemy->mObject3D);
    ++Module1::mEnemiesSent;
    // The level moves on exactly when the count of sent enemies equals myReleaseMaxCount.
    if (Module1::mEnemiesSent == Module1::myReleaseMaxCount) {
        if (mWindow)
            mWindow->NextLevel(); // the formation of level 11 yields
        EndUnlessOurs();
    }
}

void GameThread::CreateGreenBullets() {
    // Eight headings 45 degrees apart, built from the game's inexact quarter and half turns.
    struct Turns {
        int count;
        double radians[3];
    };
    // The rows turn the bullets to 0, 180, 90, 270, 45, 135, 225 and 315 degrees; the last row,
    // for example, yaws 0.785 + 3.14 + 1.57 = 5.495 radians.
    static constexpr Turns Bursts[8] = {
        {0, {}},      {1, {3.14}},        {1, {1.57}},        {2, {3.14, 1.57}},
        {1, {0.785}}, {2, {0.785, 1.57}}, {2, {0.785, 3.14}}, {3, {0.785, 3.14, 1.57}}};
    for (const Turns& turns : Bursts) {
        auto bullet = New<ShipBulletObject>();
        bullet->Constructor(BurstBullet);
        Module1::mBullets.Append(bullet);
        for (int t = 0; t < turns.count; ++t)
            bullet->mObject3D->Yaw(turns.radians[t]);
        if (mWindow)
            mWindow->View.Objects()->Append(bullet->mObject3D);
    }
}

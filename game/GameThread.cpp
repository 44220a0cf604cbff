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

constexpr double FrameMicroseconds = 16250.0;
// A paused pass only waits; it looks at the flags again this often.
constexpr double PausedWaitMicroseconds = 4000.0;

constexpr int SpaceKey = 49;
constexpr double ParkedX = 500; // the ship's X while it is out of play
constexpr int32_t ProtectedFrames = 450;
constexpr int32_t ShipExplosionType = 100;
constexpr int32_t PlainBullet = 1;
constexpr int32_t BurstBullet = 2;
constexpr int FireLimit = 14; // the highest bullet index that still allows a shot
constexpr int32_t ShieldsBonus = 3;
constexpr int32_t AsteroidCode = 206;

// Removes the element that held `item` at `index`; elements are only appended while a walk runs,
// so it is normally still there.
template <class T> void RemoveItem(platform::Array<Ref<T>>& items, int index, const Ref<T>& item) {
    if (index <= items.Ubound() && items(index) == item) {
        items.Remove(index);
        return;
    }
    for (int i = items.Ubound(); i >= 0; --i) {
        if (items(i) == item) {
            items.Remove(i);
            return;
        }
    }
}

void PlayEffect(const Ref<platform::Sound>& sound) {
    if (Module1::UseSoundEffects)
        sound->Play();
}

// The shake's swing from its frame count: it dies down in steps and stops at frame 125.
int32_t ShakeAmplitude(int32_t frames) {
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

void GameThread::EndUnlessOurs() {
    Ref<Window1> window = platform::Windows::IfOpen<Window1>();
    const bool ours = window && window->myGameEngine.Get() == this;
    mWindow = ours ? window.Get() : nullptr;
    if (!ours && mInBody)
        throw GameLeft{};
}

void GameThread::YieldHere() {
    if (platform::Thread::InFiber())
        platform::Thread::Yield();
    EndUnlessOurs();
}

void GameThread::Event_Run() {
    mInBody = true;
    try {
        if (TakeScene()) {
            for (;;) {
                if (Module1::GameOver || !Module1::GameIsUp)
                    break;
                if (Module1::isPaused) {
                    platform::Thread::YieldUntil(platform::Microseconds() + PausedWaitMicroseconds);
                    EndUnlessOurs();
                    continue;
                }
                if (!RunFrame())
                    break;
                // The frame lasts more than its time from its start; a long one is not made up.
                while (platform::Microseconds() - mFrameStart <= FrameMicroseconds) {
                    platform::Thread::YieldUntil(mFrameStart + FrameMicroseconds + 1.0);
                    EndUnlessOurs();
                }
                YieldHere();
            }
        }
    } catch (const GameLeft&) {
        // Another game has the window now, or it has closed: this one stops where it stood.
    }
    mInBody = false;
    ReleaseGame();
}

bool GameThread::TakeScene() {
    EndUnlessOurs();
    if (!mWindow)
        return false;
    mNewShipCount = platform::Ticks();
    Module1::isInvaderGame = false;
    mEnemyShips.Clear();
    mShip = Module1::mShip;
    mMotherShip = Module1::mMotherShip;
    mTopBar = Module1::mTopBar;
    // Computed once: the stored box follows the ship as it moves.
    mShip->mObject3D->Bounds(mShip->mObject3D->ComputeBounds(1));
    return true;
}

bool GameThread::RunFrame() {
    EndUnlessOurs();
    mFrameStart = platform::Microseconds();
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
    Fire();
    StepBonusCube();
    RandomAsteroid();
    ReleaseEnemy();
    ++mFrames;
    if (Module1::GameOver)
        return false;
    EndUnlessOurs();
    if (mWindow)
        mWindow->View.Update();
    return true;
}

void GameThread::ReleaseGame() {
    // Their end steps keep quiet while the game is over, whichever game runs now. None of them
    // yields (an uncaught cube queues nothing), so no other thread sees the flag raised.
    const bool wasOver = Module1::GameOver;
    Module1::GameOver = true;
    while (!mEnemyShips.Empty()) {
        Ref<EnemyShipClass> enemy = mEnemyShips(mEnemyShips.Ubound());
        mEnemyShips.Remove(mEnemyShips.Ubound());
        if (enemy)
            enemy->Destructor();
    }
    if (myBonus) {
        Ref<BonusClass> cube = myBonus;
        myBonus = nullptr;
        cube->Destructor();
    }
    Module1::GameOver = wasOver;
}

void GameThread::CameraEffects() {
    if (!mWindow)
        return;
    platform::Object3D& camera = *mWindow->View.Camera();
    if (Module1::myLevel == 3) {
        const double step = myRotateDir ? -0.005 : 0.005;
        camera.Roll(step);
        rockingcount += step;
        if (rockingcount < -0.4 || rockingcount > 0.4)
            myRotateDir = !myRotateDir;
    } else if (Module1::myLevel == 14) {
        int32_t d = 0;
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

void GameThread::StepBullets() {
    for (int i = Module1::mBullets.Ubound(); i >= 0; --i) {
        Ref<ShipBulletObject> bullet = Module1::mBullets(i);
        bullet->Animate(); // the mini-boss test inside may yield
        EndUnlessOurs();
        if (!bullet->isalive) {
            auto flash = New<BulletExplodeClass>();
            flash->Constructor();
            flash->mObject3D->Position() = bullet->mObject3D->Position();
            Module1::mBulletExplode.Append(flash);
            if (mWindow) {
                mWindow->View.Objects()->Append(flash->mObject3D);
                mWindow->View.Objects()->Remove(bullet->mObject3D);
            }
            RemoveItem(Module1::mBullets, i, bullet);
        }
        YieldHere();
    }
}

void GameThread::StepImpactFlashes() {
    for (int i = Module1::mBulletExplode.Ubound(); i >= 0; --i) {
        Ref<BulletExplodeClass> flash = Module1::mBulletExplode(i);
        flash->Animate();
        if (!flash->isalive) {
            if (mWindow)
                mWindow->View.Objects()->Remove(flash->mObject3D);
            RemoveItem(Module1::mBulletExplode, i, flash);
        }
        YieldHere();
    }
}

void GameThread::StepEnemies() {
    for (int i = mEnemyShips.Ubound(); i >= 0; --i) {
        Ref<EnemyShipClass> enemy = mEnemyShips(i);
        enemy->Animate();
        EndUnlessOurs();
        // Neither test looks at isalive: an enemy can be destroyed more than once in a frame.
        if (mShip->DeathCounter == 0 &&
            mShip->mObject3D->Bounds().ContainsPoint(enemy->mObject3D->Position()))
            ShipContact(*enemy);
        for (int j = 0; j <= Module1::mBullets.Ubound(); ++j) {
            Ref<ShipBulletObject> bullet = Module1::mBullets(j);
            if (bullet->isalive &&
                enemy->mObject3D->Bounds().ContainsPoint(bullet->mObject3D->Position())) {
                bullet->isalive = false;
                if (!enemy->invulnerable)
                    Destroy(*enemy, enemy->Worth);
            }
            YieldHere();
        }
        if (!enemy->isalive) {
            if (mWindow)
                mWindow->View.Objects()->Remove(enemy->mObject3D);
            RemoveItem(mEnemyShips, i, enemy);
            enemy->Destructor(); // a mini-boss's last one runs the level step
            EndUnlessOurs();
        }
        YieldHere();
    }
}

void GameThread::Destroy(EnemyShipClass& enemy, int32_t points) {
    enemy.isalive = false;
    Score(points);
    const platform::Vector3D at = enemy.mObject3D->Position();
    auto explosion = New<fxClass>();
    explosion->Constructor(at.X, at.Y, enemy.ExplosionType); // builds its clouds with yields
    Module1::mFXArray.Append(explosion);
    EndUnlessOurs();
    enemy.PreDestructor();
}

void GameThread::ShipContact(EnemyShipClass& enemy) {
    Destroy(enemy, 1);
    if (mShip->isShielded) {
        PlayEffect(hitshield());
        return;
    }
    if (Module1::mylives == 1 && Module1::r->InRange(1, 100) <= 75) {
        // The last life: a waiting shield is raised, shortened, and the ship lives.
        const int last = Module1::myBonusPicks.Ubound() < 2 ? Module1::myBonusPicks.Ubound() : 2;
        for (int j = 0; j <= last; ++j) {
            if (Module1::myBonusPicks(j) == ShieldsBonus) {
                Module1::UseBonusQueue(j + 1);
                EndUnlessOurs();
                mShip->ShieldCounter -= 300;
                PlayEffect(LastShieldSurvives());
                return;
            }
            YieldHere();
        }
    }
    ShipDies();
}

void GameThread::Score(int32_t points) {
    if (mWindow)
        mWindow->AddToScore(points);
}

void GameThread::StepExplosions() {
    for (int i = Module1::mFXArray.Ubound(); i >= 0; --i) {
        Ref<fxClass> explosion = Module1::mFXArray(i);
        explosion->Animate();
        EndUnlessOurs();
        if (!explosion->isalive) {
            RemoveItem(Module1::mFXArray, i, explosion);
            // Takes the clouds out of the view; may ask for game over or the next level.
            explosion->Destructor();
            EndUnlessOurs();
        }
        YieldHere();
    }
}

void GameThread::TwinkleStar() {
    if (!mWindow || Module1::StarCount < 1 || mWindow->mStars.Count() < 2)
        return;
    const int k = Module1::r->InRange(0, Module1::StarCount - 1);
    const int dz = Module1::r->InRange(-2, 2);
    if (k <= mWindow->mStars.Ubound() && mWindow->mStars(k))
        mWindow->mStars(k)->Position().Z += dz;
}

void GameThread::StepExhaust() {
    for (int i = 0; mWindow && i <= mWindow->myShipEmmissions.Ubound(); ++i) {
        mWindow->myShipEmmissions(i)->Animate();
        YieldHere();
    }
}

void GameThread::Fire() {
    if (!platform::Keyboard::AsyncKeyDown(SpaceKey)) {
        SpaceDown = false;
        return;
    }
    if (!SpaceDown && mShip->mObject3D->Position().X < ParkedX &&
        Module1::mBullets.Ubound() < FireLimit) {
        if (Module1::specialbulletcount >= 1) {
            --Module1::specialbulletcount;
            CreateGreenBullets();
        } else {
            mShip->CreateNewBullet(PlainBullet);
        }
    }
    SpaceDown = true;
}

void GameThread::StepBonusCube() {
    if (!myBonus) {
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
    Module1::randomastroidcounter = now + Module1::r->InRange(3000, 6000);
    auto rock = New<EnemyShipClass>();
    rock->Constructor(AsteroidCode);
    rock->mObject3D->Position().Z = mMotherShip->mObject3D->Position().Z;
    mEnemyShips.Append(rock);
    if (mWindow)
        mWindow->View.Objects()->Append(rock->mObject3D);
    PlayEffect(WarningAlarm());
}

void GameThread::ReleaseEnemy() {
    if (!mMotherShip->mObject3D->Visible())
        return;
    const int32_t now = platform::Ticks();
    if (int64_t(now) - mNewShipCount <= Module1::myreleaseRate)
        return;
    mNewShipCount = now;
    auto enemy = New<EnemyShipClass>();
    enemy->Constructor(Module1::myLevel);
    const platform::Vector3D from = mMotherShip->mObject3D->Position();
    enemy->mObject3D->Position().X = from.X;
    enemy->mObject3D->Position().Y = from.Y + (Module1::myLevel == 6 ? 200 : 0);
    enemy->mObject3D->Position().Z = from.Z;
    mEnemyShips.Append(enemy);
    if (mWindow)
        mWindow->View.Objects()->Append(enemy->mObject3D);
    ++Module1::mEnemiesSent;
    if (Module1::mEnemiesSent == Module1::myReleaseMaxCount) {
        if (mWindow)
            mWindow->NextLevel(); // the formation of level 11 yields
        EndUnlessOurs();
    }
}

void GameThread::ShipDies() {
    --Module1::mylives;
    platform::Object3D& ship = *Module1::mShip->mObject3D;
    auto explosion = New<fxClass>();
    explosion->Constructor(ship.Position().X, ship.Position().Y, ShipExplosionType);
    Module1::mFXArray.Append(explosion);
    EndUnlessOurs();
    ship.Position().X = ParkedX;
    PlayEffect(shipexplode());
    Module1::mShip->DeathCounter = ProtectedFrames;
    // The lives display keeps the lost ship until the respawn redraws it.
    if (mWindow)
        mWindow->Timer2.SetMode(1);
}

void GameThread::CreateGreenBullets() {
    // Eight headings 45 degrees apart, built from the game's inexact quarter and half turns.
    struct Turns {
        int count;
        double radians[3];
    };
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

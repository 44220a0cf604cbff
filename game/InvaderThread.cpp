#include "game/InvaderThread.h"

#include "assets/Assets.h"
#include "core/Module1.h"
#include "effects/fxClass.h"
#include "objects/BulletExplodeClass.h"
#include "objects/EnemyShipClass.h"
#include "objects/MotherShipClass.h"
#include "objects/ShipBulletObject.h"
#include "objects/ShipObject.h"
#include "platform/app/Windows.h"
#include "platform/gl/View.h"
#include "platform/input/Clock.h"
#include "platform/input/Keyboard.h"
#include "platform/input/Random.h"
#include "platform/scene/Group3D.h"
#include "platform/sound/Sound.h"
#include "windows/frmInvaders.h"

#include <algorithm>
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
constexpr int FireLimit = 3; // the highest bullet index that still allows a shot
constexpr int32_t InvaderCode = 11;
constexpr int32_t HeatSeekerCode = 12;
constexpr int32_t BombCode = 107;
constexpr int32_t RockCode = 300;
constexpr int32_t UfoCode = 301;
constexpr int32_t UfoWorth = 250;

int32_t Draw(int32_t lo, int32_t hi) {
    return Module1::r->InRange(lo, hi);
}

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
    if (Module1::UseSoundEffects && sound)
        sound->Play();
}

} // namespace

InvaderThread::InvaderThread() = default;

InvaderThread::~InvaderThread() = default;

void InvaderThread::EndUnlessOurs() {
    Ref<frmInvaders> window = platform::Windows::IfOpen<frmInvaders>();
    const bool ours = window && window->myGameEngine.Get() == this;
    mWindow = ours ? window.Get() : nullptr;
    if (!ours && mInBody)
        throw GameLeft{};
}

void InvaderThread::YieldHere() {
    if (platform::Thread::InFiber())
        platform::Thread::Yield();
    EndUnlessOurs();
}

void InvaderThread::Event_Run() {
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
        // The window has closed or runs another game: this one stops where it stood.
    }
    mInBody = false;
    ReleaseGame();
}

bool InvaderThread::TakeScene() {
    EndUnlessOurs();
    if (!mWindow)
        return false;
    mNewShipCount = platform::Ticks();
    Module1::isInvaderGame = true;
    mShip = Module1::mShip;
    mMotherShip = Module1::mMotherShip;
    // Computed once: the stored box follows the ship as it moves.
    mShip->mObject3D->Bounds(mShip->mObject3D->ComputeBounds(1));
    // The list already holds the first grid; the rocks go after it.
    PlaceRocks();
    return true;
}

void InvaderThread::PlaceRocks() {
    struct Rock {
        double x;
        void (platform::Object3D::*turn)(double);
    };
    static constexpr Rock Rocks[] = {{0, &platform::Object3D::Roll},
                                     {-150, &platform::Object3D::Pitch},
                                     {150, &platform::Object3D::Yaw}};
    for (const Rock& rock : Rocks) {
        auto enemy = New<EnemyShipClass>();
        enemy->Constructor(RockCode);
        platform::Object3D& object = *enemy->mObject3D;
        object.Position().X = rock.x;
        (object.*rock.turn)(Draw(1, 3));
        if (mWindow)
            mWindow->View.Objects()->Append(enemy->mObject3D);
        mEnemyShips.Append(enemy);
    }
}

bool InvaderThread::RunFrame() {
    EndUnlessOurs();
    mFrameStart = platform::Microseconds();
    mShip->Animate(); // spends bonus slots, which may redraw them with yields
    EndUnlessOurs();
    mMotherShip->Animate();
    StepBullets();
    StepImpactFlashes();
    StepEnemies();
    StepExplosions();
    if (Module1::GameOver) {
        // The ship's last explosion has ended the game: nothing more moves or renders.
        ++mFrames;
        return false;
    }
    TwinkleStar();
    Fire();
    CrossingUfo();
    ReleaseEnemy();
    ++mFrames;
    if (Module1::GameOver)
        return false;
    EndUnlessOurs();
    if (mWindow)
        mWindow->View.Update();
    return true;
}

void InvaderThread::ReleaseGame() {
    // Their end steps keep quiet while the game is over, whichever game runs now.
    const bool wasOver = Module1::GameOver;
    Module1::GameOver = true;
    while (!mEnemyShips.Empty()) {
        Ref<EnemyShipClass> enemy = mEnemyShips(mEnemyShips.Ubound());
        mEnemyShips.Remove(mEnemyShips.Ubound());
        if (enemy)
            enemy->Destructor();
    }
    Module1::GameOver = wasOver;
}

void InvaderThread::StepBullets() {
    for (int i = Module1::mBullets.Ubound(); i >= 0; --i) {
        if (i > Module1::mBullets.Ubound())
            continue;
        Ref<ShipBulletObject> bullet = Module1::mBullets(i);
        bullet->Animate();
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

void InvaderThread::StepImpactFlashes() {
    for (int i = Module1::mBulletExplode.Ubound(); i >= 0; --i) {
        if (i > Module1::mBulletExplode.Ubound())
            continue;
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

void InvaderThread::StepEnemies() {
    // From the last index the walk started with: grids appended meanwhile wait for the next one.
    for (int i = mEnemyShips.Ubound(); i >= 0; --i) {
        if (i > mEnemyShips.Ubound())
            continue;
        Ref<EnemyShipClass> enemy = mEnemyShips(i);
        enemy->Animate();
        EndUnlessOurs();
        // Neither test looks at isalive: an enemy can be destroyed more than once in a frame.
        if (mShip->DeathCounter == 0 &&
            mShip->mObject3D->Bounds().ContainsPoint(enemy->mObject3D->Position())) {
            Destroy(*enemy, 1);
            if (mShip->isShielded)
                PlayEffect(hitshield());
            else
                ShipDies();
        }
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
            MaybeDropBomb(*enemy);
            if (mWindow)
                mWindow->View.Objects()->Remove(enemy->mObject3D);
            RemoveItem(mEnemyShips, i, enemy);
            enemy->Destructor();
            EndUnlessOurs();
        }
        YieldHere();
    }
}

void InvaderThread::MaybeDropBomb(const EnemyShipClass& enemy) {
    const int32_t lo = static_cast<int32_t>(
        std::clamp<int64_t>(25 - int64_t(Module1::myLevel), INT32_MIN / 2, 50));
    if (Draw(lo, 50) >= 27)
        return;
    auto bomb = New<EnemyShipClass>();
    bomb->Constructor(BombCode);
    const platform::Vector3D from = enemy.mObject3D->Position();
    platform::Vector3D& at = bomb->mObject3D->Position();
    at.Z = from.Z;
    at.Y = from.Y;
    at.X = from.X;
    // Behind the walk: it first moves in the next frame.
    AddToPlay(bomb);
}

void InvaderThread::AddToPlay(const Ref<EnemyShipClass>& enemy) {
    mEnemyShips.Append(enemy);
    EndUnlessOurs();
    if (mWindow)
        mWindow->View.Objects()->Append(enemy->mObject3D);
}

void InvaderThread::Destroy(EnemyShipClass& enemy, int32_t points) {
    enemy.isalive = false;
    Score(points);
    const platform::Vector3D at = enemy.mObject3D->Position();
    auto explosion = New<fxClass>();
    explosion->Constructor(at.X, at.Y, enemy.ExplosionType); // builds its clouds with yields
    Module1::mFXArray.Append(explosion);
    EndUnlessOurs();
    enemy.PreDestructor();
}

void InvaderThread::Score(int32_t points) {
    EndUnlessOurs();
    if (mWindow)
        mWindow->AddToScore(points);
}

void InvaderThread::StepExplosions() {
    for (int i = Module1::mFXArray.Ubound(); i >= 0; --i) {
        if (i > Module1::mFXArray.Ubound())
            continue;
        Ref<fxClass> explosion = Module1::mFXArray(i);
        explosion->Animate();
        EndUnlessOurs();
        if (!explosion->isalive) {
            RemoveItem(Module1::mFXArray, i, explosion);
            // Takes the clouds out of the view; the ship's last one ends the game.
            explosion->Destructor();
            EndUnlessOurs();
        }
        YieldHere();
    }
}

void InvaderThread::TwinkleStar() {
    EndUnlessOurs();
    if (!mWindow || Module1::StarCount < 1 || mWindow->mStars.Count() < 2)
        return;
    const int k = Draw(0, Module1::StarCount - 1);
    const int dz = Draw(-2, 2);
    if (k <= mWindow->mStars.Ubound() && mWindow->mStars(k))
        mWindow->mStars(k)->Position().Z += dz;
}

void InvaderThread::Fire() {
    if (!platform::Keyboard::AsyncKeyDown(SpaceKey)) {
        SpaceDown = false;
        return;
    }
    // Single shots only, and no more than four in flight after this one.
    if (!SpaceDown && mShip->mObject3D->Position().X < ParkedX &&
        Module1::mBullets.Ubound() < FireLimit)
        mShip->CreateNewBullet(PlainBullet);
    SpaceDown = true;
}

void InvaderThread::CrossingUfo() {
    if (platform::Ticks() < Module1::randomastroidcounter)
        return;
    const int32_t now = platform::Ticks();
    Module1::randomastroidcounter = now + Draw(3000, 6000);
    auto ufo = New<EnemyShipClass>();
    ufo->Constructor(UfoCode);
    ufo->mObject3D->Position().Z = mMotherShip->mObject3D->Position().Z;
    ufo->Worth = UfoWorth;
    AddToPlay(ufo);
    PlayEffect(WarningAlarm());
}

void InvaderThread::ReleaseEnemy() {
    if (!mMotherShip->mObject3D->Visible())
        return;
    const int32_t now = platform::Ticks();
    if (int64_t(now) - mNewShipCount <= Module1::myreleaseRate)
        return;
    mNewShipCount = now;
    // The higher the level, the more of the releases are heat seekers.
    const int32_t kind = Draw(1, std::max(Module1::myLevel, 1)) == 1 ? InvaderCode : HeatSeekerCode;
    auto enemy = New<EnemyShipClass>();
    enemy->Constructor(kind);
    const platform::Vector3D from = mMotherShip->mObject3D->Position();
    enemy->mObject3D->Position().X = from.X;
    enemy->mObject3D->Position().Y = from.Y + (Module1::myLevel == 6 ? 200 : 0);
    enemy->mObject3D->Position().Z = from.Z;
    AddToPlay(enemy);
    ++Module1::mEnemiesSent;
    if (Module1::mEnemiesSent == Module1::myReleaseMaxCount) {
        EndUnlessOurs();
        if (mWindow)
            mWindow->NextLevel(); // the grid yields
        EndUnlessOurs();
    }
}

void InvaderThread::ShipDies() {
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

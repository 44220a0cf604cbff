/*
 * Implements the loop shared by both games and instantiates it for both window types. Event_Run
 * takes the scene, then runs RunFrame at a fixed pace until the game ends, always finishing with
 * ReleaseGame. Each yield is followed by EndUnlessOurs, which refreshes mWindow or throws GameLeft
 * to unwind the whole body when the window belongs to another game. The walks run from the highest
 * index down and re-check bounds, because yields inside them let other code change the global
 * arrays. Destroy and ShipDies append explosions to Module1::mFXArray, which StepExplosions
 * animates and retires.
 */
#include "game/LoopSteps.h"

#include "assets/Assets.h"
#include "core/Module1.h"
#include "effects/fxClass.h"
#include "game/GameThread.h"
#include "game/InvaderThread.h"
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
#include "windows/Window1.h"
#include "windows/frmInvaders.h"

using platform::New;
using platform::Ref;

namespace {

// About 61.5 frames a second.
constexpr double FrameMicroseconds = 16250.0;
// A paused pass only waits; it looks at the flags again this often.
constexpr double PausedWaitMicroseconds = 4000.0;

constexpr int SpaceKey = 49;
constexpr double ParkedX = 500; // the ship's X while it is out of play
// ShipDies gives the ship this many protection frames. StepEnemies tests contact only while
// DeathCounter is 0.
constexpr int32_t ProtectedFrames = 450;
constexpr int32_t ShipExplosionType = 100;

// Removes the element that held `item` at `index`; elements are only appended while a walk runs,
// so it is normally still there.
template <class T> void RemoveItem(platform::Array<Ref<T>>& items, int index, const Ref<T>& item) {
    // Fast path: the element is still at its index. Otherwise a search from the end finds it by
    // identity. If it is absent, nothing is removed.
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

} // namespace

void PlayGameEffect(const Ref<platform::Sound>& sound) {
    // A null sound is skipped.
    if (Module1::UseSoundEffects && sound)
        sound->Play();
}

template <class GameWindow> GameLoop<GameWindow>::~GameLoop() = default;

template <class GameWindow> void GameLoop<GameWindow>::EndUnlessOurs() {
    Ref<GameWindow> window = platform::Windows::IfOpen<GameWindow>();
    // Ours only when the open window's engine is this very object. A newer game in the same window
    // fails the test.
    const bool ours = window && window->myGameEngine.Get() == this;
    mWindow = ours ? window.Get() : nullptr;
    // Outside the body, a lost window only leaves mWindow null, and callers skip their window
    // steps.
    if (!ours && mInBody)
        throw GameLeft{};
}

template <class GameWindow> void GameLoop<GameWindow>::YieldHere() {
    // Outside a fiber no yield happens, only the check.
    if (platform::Thread::InFiber())
        platform::Thread::Yield();
    EndUnlessOurs();
}

template <class GameWindow> void GameLoop<GameWindow>::Event_Run() {
    // Set before TakeScene so that its checks can already end the body.
    mInBody = true;
    try {
        if (TakeScene()) {
            for (;;) {
                if (Module1::GameOver || !Module1::GameIsUp)
                    break;
                if (Module1::isPaused) {
                    // A paused pass waits and checks ownership but runs and counts no frame.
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
                // This yield runs even after a long frame, so other fibers get a turn every frame.
                YieldHere();
            }
        }
    } catch (const GameLeft&) {
        // The window has closed or runs another game: this one stops where it stood.
    }
    // Lowered before ReleaseGame so the end steps' checks cannot throw out of Event_Run.
    // ReleaseGame runs after a normal end, a break and GameLeft alike.
    mInBody = false;
    ReleaseGame();
}

template <class GameWindow> void GameLoop<GameWindow>::BeginFrame() {
    EndUnlessOurs();
    // Taken after the check, so the pacing counts from the frame's actual start.
    mFrameStart = platform::Microseconds();
}

template <class GameWindow> bool GameLoop<GameWindow>::EndFrame() {
    ++mFrames;
    // A frame ended by game over is counted but not rendered.
    if (Module1::GameOver)
        return false;
    EndUnlessOurs();
    if (mWindow)
        mWindow->View.Update();
    return true;
}

template <class GameWindow> bool GameLoop<GameWindow>::TakeShipAndMother(bool invaderGame) {
    EndUnlessOurs();
    if (!mWindow)
        return false;
    // The release wait starts now, so the first release comes a full myreleaseRate later.
    mNewShipCount = platform::Ticks();
    Module1::isInvaderGame = invaderGame;
    mShip = Module1::mShip;
    mMotherShip = Module1::mMotherShip;
    // Computed once: the stored box follows the ship as it moves.
    mShip->mObject3D->Bounds(mShip->mObject3D->ComputeBounds(1));
    return true;
}

template <class GameWindow> void GameLoop<GameWindow>::DropEnemies() {
    // Their end steps keep quiet while the game is over, whichever game runs now. None of them
    // yields, so no other thread sees the flag raised.
    const bool wasOver = Module1::GameOver;
    Module1::GameOver = true;
    platform::Array<Ref<EnemyShipClass>>& enemies = Enemies();
    // Each enemy leaves the list before its Destructor runs. The loop ends only on an empty list,
    // so enemies appended meanwhile are dropped too.
    while (!enemies.Empty()) {
        Ref<EnemyShipClass> enemy = enemies(enemies.Ubound());
        enemies.Remove(enemies.Ubound());
        if (enemy)
            enemy->Destructor();
    }
    Module1::GameOver = wasOver;
}

template <class GameWindow> void GameLoop<GameWindow>::StepBullets() {
    for (int i = Module1::mBullets.Ubound(); i >= 0; --i) {
        // Yields may have shrunk the array below this index. Such an index is skipped.
        if (i > Module1::mBullets.Ubound())
            continue;
        Ref<ShipBulletObject> bullet = Module1::mBullets(i);
        bullet->Animate(); // the mini-boss test inside may yield
        EndUnlessOurs();
        // A dead bullet leaves an impact flash at its last position. In the view, the flash's
        // model replaces the bullet's.
        if (!bullet->isalive) {
            auto flash = New<BulletExplodeClass>();
            flash->Constructor();
            flash->mObject3D->Position() = bullet->mObject3D->Position();
            Module1::mBulletExplode.Append(flash);
            if (mWindow) {
                mWindow->View.Objects()->Append(flash->mObject3D);
                mWindow->View.Objects()->Remove(bullet->mObject3D);
            }
            // Looked up by identity, since yields may have shifted the index.
            RemoveItem(Module1::mBullets, i, bullet);
        }
        YieldHere();
    }
}

template <class GameWindow> void GameLoop<GameWindow>::StepImpactFlashes() {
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

template <class GameWindow> void GameLoop<GameWindow>::StepEnemies() {
    platform::Array<Ref<EnemyShipClass>>& enemies = Enemies();
    // From the last index the walk started with: enemies appended meanwhile wait for the next one.
    for (int i = enemies.Ubound(); i >= 0; --i) {
        if (i > enemies.Ubound())
            continue;
        Ref<EnemyShipClass> enemy = enemies(i);
        enemy->Animate();
        EndUnlessOurs();
        // Neither test looks at isalive: an enemy can be destroyed more than once in a frame.
        if (mShip->DeathCounter == 0 &&
            mShip->mObject3D->Bounds().ContainsPoint(enemy->mObject3D->Position()))
            ShipContact(*enemy);
        // A hit marks the bullet dead here, and the next StepBullets removes it.
        for (int j = 0; j <= Module1::mBullets.Ubound(); ++j) {
            Ref<ShipBulletObject> bullet = Module1::mBullets(j);
            if (bullet->isalive &&
                enemy->mObject3D->Bounds().ContainsPoint(bullet->mObject3D->Position())) {
                bullet->isalive = false;
                // An invulnerable enemy still uses up the bullet but is neither scored nor
                // destroyed.
                if (!enemy->invulnerable)
                    Destroy(*enemy, enemy->Worth);
            }
            YieldHere();
        }
        // Dead by contact, by a bullet or by its own Animate.
        if (!enemy->isalive) {
            // The hook runs while the enemy is still in the list and the view, so its position is
            // intact.
            Retiring(*enemy);
            if (mWindow)
                mWindow->View.Objects()->Remove(enemy->mObject3D);
            RemoveItem(enemies, i, enemy);
            enemy->Destructor(); // a mini-boss's last one runs the level step
            EndUnlessOurs();
        }
        YieldHere();
    }
}

template <class GameWindow> void GameLoop<GameWindow>::StepExplosions() {
    for (int i = Module1::mFXArray.Ubound(); i >= 0; --i) {
        if (i > Module1::mFXArray.Ubound())
            continue;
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

template <class GameWindow> void GameLoop<GameWindow>::TwinkleStar() {
    EndUnlessOurs();
    // Needs a positive StarCount and at least two stars in the window.
    if (!mWindow || Module1::StarCount < 1 || mWindow->mStars.Count() < 2)
        return;
    const int k = Module1::r->InRange(0, Module1::StarCount - 1);
    const int dz = Module1::r->InRange(-2, 2);
    // StarCount may exceed the window's array, so the index and the slot are both checked.
    if (k <= mWindow->mStars.Ubound() && mWindow->mStars(k))
        mWindow->mStars(k)->Position().Z += dz;
}

template <class GameWindow> void GameLoop<GameWindow>::Fire(int fireLimit) {
    // Releasing the key clears SpaceDown, so each press fires at most once however long it is
    // held.
    if (!platform::Keyboard::AsyncKeyDown(SpaceKey)) {
        SpaceDown = false;
        return;
    }
    // A parked ship at X 500 cannot shoot.
    if (!SpaceDown && mShip->mObject3D->Position().X < ParkedX &&
        Module1::mBullets.Ubound() < fireLimit)
        Shoot();
    SpaceDown = true;
}

template <class GameWindow> bool GameLoop<GameWindow>::ReleaseDue() {
    if (!mMotherShip->mObject3D->Visible())
        return false;
    const int32_t now = platform::Ticks();
    // The difference is taken in 64 bits so it cannot overflow. With a rate of 1000 and a last
    // release at 5000, tick 6000 is not due and 6001 is.
    if (int64_t(now) - mNewShipCount <= Module1::myreleaseRate)
        return false;
    mNewShipCount = now;
    return true;
}

template <class GameWindow>
Ref<EnemyShipClass> GameLoop<GameWindow>::AtMotherShip(int32_t typeCode) const {
    auto enemy = New<EnemyShipClass>();
    enemy->Constructor(typeCode);
    const platform::Vector3D from = mMotherShip->mObject3D->Position();
    enemy->mObject3D->Position().X = from.X;
    // 200 higher on level 6 only.
    enemy->mObject3D->Position().Y = from.Y + (Module1::myLevel == 6 ? 200 : 0);
    enemy->mObject3D->Position().Z = from.Z;
    return enemy;
}

template <class GameWindow>
void GameLoop<GameWindow>::Destroy(EnemyShipClass& enemy, int32_t points) {
    // Marked dead first, so the enemy walk retires it even if a later step leaves the frame.
    enemy.isalive = false;
    Score(points);
    const platform::Vector3D at = enemy.mObject3D->Position();
    auto explosion = New<fxClass>();
    explosion->Constructor(at.X, at.Y, enemy.ExplosionType); // builds its clouds with yields
    Module1::mFXArray.Append(explosion);
    // The explosion yielded, so ownership is checked again before the dying step.
    EndUnlessOurs();
    enemy.PreDestructor();
}

template <class GameWindow> void GameLoop<GameWindow>::Score(int32_t points) {
    EndUnlessOurs();
    if (mWindow)
        mWindow->AddToScore(points);
}

template <class GameWindow> void GameLoop<GameWindow>::ShipDies() {
    // The life is taken before the explosion is built. The explosion's end may ask for game over.
    --Module1::mylives;
    platform::Object3D& ship = *Module1::mShip->mObject3D;
    auto explosion = New<fxClass>();
    explosion->Constructor(ship.Position().X, ship.Position().Y, ShipExplosionType);
    Module1::mFXArray.Append(explosion);
    EndUnlessOurs();
    // The parked X shuts out firing and contact until the respawn.
    ship.Position().X = ParkedX;
    PlayGameEffect(shipexplode());
    Module1::mShip->DeathCounter = ProtectedFrames;
    // The lives display keeps the lost ship until the respawn redraws it.
    if (mWindow)
        mWindow->Timer2.SetMode(1);
}

// Explicit instantiations let these definitions serve both window types from this file.
template class GameLoop<Window1>;
template class GameLoop<frmInvaders>;

/*
 * Runs one invader game on the shared GameLoop. TakeScene takes the ship and mothership, then
 * appends three barrier rocks after the first grid. RunFrame calls the shared steps in a fixed
 * order, then this game's own spawning: a crossing UFO on a timer and the mothership's releases.
 * New enemies enter play only through AddToPlay, and dying enemies may leave a bomb through
 * Retiring. The spawn timer, release count and level are Module1 globals, and all random draws
 * come from Module1::r.
 */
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

constexpr int32_t PlainBullet = 1;
// No more than four in flight after a shot.
constexpr int FireLimit = 3;
constexpr int32_t InvaderCode = 11;
constexpr int32_t HeatSeekerCode = 12;
constexpr int32_t BombCode = 107;
constexpr int32_t RockCode = 300;
constexpr int32_t UfoCode = 301;
constexpr int32_t UfoWorth = 250;

// Every call advances the shared generator, so adding or reordering draws changes every later
// random value in the game.
int32_t Draw(int32_t lo, int32_t hi) {
    return Module1::r->InRange(lo, hi);
}

} // namespace

InvaderThread::InvaderThread() = default;

InvaderThread::~InvaderThread() = default;

bool InvaderThread::TakeScene() {
    if (!TakeShipAndMother(true))
        return false;
    // The list already holds the first grid; the rocks go after it.
    PlaceRocks();
    return true;
}

void InvaderThread::PlaceRocks() {
    struct Rock {
        double x;
        void (platform::Object3D::*turn)(double);
    };
    // Three rocks, at X 0, -150 and 150. Each is turned about a different axis by Draw(1, 3).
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
    BeginFrame();
    mShip->Animate(); // spends bonus slots, which may redraw them with yields
    // The ship's yields may have handed the window to another game, so ownership is checked again
    // before the mothership moves.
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
    Fire(FireLimit);
    CrossingUfo();
    ReleaseEnemy();
    // Renders and counts the frame. It returns false when one of the spawning steps raised game
    // over.
    return EndFrame();
}

void InvaderThread::ReleaseGame() {
    DropEnemies();
}

void InvaderThread::ShipContact(EnemyShipClass& enemy) {
    Destroy(enemy, 1);
    if (mShip->isShielded)
        PlayGameEffect(hitshield());
    else
        ShipDies();
}

void InvaderThread::Retiring(const EnemyShipClass& enemy) {
    // The lower bound falls as the level rises, widening the range that drops a bomb. The 64-bit
    // sum with its clamp keeps an extreme level from overflowing. On level 1 the draw is from 24
    // to 50, and only 24 to 26 drop a bomb. On level 10 it is from 15 to 50, and 15 to 26 drop
    // one. A level of -30 gives Draw(50, 50), which never drops one.
    const int32_t lo = static_cast<int32_t>(
        std::clamp<int64_t>(25 - int64_t(Module1::myLevel), INT32_MIN / 2, 50));
    if (Draw(lo, 50) >= 27)
        return;
    auto bomb = New<EnemyShipClass>();
    bomb->Constructor(BombCode);
    // The position is taken by value before the bomb's own is written.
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
    // The enemy is in the list before the check can end the frame. If the game has left, the enemy
    // still gets its Destructor through ReleaseGame.
    EndUnlessOurs();
    if (mWindow)
        mWindow->View.Objects()->Append(enemy->mObject3D);
}

void InvaderThread::Shoot() {
    mShip->CreateNewBullet(PlainBullet);
}

void InvaderThread::CrossingUfo() {
    // Nothing spawns until Ticks reaches the stored time. Each UFO then sets the next one 3000 to
    // 6000 ticks later.
    if (platform::Ticks() < Module1::randomastroidcounter)
        return;
    const int32_t now = platform::Ticks();
    Module1::randomastroidcounter = now + Draw(3000, 6000);
    auto ufo = New<EnemyShipClass>();
    ufo->Constructor(UfoCode);
    // Only its depth is set here, to the mothership's, with X and Y left as its Constructor made
    // them.
    ufo->mObject3D->Position().Z = mMotherShip->mObject3D->Position().Z;
    ufo->Worth = UfoWorth;
    AddToPlay(ufo);
    PlayGameEffect(WarningAlarm());
}

void InvaderThread::ReleaseEnemy() {
    if (!ReleaseDue())
        return;
    // The higher the level, the more of the releases are heat seekers.
    const int32_t kind = Draw(1, std::max(Module1::myLevel, 1)) == 1 ? InvaderCode : HeatSeekerCode;
    AddToPlay(AtMotherShip(kind));
    ++Module1::mEnemiesSent;
    // An equality test, so the level step runs on the one release whose count reaches the maximum.
    if (Module1::mEnemiesSent == Module1::myReleaseMaxCount) {
        EndUnlessOurs();
        if (mWindow)
            mWindow->NextLevel(); // the grid yields
        // NextLevel yields, so ownership is checked again before the frame goes on.
        EndUnlessOurs();
    }
}

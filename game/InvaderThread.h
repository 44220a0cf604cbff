#pragma once

#include "platform/errors/Array.h"
#include "platform/errors/Ref.h"
#include "platform/threads/Thread.h"

#include <cstdint>

class EnemyShipClass;
class MotherShipClass;
class ShipObject;
class frmInvaders;

// One invader game, run frame by frame on a fiber of its own. frmInvaders::NewGame makes it,
// lets the first level step fill mEnemyShips and then runs it; the thread ends when the game is
// over, the window has closed, or the window runs another game.
class InvaderThread final : public platform::Thread {
public:
    InvaderThread();
    ~InvaderThread() override;

    void Event_Run() override;
    void ShipDies();

    // The live enemies; the level step appends each grid, only the loop removes.
    platform::Array<platform::Ref<EnemyShipClass>> mEnemyShips;

    // The start of the body: takes the scene of the open invader window and places the barrier
    // rocks. False when the window is gone or runs another game.
    bool TakeScene();
    // One frame without its pacing. False when the game ended during it (nothing rendered then).
    bool RunFrame();
    // Drops the enemies of this game, their end steps run with the game-over flag up. Runs when
    // the body ends; safe to call again.
    void ReleaseGame();

    // Frames that have run to their end (rendered, or ended by game over).
    int64_t FrameCount() const { return mFrames; }

protected:
    int32_t mNewShipCount = 0; // Ticks of the last release
    bool SpaceDown = false;

private:
    // Raised at a yield after which this thread's game is no longer the open window's.
    struct GameLeft {};

    // Ends the frame (by GameLeft) unless the invader window is open and runs this thread;
    // refreshes mWindow otherwise. Every use of the window follows this check with no yield in
    // between.
    void EndUnlessOurs();
    void YieldHere();

    void PlaceRocks();
    void StepBullets();
    void StepImpactFlashes();
    void StepEnemies();
    void StepExplosions();
    void TwinkleStar();
    void Fire();
    void CrossingUfo();
    void ReleaseEnemy();

    void Destroy(EnemyShipClass& enemy, int32_t points);
    void Score(int32_t points);
    // The retired enemy may leave a bomb where it was.
    void MaybeDropBomb(const EnemyShipClass& enemy);
    void AddToPlay(const platform::Ref<EnemyShipClass>& enemy);

    frmInvaders* mWindow = nullptr; // valid only right after EndUnlessOurs
    bool mInBody = false;
    double mFrameStart = 0; // Microseconds
    platform::Ref<ShipObject> mShip;
    platform::Ref<MotherShipClass> mMotherShip;
    int64_t mFrames = 0;
};

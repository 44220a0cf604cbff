#pragma once

#include "game/LoopSteps.h"
#include "platform/errors/Array.h"
#include "platform/errors/Ref.h"

#include <cstdint>

class EnemyShipClass;
class frmInvaders;

// One invader game, run frame by frame on a fiber of its own. frmInvaders::NewGame makes it,
// lets the first level step fill mEnemyShips and then runs it; the thread ends when the game is
// over, the window has closed, or the window runs another game. Event_Run, ShipDies and
// FrameCount come from the loop both games share.
class InvaderThread final : public GameLoop<frmInvaders> {
public:
    InvaderThread();
    ~InvaderThread() override;

    // The live enemies; the level step appends each grid, only the loop removes.
    platform::Array<platform::Ref<EnemyShipClass>> mEnemyShips;

    // The start of the body: takes the scene of the open invader window and places the barrier
    // rocks. False when the window is gone or runs another game.
    bool TakeScene() override;
    // One frame without its pacing. False when the game ended during it (nothing rendered then).
    bool RunFrame() override;
    // Drops the enemies of this game, their end steps run with the game-over flag up. Runs when
    // the body ends; safe to call again.
    void ReleaseGame() override;

private:
    platform::Array<platform::Ref<EnemyShipClass>>& Enemies() override { return mEnemyShips; }
    // No last-life rescue here: the shield or the loss of the ship.
    void ShipContact(EnemyShipClass& enemy) override;
    // The retired enemy may leave a bomb where it was.
    void Retiring(const EnemyShipClass& enemy) override;
    // Single shots only.
    void Shoot() override;

    void PlaceRocks();
    void CrossingUfo();
    void ReleaseEnemy();
    void AddToPlay(const platform::Ref<EnemyShipClass>& enemy);
};

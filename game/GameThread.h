#pragma once

#include "game/LoopSteps.h"
#include "objects/GameInterfaces.h"

#include <cstdint>

class EnemyShipClass;
class TopBarClass;
class Window1;

// One main game, run frame by frame on a fiber of its own. Window1::NewGame makes one per game;
// the thread ends when the game is over, the window has closed, or a newer game has started.
// The fields the objects and the level step touch (mEnemyShips, ShakerRotateCount, shakeitcount,
// doEndGameShake, myBonus) come from Game::GameThreadFace; Event_Run, ShipDies and FrameCount
// from the loop both games share.
class GameThread final : public GameLoop<Window1>, public Game::GameThreadFace {
public:
    GameThread();
    ~GameThread() override;

    int32_t ShakeIt = 0;
    double rockingcount = 0.0;

    // The start of the body: takes the scene of the open game window (the ship, mothership, top
    // bar and the ship's bounds). False when the window is gone or runs another game.
    bool TakeScene() override;
    // One whole frame without its pacing: camera, objects, collisions, spawning, render. False
    // when the game ended during it (no render then). Event_Run paces it; a benchmark may run it
    // from another fiber after TakeScene, with this thread suspended, and its window steps are
    // then skipped while the window is not this game's.
    bool RunFrame() override;
    // Drops the enemies and the bonus cube of this game, running their end steps with the
    // game-over flag up so that none of their rules reaches another game. Runs when the body
    // ends; safe to call again.
    void ReleaseGame() override;

protected:
    void CreateGreenBullets();

    bool myRotateDir = false;

private:
    platform::Array<platform::Ref<EnemyShipClass>>& Enemies() override { return mEnemyShips; }
    // Ship contact with one enemy: shield, last-life rescue or the loss of the ship.
    void ShipContact(EnemyShipClass& enemy) override;
    // A plain bullet, or a burst while special bullets are left.
    void Shoot() override;

    void CameraEffects();
    void StepExhaust();
    void StepBonusCube();
    void RandomAsteroid();
    void ReleaseEnemy();

    platform::Ref<TopBarClass> mTopBar;
};

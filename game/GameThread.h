#pragma once

#include "objects/GameInterfaces.h"
#include "platform/threads/Thread.h"

#include <cstdint>

class EnemyShipClass;
class MotherShipClass;
class ShipObject;
class TopBarClass;
class Window1;

// One main game, run frame by frame on a fiber of its own. Window1::NewGame makes one per game;
// the thread ends when the game is over, the window has closed, or a newer game has started.
// The fields the objects and the level step touch (mEnemyShips, ShakerRotateCount, shakeitcount,
// doEndGameShake, myBonus) come from Game::GameThreadFace.
class GameThread final : public platform::Thread, public Game::GameThreadFace {
public:
    GameThread();
    ~GameThread() override;

    void Event_Run() override;
    void ShipDies();

    int32_t ShakeIt = 0;
    double rockingcount = 0.0;

    // The start of the body: takes the scene of the open game window (the ship, mothership, top
    // bar and the ship's bounds). False when the window is gone or runs another game.
    bool TakeScene();
    // One whole frame without its pacing: camera, objects, collisions, spawning, render. False
    // when the game ended during it (no render then). Event_Run paces it; a benchmark may run it
    // from another fiber after TakeScene, with this thread suspended, and its window steps are
    // then skipped while the window is not this game's.
    bool RunFrame();
    // Drops the enemies and the bonus cube of this game, running their end steps with the
    // game-over flag up so that none of their rules reaches another game. Runs when the body
    // ends; safe to call again.
    void ReleaseGame();

    // Frames that have run to their end (rendered, or ended by game over).
    int64_t FrameCount() const { return mFrames; }

protected:
    void CreateGreenBullets();

    bool myRotateDir = false;
    int32_t mNewShipCount = 0;
    bool SpaceDown = false;

private:
    // Raised at a yield after which this thread's game is no longer the open window's.
    struct GameLeft {};

    // Ends the frame (by GameLeft) unless the main game window is open and runs this thread;
    // refreshes mWindow otherwise. Every use of the window follows this check with no yield in
    // between.
    void EndUnlessOurs();
    // A yield inside the frame's work, then the check.
    void YieldHere();

    void CameraEffects();
    void StepBullets();
    void StepImpactFlashes();
    void StepEnemies();
    void StepExplosions();
    void TwinkleStar();
    void StepExhaust();
    void Fire();
    void StepBonusCube();
    void RandomAsteroid();
    void ReleaseEnemy();

    // Ship contact with one enemy: shield, last-life rescue or the loss of the ship.
    void ShipContact(EnemyShipClass& enemy);
    // The enemy is destroyed: marked dead, scored, its explosion, its dying step.
    void Destroy(EnemyShipClass& enemy, int32_t points);
    void Score(int32_t points);

    Window1* mWindow = nullptr; // valid only right after EndUnlessOurs
    bool mInBody = false;       // the checks end the body only while it runs
    double mFrameStart = 0;     // Microseconds
    platform::Ref<ShipObject> mShip;
    platform::Ref<MotherShipClass> mMotherShip;
    platform::Ref<TopBarClass> mTopBar;
    int64_t mFrames = 0;
};

#pragma once

#include "platform/errors/Array.h"
#include "platform/errors/Ref.h"
#include "platform/threads/Thread.h"

#include <cstdint>

class EnemyShipClass;
class MotherShipClass;
class ShipObject;

namespace platform {
class Sound;
} // namespace platform

// What both game loops do alike, for the window type they run in (its View, mStars, Timer2,
// myGameEngine, NextLevel and AddToScore): the frame pacing, the check after each yield that the
// game still owns its window, the walks over bullets, impact flashes, enemies and explosions,
// scoring, the loss of the ship and the fire key. Each game adds its own rules through the hooks.
template <class GameWindow> class GameLoop : public platform::Thread {
public:
    ~GameLoop() override;

    void Event_Run() override;
    // The ship explodes and is parked out of play until the window's respawn timer brings it back.
    void ShipDies();

    // The start of the body: takes the scene of the open window. False when the window is gone or
    // runs another game.
    virtual bool TakeScene() = 0;
    // One frame without its pacing. False when the game ended during it (nothing rendered then).
    virtual bool RunFrame() = 0;
    // Drops what this game still holds, the end steps run with the game-over flag up. Runs when
    // the body ends; safe to call again.
    virtual void ReleaseGame() = 0;

    // Frames that have run to their end (rendered, or ended by game over).
    int64_t FrameCount() const { return mFrames; }

protected:
    // Raised at a yield after which this thread's game is no longer the open window's.
    struct GameLeft {};

    virtual platform::Array<platform::Ref<EnemyShipClass>>& Enemies() = 0;
    // An enemy has reached the ship while no protection frames ran.
    virtual void ShipContact(EnemyShipClass& enemy) = 0;
    // A dead enemy is about to leave the game.
    virtual void Retiring(const EnemyShipClass&) {}
    // One press of the fire key, once the ship may shoot.
    virtual void Shoot() = 0;

    // Ends the frame (by GameLeft) unless the window is open and runs this thread; refreshes
    // mWindow otherwise. Every use of the window follows this check with no yield in between.
    void EndUnlessOurs();
    // A yield inside the frame's work, then the check.
    void YieldHere();

    // The frame's start, from which the pacing counts.
    void BeginFrame();
    // Counts the frame and renders it unless the game is over; false when it is.
    bool EndFrame();

    // The part of TakeScene both games share; false when the window is not this game's.
    bool TakeShipAndMother(bool invaderGame);
    // Runs the end steps of the remaining enemies with the game-over flag up, so that none of
    // their rules reaches another game.
    void DropEnemies();

    void StepBullets();
    void StepImpactFlashes();
    void StepEnemies();
    void StepExplosions();
    void TwinkleStar();
    // Shoots on a fresh press of the fire key while the ship is in play and the highest bullet
    // index is below fireLimit.
    void Fire(int fireLimit);
    // Whether the mothership, in view, is due to release an enemy; restarts the wait when it is.
    bool ReleaseDue();
    // A new enemy of the type code where the mothership is (higher on level 6).
    platform::Ref<EnemyShipClass> AtMotherShip(int32_t typeCode) const;

    // The enemy is destroyed: marked dead, scored, its explosion, its dying step.
    void Destroy(EnemyShipClass& enemy, int32_t points);
    void Score(int32_t points);

    GameWindow* mWindow = nullptr; // valid only right after EndUnlessOurs
    bool mInBody = false;          // the checks end the body only while it runs
    double mFrameStart = 0;        // Microseconds
    platform::Ref<ShipObject> mShip;
    platform::Ref<MotherShipClass> mMotherShip;
    int64_t mFrames = 0;
    int32_t mNewShipCount = 0; // Ticks of the last release
    bool SpaceDown = false;
};

// Plays the sound when sound effects are on.
void PlayGameEffect(const platform::Ref<platform::Sound>& sound);

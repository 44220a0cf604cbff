#pragma once

#include "platform/errors/Array.h"
#include "platform/errors/Ref.h"

#include <QString>

#include <cstdint>
#include <functional>

class BonusClass;
class EnemyShipClass;

// What the game objects reach above them: the running main game thread, the open game windows
// and the explosion maker. The windows and the loops sit above this layer, so they implement
// these faces and register themselves here.
namespace Game {

// The fields of the running main game thread that the objects touch. The game thread derives
// from this next to its thread base.
class GameThreadFace {
public:
    virtual ~GameThreadFace() = default;

    platform::Array<platform::Ref<EnemyShipClass>> mEnemyShips;
    int32_t ShakerRotateCount = 0; // net camera offset of the bob and the end shake
    int32_t shakeitcount = 0;      // frames since the end shake began
    bool doEndGameShake = false;
    platform::Ref<BonusClass> myBonus;
};

// What a ship's explosion asks of the window the game is played in, in either game.
class ShipWindow {
public:
    virtual ~ShipWindow() = default;

    // Brings back a ship that is parked with lives left and no respawn on its way (a life gained
    // after the respawn timer found none); true when it did.
    virtual bool RespawnStrandedShip() = 0;
};

// The main game window as the objects see it.
class MainGameWindow : public ShipWindow {
public:
    // The score label's text.
    virtual QString ScoreText() const = 0;
    virtual void ScoreText(const QString& text) = 0;
    virtual void UpdateLives() = 0;
    virtual void NextLevel() = 0;
    // The running game thread; null before the first game.
    virtual GameThreadFace* GameEngine() = 0;
    // Redraws bonus slot canvas 0 to 2: the kind's cell of the bonus strip, or the empty slot
    // for a kind below 1.
    virtual void ShowBonusSlot(int32_t index, int32_t kind) = 0;

    // Reads the label as a number, adds the points and writes the sum back.
    void AddToScore(int32_t points);
};

// The open main game window, or null: never opens one. The window registers itself when it
// opens and unregisters when it closes.
MainGameWindow* OpenMainGameWindow();
void RegisterMainGameWindow(MainGameWindow* window);
// Only the registered window clears the registration.
void UnregisterMainGameWindow(MainGameWindow* window);

// The open invader game window, or null, registered in the same way; the objects need of it only
// what a ship's explosion asks.
ShipWindow* OpenInvaderGameWindow();
void RegisterInvaderGameWindow(ShipWindow* window);
void UnregisterInvaderGameWindow(ShipWindow* window);

// Makes an explosion of the type at (x, y) and appends it to Module1::mFXArray. The effects
// layer installs the maker; without one nothing starts.
using ExplosionMaker = std::function<void(double x, double y, int32_t type)>;
void SetExplosionMaker(ExplosionMaker maker);
void StartExplosion(double x, double y, int32_t type);

} // namespace Game

#pragma once

#include "objects/GameObject.h"

#include <cstdint>

// The player's ship: reads the keys itself once a frame, keeps to its box, rolls in rotate mode,
// counts its shield down and runs the spin attack. The game window adds the shapes (plain,
// shielded, shield ending) and places it.
class ShipObject : public GameObject {
public:
    void Animate() override;
    // A bullet of the type at the ship, in Module1::mBullets and the view; no limits checked.
    virtual void CreateNewBullet(int32_t type);
    // Starts a spin attack, or gives the running one 400 more ticks.
    virtual void InitSpinAttack();

    int32_t DeathCounter = 0; // frames in which the loops ignore enemy contact
    bool isShielded = false;
    int32_t ShieldCounter = 0;
    double rotatecount = 0; // roll applied in the present rotate mode
    int32_t RotateCounter = 0;
    bool SpinAttack = false;

protected:
    int32_t ShipShape = 0;
    int32_t SpinAttackTime = 0; // Ticks
    int32_t SpinAttackBulletCounter = 0;
    double SpinAttackRotateCounter = 0;
};

#pragma once

#include "objects/GameObject.h"

#include <cstdint>

// One of the player's bullets: 1 plain, 2 burst, 3 shield (circles the ship), 4 spin attack;
// any other type acts as 1. Born at the ship with its attitude, leaving along the ship's up axis.
class ShipBulletObject : public GameObject {
public:
    using GameObject::Constructor;
    void Animate() override;
    virtual void Constructor(int32_t type);

    double Angle = 0; // orbit angle of a shield bullet; 0 is straight above the ship

protected:
    // The boss test from level 10: the mothership and the level-15 mini-bosses.
    virtual void Check4MotherShip();

    int32_t mytype = 0;
};

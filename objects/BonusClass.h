#pragma once

#include "objects/GameObject.h"

#include <QString>

#include <cstdint>

// A bonus cube of kind 1 to 7 that spins at a random spot within the ship's reach until the
// ship touches it or its lifetime runs out. The main loop tests isAlive (not isalive) and calls
// Destructor where it drops the cube.
class BonusClass : public GameObject {
public:
    void Constructor() override;
    void Animate() override;
    // Queues or applies a caught bonus and scores it, or sounds the miss; schedules the next
    // cube unless the game is over.
    virtual void Destructor();

    bool isAlive = false;

protected:
    virtual void CheckCollision();

    int32_t Counter = 0; // Ticks after which the cube times out
    bool GotMe = false;
    int32_t myType = 0;
};

// The help window's name of a bonus kind; empty for an unknown kind.
QString BonusCaption(int32_t kind);

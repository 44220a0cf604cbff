#pragma once

#include "objects/GameObject.h"

#include <cstdint>

// One enemy of the main or the invader game. Here: its data and its death step.
class EnemyShipClass : public GameObject {
public:
    // The death step, right after a kill: the explosion sound.
    virtual void PreDestructor();

    double mDirX = 0;
    double mDirY = 0;
    int32_t myType = 0;        // the kind built (113: mini-boss)
    int32_t ExplosionType = 0; // started at the enemy when it is destroyed
    bool invulnerable = false; // bullets end on it, it lives
    int32_t Worth = 0;         // points for shooting it down
    int32_t HitCount = 0;      // hits taken; counted for mini-bosses only
    int32_t AnimCounter = 0;

protected:
    int32_t mState = 0;
    int32_t mCounter = 0;
    double angle = 0;
    int32_t radius = 0;
    int32_t miscCounter = 0;
};

#pragma once

#include "objects/GameObject.h"

#include <cstdint>

// The ship at the top of the field that releases the enemies: patrols sideways below level 16
// and flies a repeating diagonal figure as the boss from level 16 on. Its window adds the two
// shapes (stealthwing, stealthwingb), places it and puts it in the view.
class MotherShipClass : public GameObject {
public:
    // An empty, unplaced 3D object, alive, with the fields at their starting values.
    void Constructor() override;
    // One frame: the shape swap, then (only while visible) the patrol or the boss pattern.
    void Animate() override;

    // The patrol direction: true toward +X.
    bool Dir() const { return mDir; }
    void Dir(bool towardPositiveX) { mDir = towardPositiveX; }

    int32_t HitCount = 100;  // hits left on level 16
    int32_t mdirx = 2;       // pattern X step per frame
    int32_t mdiry = 2;       // pattern Y step per frame
    int32_t mcounter = 0;    // frames left in the pattern's 200-frame lap
    int32_t AnimCounter = 0; // Ticks deadline of the next shape swap

protected:
    bool mDir = false;
};

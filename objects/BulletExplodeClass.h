#pragma once

#include "objects/GameObject.h"

#include <cstdint>

// The short flash where a player's bullet ended: a clone of the impact template, which plays its
// shapes 1 to 5 and then asks to be removed (shape 0 is never drawn).
class BulletExplodeClass final : public GameObject {
public:
    void Constructor() override;
    void Animate() override;

    int32_t mShape = 0; // frames played
};

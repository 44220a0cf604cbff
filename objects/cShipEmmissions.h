#pragma once

#include "platform/errors/Ref.h"
#include "platform/scene/Object3D.h"

#include <cstdint>

// One exhaust puff behind the player's ship: it is its own 3D object in the view, drifts along
// its forward axis, keeps to the ship's X with a jitter and, when its life runs out, starts again
// at the ship with a new size, life and shape.
class cShipEmmissions : public platform::Object3D {
public:
    // One frame of the puff.
    virtual void Animate();
    // The three puff shapes, size, pitch, a shown shape and a first life; does not place it.
    virtual void Constructor();

    int32_t myLife = 0; // frames until the puff starts again at the ship

    // Where the puffs find the ship's 3D object, read afresh at every use: by default that of
    // Module1::mShip (NilObjectException while there is none). Tests point it elsewhere.
    using ShipModelSource = platform::Ref<platform::Object3D> (*)();
    static ShipModelSource ShipModel;
};

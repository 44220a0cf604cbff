#include "objects/cShipEmmissions.h"

#include "assets/Assets.h"
#include "core/Module1.h"
#include "objects/ShipObject.h"
#include "platform/input/Random.h"

cShipEmmissions::ShipModelSource cShipEmmissions::ShipModel = [] {
    return Module1::mShip->mObject3D;
};

namespace {
// A jitter of -5 to 5 units in steps of 0.1.
double Jitter() {
    return Module1::r->InRange(-50, 50) / 10.0;
}
} // namespace

void cShipEmmissions::Constructor() {
    AddShapeFromString(ShipEmissions());
    AddShapeFromString(ShipEmissions2());
    AddShapeFromString(ShipEmissions3());
    Scale(0.015);
    // Turns the forward axis down the screen, so the forward drift trails away below the ship.
    Pitch(1.57);
    Shape(Module1::r->InRange(0, 2));
    myLife = Module1::r->InRange(1, 20);
}

void cShipEmmissions::Animate() {
    MoveForward(2);
    --myLife;
    Position().X = ShipModel()->Position().X + Jitter();
    if (myLife >= 1)
        return;

    Scale(Module1::r->InRange(100, 200) / 10000.0);
    const platform::Vector3D ship = ShipModel()->Position();
    Position().X = ship.X + Jitter();
    Position().Y = ship.Y + 5;
    Position().Z = ship.Z;
    myLife = Module1::r->InRange(5, 30);
    Shape(Module1::r->InRange(0, 2));
}

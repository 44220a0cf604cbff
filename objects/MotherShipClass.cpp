#include "objects/MotherShipClass.h"

#include "core/Module1.h"
#include "platform/input/Clock.h"
#include "platform/input/Random.h"

namespace {
constexpr double PatrolLimit = 200;
constexpr int32_t BossLevel = 16;
constexpr int32_t LapFrames = 200;
} // namespace

void MotherShipClass::Constructor() {
    GameObject::Constructor();
    HitCount = 100;
    mdirx = 2;
    mdiry = 2;
    AnimCounter = platform::Ticks() + 10;
}

void MotherShipClass::Animate() {
    platform::Object3D& object = *mObject3D;

    // The swap runs while hidden too, so a reshown ship is already out of step with its past.
    const int32_t now = platform::Ticks();
    if (AnimCounter < now) {
        AnimCounter = now + Module1::r->InRange(5, 15);
        object.Shape(object.Shape() == 1 ? 0 : 1);
    }

    if (!object.Visible())
        return;

    platform::Vector3D& position = object.Position();
    if (Module1::myLevel < BossLevel) {
        if (!mDir) {
            position.X -= 1;
            if (position.X < -PatrolLimit)
                mDir = true;
        } else {
            position.X += 1;
            if (position.X > PatrolLimit)
                mDir = false;
        }
        return;
    }

    // Four 50-frame diagonal legs per lap; the X step flips each lap so laps alternate above and
    // below the starting point.
    position.X += mdirx;
    position.Y += mdiry;
    --mcounter;
    if (mcounter == 50 || mcounter == 150) {
        mdirx = -mdirx;
        mdiry = -mdiry;
    }
    if (mcounter == 100)
        mdiry = -mdiry;
    if (mcounter <= 0) {
        mcounter = LapFrames;
        mdirx = -mdirx;
    }
}

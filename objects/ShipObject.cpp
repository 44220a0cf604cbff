/*
 * Drives the player's ship each frame and fires its bullets. Animate counts down the shield,
 * rotate and death counters, then, unless the ship is parked at X 500 or beyond, reads the keys to
 * move or roll it, uses bonus slots and runs the spin attack. InitSpinAttack arms or extends the
 * attack that Animate then carries out through CreateNewBullet.
 */
#include "objects/ShipObject.h"

#include "objects/BonusQueue.h"

#include "core/Module1.h"
#include "objects/GameInterfaces.h"
#include "objects/ShipBulletObject.h"
#include "platform/gl/View.h"
#include "platform/input/Clock.h"
#include "platform/input/Keyboard.h"
#include "platform/scene/Group3D.h"

namespace {

constexpr double MinX = -190;
constexpr double MaxX = 190;
constexpr double MinY = -165;
constexpr double MaxY = 20;
constexpr double ParkedX = 500;
constexpr double RollStep = 0.065;
constexpr double SpinStep = 0.15;
constexpr int32_t SpinAttackTicks = 400;

bool Held(int arrow, int letter) {
    return platform::Keyboard::AsyncKeyDown(arrow) || platform::Keyboard::AsyncKeyDown(letter);
}

} // namespace

void ShipObject::Animate() {
    platform::Vector3D& position = mObject3D->Position();

    isShielded = false;
    ShipShape = 0;
    // The counter is lowered before it is read: 150 becomes 149 and shows shape 1, values of 100
    // and below show shape 2, and a counter of 1 ends the shield this frame with shape 0.
    if (ShieldCounter > 0) {
        --ShieldCounter;
        if (ShieldCounter > 0) {
            isShielded = true;
            ShipShape = ShieldCounter <= 100 ? 2 : 1;
        }
    }

    if (RotateCounter > 0) {
        --RotateCounter;
        // When rotate mode ends, the summed roll is applied negated to undo it: ten left rolls add
        // up to 0.65 and end in a roll of -0.65.
        if (RotateCounter == 0) {
            rotatecount = -rotatecount;
            mObject3D->Roll(rotatecount);
        }
    }

    mObject3D->Shape(ShipShape);

    if (DeathCounter > 0)
        --DeathCounter;

    // A parked ship ignores the keys and holds any spin attack, while its counters above still
    // run.
    if (position.X >= ParkedX)
        return;

    // While RotateCounter is above 0, the sideways keys roll the ship instead of moving it and the
    // vertical keys do nothing.
    const bool moving = RotateCounter < 1;
    if (Held(123, 0)) {
        if (moving) {
            position.X -= 4;
            if (position.X < MinX)
                position.X = MinX;
        } else {
            mObject3D->Roll(RollStep);
            rotatecount += RollStep;
        }
    }
    if (Held(124, 2)) {
        if (moving) {
            position.X += 4;
            if (position.X > MaxX)
                position.X = MaxX;
        } else {
            mObject3D->Roll(-RollStep);
            rotatecount -= RollStep;
        }
    }
    if (moving && !Module1::isInvaderGame) {
        if (Held(126, 13)) {
            position.Y += 3;
            if (position.Y > MaxY)
                position.Y = MaxY;
        }
        if (Held(125, 1)) {
            position.Y -= 3;
            if (position.Y < MinY)
                position.Y = MinY;
        }
    }
    // Key codes 18, 19 and 20 use bonus slots 1 to 3, once for every frame the key is held.
    for (int32_t slot = 1; slot <= 3; ++slot) {
        if (platform::Keyboard::AsyncKeyDown(17 + slot))
            Module1::UseBonusQueue(slot);
    }

    if (!SpinAttack)
        return;
    // Each frame of the attack yaws 0.15 rad and every sixth frame fires a type 4 bullet; after
    // 400 ticks the summed yaw is undone, so 60 frames give 9.0 and a final yaw of -9.0.
    if (platform::Ticks() - SpinAttackTime <= SpinAttackTicks) {
        mObject3D->Yaw(SpinStep);
        SpinAttackRotateCounter += SpinStep;
        ++SpinAttackBulletCounter;
        if (SpinAttackBulletCounter == 6) {
            SpinAttackBulletCounter = 0;
            CreateNewBullet(4);
        }
    } else {
        SpinAttack = false;
        SpinAttackRotateCounter = -SpinAttackRotateCounter;
        mObject3D->Yaw(SpinAttackRotateCounter);
    }
}

void ShipObject::CreateNewBullet(int32_t type) {
    // The bullet joins Module1::mBullets and its 3D object joins the global view, so it can be
    // animated and is drawn.
    auto bullet = platform::New<ShipBulletObject>();
    bullet->Constructor(type);
    Module1::mBullets.Append(bullet);
    Module1::GlobalView->Objects()->Append(bullet->mObject3D);
}

void ShipObject::InitSpinAttack() {
    if (SpinAttack) {
        const int32_t now = platform::Ticks();
        // Started at 1000 and extended at 1100, the attack has 300 ticks left, so the time becomes
        // 1400 and Animate runs it until 1800.
        SpinAttackTime = now + (SpinAttackTicks - (platform::Ticks() - SpinAttackTime));
        return;
    }
    SpinAttack = true;
    SpinAttackTime = platform::Ticks();
    SpinAttackRotateCounter = 0;
    SpinAttackBulletCounter = 0;
}

/*
 * Handles the three bonus slots in myBonusPicks, where 0 marks an empty slot. A caught kind fills
 * the first empty slot. It is applied at once instead for kinds 1 and 2, or when every slot is
 * full. UseBonusQueue spends a slot numbered 1 to 3, clearing and redrawing it before ApplyBonus
 * runs the effect. The slot scan and the redraw yield, so callers check again afterwards.
 */
#include "objects/BonusQueue.h"

#include "assets/Assets.h"
#include "core/Module1.h"
#include "objects/GameInterfaces.h"
#include "objects/ShipBulletObject.h"
#include "objects/ShipObject.h"
#include "platform/gl/View.h"
#include "platform/scene/Group3D.h"
#include "platform/sound/Sound.h"
#include "platform/threads/Thread.h"

#include <cmath>

namespace Module1 {

namespace {

constexpr int SlotCount = 3;
constexpr double ShieldRadius = 22;
constexpr double ParkedX = 450;

} // namespace

void AddBonus2Queus(int32_t kind) {
    if (UseSoundEffects)
        gotbonus()->Play();
    int free = -1;
    for (int i = 0; i < SlotCount; ++i) {
        if (myBonusPicks(i) == 0) {
            free = i;
            break;
        }
        // A yield follows each occupied slot before the next is tested.
        platform::Thread::Yield();
    }
    // Points and lives are never queued. With every slot full, any kind takes effect at once.
    if (free < 0 || kind == 1 || kind == 2) {
        ApplyBonus(kind);
        return;
    }
    myBonusPicks(free) = kind;
    UpdateBonusPicks();
}

void ApplyBonus(int32_t kind) {
    switch (kind) {
    case 1:
        if (Game::MainGameWindow* window = Game::OpenMainGameWindow())
            window->AddToScore(1000);
        break;
    case 2:
        ++mylives;
        if (Game::MainGameWindow* window = Game::OpenMainGameWindow())
            window->UpdateLives();
        break;
    case 3:
        if (!mShip)
            break;
        mShip->isShielded = true;
        // Added, not set, so a second shield extends the first.
        mShip->ShieldCounter += 450;
        if (UseSoundEffects)
            raiseshields()->Play();
        break;
    case 4:
        if (!mShip)
            break;
        mShip->isShielded = true;
        mShip->ShieldCounter += 400;
        // A running rotate mode keeps its roll total so the ship turns fully back at its end.
        if (mShip->RotateCounter < 1)
            mShip->rotatecount = 0;
        mShip->RotateCounter += 400;
        if (UseSoundEffects)
            raiseshields()->Play();
        break;
    case 5:
        // Fifteen more special bullets.
        specialbulletcount += 15;
        break;
    case 6:
        CreateBulletShield();
        break;
    case 7:
        if (mShip)
            mShip->InitSpinAttack();
        break;
    default:
        break;
    }
}

void UseBonusQueue(int32_t slot) {
    if (slot < 1 || slot > SlotCount)
        return;
    // Slots are numbered 1 to 3 and stored at indices 0 to 2.
    const int32_t kind = myBonusPicks(slot - 1);
    if (kind < 1 || !mShip)
        return;
    // Rotate is refused during a spin attack, and the spin during a rotate. The kind then stays in
    // its slot.
    if (kind == 4 && mShip->SpinAttack)
        return;
    if (kind == 7 && mShip->RotateCounter > 0)
        return;
    // A parked ship cannot spend a slot, and ShipDies parks it at X 500.
    if (mShip->mObject3D->Position().X > ParkedX)
        return;
    // Cleared and redrawn before the effect, so the slot cannot be spent twice.
    myBonusPicks(slot - 1) = 0;
    UpdateBonusPicks();
    ApplyBonus(kind);
}

void UpdateBonusPicks() {
    for (int i = 0; i < SlotCount; ++i) {
        // The window is looked up per slot: it may close while this yields.
        if (Game::MainGameWindow* window = Game::OpenMainGameWindow())
            window->ShowBonusSlot(i, myBonusPicks(i) < 1 ? 0 : myBonusPicks(i));
        platform::Thread::Yield();
    }
}

void CreateBulletShield() {
    if (!mShip)
        return;
    // Four bullets at about 0, 90, 180 and 270 degrees, 22 units from the ship. Angle 0 gives (X,
    // Y + 22), and 1.57 gives (X + 22, Y).
    for (double angle : {0.0, 1.57, 3.14, 4.71}) {
        auto bullet = platform::New<ShipBulletObject>();
        bullet->Constructor(3);
        bullet->Angle = angle;
        const platform::Vector3D& ship = mShip->mObject3D->Position();
        bullet->mObject3D->Position().X = ship.X + std::sin(angle) * ShieldRadius;
        bullet->mObject3D->Position().Y = ship.Y + std::cos(angle) * ShieldRadius;
        bullet->mObject3D->Position().Z = ship.Z;
        mBullets.Append(bullet);
        // Without a global view, the bullets are still in play but not drawn.
        if (GlobalView)
            GlobalView->Objects()->Append(bullet->mObject3D);
    }
}

} // namespace Module1

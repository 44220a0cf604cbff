#include "objects/EnemyShipClass.h"

#include "assets/Assets.h"
#include "core/Module1.h"
#include "platform/sound/Sound.h"

void EnemyShipClass::PreDestructor() {
    if (Module1::UseSoundEffects)
        (myType == 113 ? enemyexplode2() : softexplode())->Play();
}

/*
 * Each Animate advances the clone one shape; the sixth call clears isalive instead of drawing.
 */
#include "objects/BulletExplodeClass.h"

#include "core/Module1.h"

void BulletExplodeClass::Constructor() {
    mObject3D = Module1::fx_shipbulletexplosion->Clone();
    isalive = true;
}

void BulletExplodeClass::Animate() {
    ++mShape;
    if (mShape < 6)
        mObject3D->Shape(mShape);
    else
        isalive = false;
}

#include "objects/TopBarClass.h"

void TopBarClass::Animate() {
    // Any shape other than 0 (including one a caller set) goes back to 0.
    mObject3D->Shape(mObject3D->Shape() == 0 ? 1 : 0);
}

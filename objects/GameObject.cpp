/*
 * Gives the object a new empty 3D object and marks it alive.
 */
#include "objects/GameObject.h"

void GameObject::Constructor() {
    mObject3D = platform::New<platform::Object3D>();
    isalive = true;
}

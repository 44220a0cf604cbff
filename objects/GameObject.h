#pragma once

#include "platform/errors/Ref.h"
#include "platform/scene/Object3D.h"

// Base of everything the game loops animate frame by frame. The creator runs Constructor, places
// the object, appends mObject3D to the view and keeps the object; the owning loop calls Animate
// once a frame and retires the object once isalive is false.
class GameObject {
public:
    virtual ~GameObject() = default;

    // A new, empty 3D object (not in any view) and alive.
    virtual void Constructor();
    // One frame of behaviour; the base does nothing.
    virtual void Animate() {}

    platform::Ref<platform::Object3D> mObject3D;
    bool isalive = false;
};

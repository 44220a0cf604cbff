#pragma once

#include "platform/scene/Object3D.h"
#include "platform/scene/Vector3D.h"

// One particle of a cloud, and the template the cloud's particles are cloned from.
class Particle : public platform::Object3D {
public:
    platform::Vector3D velocity;
    platform::Vector3D spinAxis;
    double spinRate = 0;
    // Seconds lived so far.
    double age = 0;
};

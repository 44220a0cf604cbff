#pragma once

#include "platform/scene/Transform3D.h"
#include "platform/scene/Vector3D.h"

#include <array>

namespace platform {

class Object3D;

// How a view maps the world to its pixels: the camera's view (to eye space, looking down -Z
// with +Y up, as OpenGL has it) and a perspective lens with a vertical field of view. The
// renderer and picking both use it, so a pick hits what was drawn.
struct ViewProjection {
    Transform3D view;        // world -> eye
    Vector3D eye;            // camera position in the world
    double fieldOfView = 60; // vertical, degrees
    double aspect = 1;       // width / height
    double nearPlane = 1;
    double farPlane = 1000;
    int width = 1;
    int height = 1;

    // The camera's forward (its own +Z) becomes the viewing direction and its own +Y the
    // picture's up; its scale is ignored. Near = max(hither, yon / 10000).
    static ViewProjection Make(const Object3D& camera, double fieldOfView, double hither,
                               double yon, int width, int height);

    // Column-major, for OpenGL.
    std::array<float, 16> ProjectionMatrix() const;

    // The ray through the centre of pixel (x, y), from the eye. Its direction is scaled so
    // that the ray parameter is the depth in front of the camera.
    void PixelRay(double x, double y, Vector3D& origin, Vector3D& direction) const;
};

} // namespace platform

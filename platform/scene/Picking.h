#pragma once

#include "platform/errors/Ref.h"

namespace platform {

class Group3D;
class Object3D;
struct ViewProjection;

// The object drawn at pixel (x, y): the nearest shown shape of a visible leaf object that the
// pixel's ray meets between the near and far planes, or null. Faces the renderer culls (back
// faces without RenderBackFaces) are not hit.
Ref<Object3D> PickObject(const Group3D& root, const ViewProjection& projection, double x, double y);

} // namespace platform

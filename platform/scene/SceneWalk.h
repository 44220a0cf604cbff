#pragma once

#include "platform/errors/Ref.h"
#include "platform/scene/Transform3D.h"

#include <functional>

namespace platform {

class Group3D;
class Object3D;
class Shape3D;

// What a view shows of one object: its shown shape, where it stands in the world, and the
// flags it draws with (a group's RenderBackFaces and Unlit pass to its members).
struct ShownItem {
    const Ref<Object3D>* object;
    const Shape3D* shape;
    Transform3D world;
    bool backFaces;
    bool unlit;
};

// Visits the shown shape of every visible leaf object under root, in scene order. Hidden groups
// hide their members; nesting deeper than Group3D::MaxDepth is not walked.
void ForEachShown(const Group3D& root, const std::function<void(const ShownItem&)>& visit);

} // namespace platform

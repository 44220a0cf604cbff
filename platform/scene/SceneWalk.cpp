/*
 * Walks a group tree depth first in member order and reports each visible leaf that has a shown
 * shape, together with its world transform and inherited flags. Hidden objects and groups are
 * skipped with everything below them. The transform is accumulated by composing each group's pose
 * on the right.
 */
#include "platform/scene/SceneWalk.h"

#include "platform/scene/Group3D.h"

namespace platform {
namespace {

void Walk(const Group3D& group, const Transform3D& toWorld, bool backFaces, bool unlit, int depth,
          const std::function<void(const ShownItem&)>& visit) {
    for (const Ref<Object3D>& item : group.Items()) {
        const Object3D& object = *item;
        if (!object.Visible())
            continue;
        // The flags only accumulate: once any ancestor sets one, no descendant can turn it off.
        const bool itemBackFaces = backFaces || object.RenderBackFaces();
        const bool itemUnlit = unlit || object.Unlit();
        if (const Group3D* inner = object.AsGroup()) {
            // Deeper groups are silently skipped, which stops a group nested inside itself from
            // recursing without end.
            if (depth < Group3D::MaxDepth)
                Walk(*inner, toWorld * inner->LocalTransform(), itemBackFaces, itemUnlit, depth + 1,
                     visit);
            continue;
        }
        const Shape3D* shape = object.ShownShape();
        if (!shape)
            continue;
        // The item holds a pointer into the group's member vector, so it is only valid during the
        // visit call.
        visit(ShownItem{&item, shape, toWorld * object.LocalTransform(), itemBackFaces, itemUnlit});
    }
}

} // namespace

void ForEachShown(const Group3D& root, const std::function<void(const ShownItem&)>& visit) {
    if (!root.Visible())
        return;
    Walk(root, root.LocalTransform(), root.RenderBackFaces(), root.Unlit(), 0, visit);
}

} // namespace platform

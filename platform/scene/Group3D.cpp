/*
 * Keeps a group's ordered member list and extends cloning and bounds gathering to the members.
 * Cloning first copies the group's own state through CopyInto, then clones each member, recursing
 * into nested groups with a depth counter. Bounds gathering first adds the group's own shapes,
 * then each member's shapes under the composed transform.
 */
#include "platform/scene/Group3D.h"

#include <algorithm>

namespace platform {

void Group3D::Append(const Ref<Object3D>& object) {
    if (!object)
        throw NilObjectException(QStringLiteral("Group3D.Append: no object"));
    mItems.push_back(object);
}

void Group3D::Remove(const Ref<Object3D>& object) {
    // Compares references, not contents, so only that same instance is removed.
    const auto it = std::find_if(mItems.begin(), mItems.end(),
                                 [&](const Ref<Object3D>& item) { return item == object; });
    if (it != mItems.end())
        mItems.erase(it);
}

void Group3D::Remove(int index) {
    if (index < 0 || index >= Count())
        throw OutOfBoundsException();
    mItems.erase(mItems.begin() + index);
}

Ref<Object3D> Group3D::Item(int index) const {
    if (index < 0 || index >= Count())
        throw OutOfBoundsException();
    return mItems[static_cast<std::size_t>(index)];
}

Ref<Object3D> Group3D::Clone() const {
    return CloneToDepth(0);
}

Ref<Group3D> Group3D::CloneToDepth(int depth) const {
    Ref<Group3D> copy = New<Group3D>();
    CopyInto(*copy);
    copy->mItems.reserve(mItems.size());
    for (const Ref<Object3D>& item : mItems) {
        // Past MaxDepth a nested group is appended as the same reference, so a group that contains
        // itself ends the recursion instead of copying forever.
        const Group3D* inner = item->AsGroup();
        if (!inner)
            copy->mItems.push_back(item->Clone());
        else if (depth < MaxDepth)
            copy->mItems.push_back(inner->CloneToDepth(depth + 1));
        else
            copy->mItems.push_back(item); // a group inside itself: shared, not copied for ever
    }
    return copy;
}

void Group3D::GatherBounds(const Transform3D& toBox, Bounds3D& box, int depth) const {
    Object3D::GatherBounds(toBox, box, depth);
    if (depth >= MaxDepth)
        return;
    // Each member is mapped by the parent's map composed with the member's own pose, so a
    // grandchild's points go through toBox * child * grandchild.
    for (const Ref<Object3D>& item : mItems)
        item->GatherBounds(toBox * item->LocalTransform(), box, depth + 1);
}

} // namespace platform

#pragma once

#include "platform/scene/Object3D.h"

#include <vector>

namespace platform {

// An object that holds others. Its pose applies to its members; a hidden group hides them.
class Group3D : public Object3D {
public:
    // A null object raises NilObjectException.
    void Append(const Ref<Object3D>& object);
    // The first occurrence; an object not in the group is ignored.
    void Remove(const Ref<Object3D>& object);
    // An index out of range raises OutOfBoundsException.
    void Remove(int index);
    int Count() const { return static_cast<int>(mItems.size()); }
    Ref<Object3D> Item(int index) const;
    const std::vector<Ref<Object3D>>& Items() const { return mItems; }

    // Clones the members too.
    Ref<Object3D> Clone() const override;
    const Group3D* AsGroup() const override { return this; }

    // Deeper nesting (a group inside itself) is not walked.
    static constexpr int MaxDepth = 64;

protected:
    void GatherBounds(const Transform3D& toBox, Bounds3D& box, int depth) const override;

private:
    Ref<Group3D> CloneToDepth(int depth) const;

    std::vector<Ref<Object3D>> mItems;
};

} // namespace platform

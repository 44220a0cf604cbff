#pragma once

#include "platform/errors/Ref.h"
#include "platform/scene/Bounds3D.h"
#include "platform/scene/Quaternion.h"
#include "platform/scene/Shape3D.h"
#include "platform/scene/Transform3D.h"
#include "platform/scene/Vector3D.h"

#include <QString>

#include <memory>
#include <type_traits>
#include <vector>

namespace platform {

class Group3D;
class Picture;
struct Mesh;

// A thing in a 3D view: a pose (position, orientation, uniform scale), flags, and shapes of
// which one is shown. World vertex = position + R(orientation) * (scale * model vertex).
// A new object stands at the origin, unrotated, scale 1, visible, shape 0, back faces culled,
// lit.
class Object3D : public std::enable_shared_from_this<Object3D> {
public:
    Object3D() = default;
    virtual ~Object3D() = default;
    Object3D(const Object3D&) = delete;
    Object3D& operator=(const Object3D&) = delete;

    // Live references: writing through them moves and turns the object.
    Vector3D& Position() { return mPosition; }
    const Vector3D& Position() const { return mPosition; }
    Quaternion& Orientation() { return mOrientation; }
    const Quaternion& Orientation() const { return mOrientation; }

    double Scale() const { return mScale; }
    void Scale(double scale) { mScale = scale; }

    // Turns about the object's own Y, X and Z axes (right-hand rule), after its present turns.
    void Yaw(double radians);
    void Pitch(double radians);
    void Roll(double radians);
    // Along the object's own +Z, whatever its scale.
    void MoveForward(double distance);
    // The object's own axes in its parent's frame.
    Vector3D Forward() const { return mOrientation.Rotate({0, 0, 1}); }
    Vector3D Up() const { return mOrientation.Rotate({0, 1, 0}); }
    Vector3D Right() const { return mOrientation.Rotate({1, 0, 0}); }

    bool Visible() const { return mVisible; }
    void Visible(bool visible) { mVisible = visible; }
    bool RenderBackFaces() const { return mRenderBackFaces; }
    void RenderBackFaces(bool on) { mRenderBackFaces = on; }
    bool Unlit() const { return mUnlit; }
    void Unlit(bool on) { mUnlit = on; }

    // Shapes count from 0; at -1 (or past the end) appends. A text without a triangle adds
    // nothing. Equal texts share one parsed mesh.
    void AddShapeFromString(const QString& text, int at = -1);
    void AddShapeMesh(std::shared_ptr<const Mesh> mesh, int at = -1);
    // A null picture or mask raises NilObjectException.
    void AddShapePicture(const Ref<Picture>& picture, double factor, int at = -1);
    void AddShapePictureWithMask(const Ref<Picture>& picture, const Ref<Picture>& mask,
                                 double factor, int at = -1);
    int ShapeCount() const { return mShapes ? static_cast<int>(mShapes->size()) : 0; }
    // The index of the shape shown; an index out of range is ignored.
    int Shape() const { return mShape; }
    void Shape(int index);
    // The shape shown, or null when there is none.
    const Shape3D* ShownShape() const;

    // Bounds of every shape (not only the one shown) at the present orientation and scale,
    // relative to the position; type is accepted and ignored.
    virtual Bounds3D ComputeBounds(int type = 1) const;
    // The stored box, relative to the present position.
    Bounds3D Bounds() const { return mBounds.At(mPosition); }
    void Bounds(const Bounds3D& bounds) { mBounds = bounds; }

    // A new, independent object with this one's pose, flags, bounds and (shared) shapes.
    virtual Ref<Object3D> Clone() const;
    // The same, made as a T (a subclass with its own fields at their defaults).
    template <class T> Ref<T> CloneAs() const;

    Transform3D LocalTransform() const {
        return Transform3D::FromPose(mPosition, mOrientation, mScale);
    }
    virtual const Group3D* AsGroup() const { return nullptr; }

protected:
    // Copies the state Clone copies into other.
    void CopyInto(Object3D& other) const;
    // Adds the points of this object's shapes, mapped by toBox, to box.
    virtual void GatherBounds(const Transform3D& toBox, Bounds3D& box, int depth) const;
    void Turn(const Vector3D& axis, double radians);
    void InsertShape(std::shared_ptr<const Shape3D> shape, int at);

private:
    friend class Group3D;

    Vector3D mPosition;
    Quaternion mOrientation;
    double mScale = 1;
    bool mVisible = true;
    bool mRenderBackFaces = false;
    bool mUnlit = false;
    int mShape = 0;
    // Clones share one list until one of them adds a shape, so that the thousands of clones a
    // template may give cost a reference each rather than a copied list. Null while there is no
    // shape.
    std::shared_ptr<std::vector<std::shared_ptr<const Shape3D>>> mShapes;
    Bounds3D mBounds;
};

template <class T> Ref<T> Object3D::CloneAs() const {
    static_assert(std::is_base_of_v<Object3D, T>, "CloneAs needs a subclass of Object3D");
    Ref<T> copy = New<T>();
    CopyInto(*copy);
    return copy;
}

} // namespace platform

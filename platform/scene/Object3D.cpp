/*
 * Implements an object's pose changes, its shape list and its bounds. Turns compose a quaternion
 * on the right and renormalise it. Shapes live in a list that clones share, and InsertShape copies
 * that list before changing it while another holder remains. ComputeBounds strips the position
 * from the pose, lets the virtual GatherBounds collect the mapped shape points, and then
 * reattaches the position. CopyInto is the common step for Clone and for subclasses.
 */
#include "platform/scene/Object3D.h"

#include "platform/graphics/Picture.h"
#include "platform/model3dmf/Reader.h"

namespace platform {

void Object3D::Turn(const Vector3D& axis, double radians) {
    // Multiplying on the right applies the new turn in the object's own frame. Normalizing keeps
    // repeated turns from drifting away from unit length.
    mOrientation.Multiply(Quaternion::AboutAxis(axis, radians));
    mOrientation.Normalize();
}

void Object3D::Yaw(double radians) {
    Turn({0, 1, 0}, radians);
}
void Object3D::Pitch(double radians) {
    Turn({1, 0, 0}, radians);
}
void Object3D::Roll(double radians) {
    Turn({0, 0, 1}, radians);
}

void Object3D::MoveForward(double distance) {
    // Forward() comes from a normalized orientation and scale is never applied, so distance is
    // moved in the parent's units.
    mPosition += Forward() * distance;
}

void Object3D::InsertShape(std::shared_ptr<const Shape3D> shape, int at) {
    if (!shape)
        return;
    // A list another object still shows is copied first, so that only this object changes.
    if (!mShapes)
        mShapes = std::make_shared<std::vector<std::shared_ptr<const Shape3D>>>();
    else if (mShapes.use_count() > 1)
        mShapes = std::make_shared<std::vector<std::shared_ptr<const Shape3D>>>(*mShapes);
    // Any negative or too-large index appends. With 3 shapes, at = 1 inserts before the old second
    // shape, while at = 3 or -1 appends.
    if (at < 0 || at >= ShapeCount())
        mShapes->push_back(std::move(shape));
    else
        mShapes->insert(mShapes->begin() + at, std::move(shape));
}

void Object3D::AddShapeFromString(const QString& text, int at) {
    AddShapeMesh(MeshCache::Get(text), at);
}

void Object3D::AddShapeMesh(std::shared_ptr<const Mesh> mesh, int at) {
    InsertShape(Shape3D::FromMesh(std::move(mesh)), at);
}

void Object3D::AddShapePicture(const Ref<Picture>& picture, double factor, int at) {
    InsertShape(Shape3D::FromPicture(picture, nullptr, factor), at);
}

void Object3D::AddShapePictureWithMask(const Ref<Picture>& picture, const Ref<Picture>& mask,
                                       double factor, int at) {
    if (!mask)
        throw mask.NilError(QStringLiteral("AddShapePictureWithMask: no mask"));
    InsertShape(Shape3D::FromPicture(picture, mask, factor), at);
}

void Object3D::Shape(int index) {
    if (index >= 0 && index < ShapeCount())
        mShape = index;
}

const Shape3D* Object3D::ShownShape() const {
    if (mShape < 0 || mShape >= ShapeCount())
        return nullptr;
    return (*mShapes)[static_cast<std::size_t>(mShape)].get();
}

Bounds3D Object3D::ComputeBounds(int /*type*/) const {
    // The offset is cleared so the box is built around the position and can follow later moves
    // through At().
    Transform3D linearOnly = LocalTransform();
    linearOnly.offset = {};
    Bounds3D box;
    GatherBounds(linearOnly, box, 0);
    return box.At(mPosition);
}

void Object3D::GatherBounds(const Transform3D& toBox, Bounds3D& box, int /*depth*/) const {
    if (!mShapes)
        return;
    for (const auto& shape : *mShapes)
        shape->ForEachPoint([&](const Vector3D& p) { box.Include(toBox.Apply(p)); });
}

void Object3D::CopyInto(Object3D& other) const {
    other.mPosition = mPosition;
    other.mOrientation = mOrientation;
    other.mScale = mScale;
    other.mVisible = mVisible;
    other.mRenderBackFaces = mRenderBackFaces;
    other.mUnlit = mUnlit;
    other.mShape = mShape;
    // Only the pointer to the list is copied; the first InsertShape on either object sees
    // use_count > 1 and copies the list before changing it.
    other.mShapes = mShapes;
    other.mBounds = mBounds;
}

Ref<Object3D> Object3D::Clone() const {
    Ref<Object3D> copy = New<Object3D>();
    CopyInto(*copy);
    return copy;
}

} // namespace platform

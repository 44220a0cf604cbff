#pragma once

#include "platform/errors/Ref.h"
#include "platform/model3dmf/Mesh.h"
#include "platform/scene/Vector3D.h"

#include <QImage>

#include <cstdint>
#include <functional>
#include <memory>

namespace platform {

class Picture;

// One shape an object can show: a mesh, or a picture on a quad centred in the XY plane facing
// +Z. Immutable once made, so clones and views share it; a picture's pixels may still change,
// and renderers follow its content version.
class Shape3D final {
public:
    static std::shared_ptr<const Shape3D> FromMesh(std::shared_ptr<const Mesh> mesh);
    // A (width * factor) x (height * factor) quad. A null mask draws the picture as it shows
    // (its own mask, white key); a given mask replaces both.
    static std::shared_ptr<const Shape3D> FromPicture(Ref<Picture> picture, Ref<Picture> mask,
                                                      double factor);

    bool IsSprite() const { return static_cast<bool>(mPicture); }
    // Null for a sprite.
    const std::shared_ptr<const Mesh>& MeshData() const { return mMesh; }
    const Ref<Picture>& SpritePicture() const { return mPicture; }
    const Ref<Picture>& SpriteMask() const { return mMask; }
    double SpriteWidth() const { return mWidth; }
    double SpriteHeight() const { return mHeight; }

    // Model-space points whose hull is the shape: every mesh vertex, or the quad's corners.
    void ForEachPoint(const std::function<void(const Vector3D&)>& visit) const;

    // Only the factories above make shapes.
    class Key {
        friend class Shape3D;
        explicit Key() = default;
    };
    explicit Shape3D(Key) {}

private:
    std::shared_ptr<const Mesh> mMesh;
    Ref<Picture> mPicture;
    Ref<Picture> mMask;
    double mWidth = 0;
    double mHeight = 0;
};

// The premultiplied image a sprite shows and a number that changes whenever it may.
QImage SpriteImage(const Picture& picture, const Picture* mask);
std::uint64_t SpriteVersion(const Picture& picture, const Picture* mask);

} // namespace platform

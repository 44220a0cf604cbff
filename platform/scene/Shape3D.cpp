/*
 * Builds the shapes an object can show and prepares sprite pixels. A mesh shape wraps a non-empty
 * shared mesh; a picture shape records the picture, an optional mask and the quad size.
 * ForEachPoint feeds bounds gathering, either with the mesh vertices or with the quad's four
 * corners. SpriteImage and SpriteVersion give a renderer the image to upload and a number to
 * compare, so it can tell when to rebuild that image.
 */
#include "platform/scene/Shape3D.h"

#include "platform/graphics/Picture.h"

namespace platform {

std::shared_ptr<const Shape3D> Shape3D::FromMesh(std::shared_ptr<const Mesh> mesh) {
    // A missing or empty mesh yields null, and InsertShape then adds nothing.
    if (!mesh || mesh->Empty())
        return nullptr;
    auto shape = std::make_shared<Shape3D>(Key());
    shape->mMesh = std::move(mesh);
    return shape;
}

std::shared_ptr<const Shape3D> Shape3D::FromPicture(Ref<Picture> picture, Ref<Picture> mask,
                                                    double factor) {
    if (!picture)
        throw picture.NilError(QStringLiteral("AddShapePicture: no picture"));
    auto shape = std::make_shared<Shape3D>(Key());
    // The size is fixed when the shape is made; a picture of 64 x 32 with factor 0.5 gives a 32 x
    // 16 quad.
    shape->mWidth = picture->Width() * factor;
    shape->mHeight = picture->Height() * factor;
    shape->mPicture = std::move(picture);
    shape->mMask = std::move(mask);
    return shape;
}

void Shape3D::ForEachPoint(const std::function<void(const Vector3D&)>& visit) const {
    if (mMesh) {
        for (const MeshVertex& v : mMesh->vertices)
            visit({v.position[0], v.position[1], v.position[2]});
        return;
    }
    // Corners go counter-clockwise seen from +Z, in the plane z = 0.
    const double hw = mWidth / 2, hh = mHeight / 2;
    visit({-hw, -hh, 0});
    visit({hw, -hh, 0});
    visit({hw, hh, 0});
    visit({-hw, hh, 0});
}

QImage SpriteImage(const Picture& picture, const Picture* mask) {
    if (!mask)
        return picture.CompositedImage();
    QImage out = picture.Image().convertToFormat(QImage::Format_ARGB32);
    QImage alpha = mask->Image();
    // A mask of a different size is stretched to the picture's size, so every pixel has a mask
    // value.
    if (alpha.size() != out.size())
        alpha = alpha.scaled(out.size());
    alpha.convertTo(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        const auto* maskRow = reinterpret_cast<const QRgb*>(alpha.constScanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            // Black is opaque, white transparent, grey partial.
            const int a = qAlpha(row[x]) * (255 - qGray(maskRow[x])) / 255;
            row[x] = qRgba(qRed(row[x]), qGreen(row[x]), qBlue(row[x]), a);
        }
    }
    // The result is premultiplied, which is the form SpriteImage promises to return.
    return out.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

std::uint64_t SpriteVersion(const Picture& picture, const Picture* mask) {
    // Versions only grow, so the sum changes whenever either does.
    return picture.ContentVersion() + (mask ? mask->ContentVersion() : 0);
}

} // namespace platform

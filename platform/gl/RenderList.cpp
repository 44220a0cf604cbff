/*
 * Turns a scene into one frame's draw list. Build walks the shown items and skips those whose
 * model-view flattens them or whose bounding sphere lies outside the frustum. The rest go into
 * opaque buckets keyed by mesh and sidedness, or into a blended list of sprites and translucent
 * meshes. The buckets are laid out first in one instance vector, then the blended entries sorted
 * far to near, with neighbours merged where SameRun allows. Translucent keeps a per-mesh flag
 * between builds, and sprite instances carry their sprite source's index in params[0].
 */
#include "platform/gl/RenderList.h"

#include "platform/graphics/Picture.h"
#include "platform/model3dmf/Mesh.h"
#include "platform/scene/Group3D.h"
#include "platform/scene/SceneWalk.h"
#include "platform/scene/Shape3D.h"
#include "platform/scene/ViewProjection.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <utility>

namespace platform {
namespace {

// Its sign tells whether the map mirrors; zero means the object collapses to a plane or less and
// is skipped.
double Determinant(const Transform3D& t) {
    const auto& m = t.linear;
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// Rows of the 3x4 model-view with the first two columns scaled, so a sprite's unit quad takes the
// sprite's size; meshes pass 1 and 1.
RenderInstance MakeInstance(const Transform3D& modelView, double scaleX, double scaleY,
                            bool unlit) {
    const auto row = [&](int r) {
        const auto& m = modelView.linear[r];
        const double offset[3] = {modelView.offset.X, modelView.offset.Y, modelView.offset.Z};
        return std::array<float, 4>{float(m[0] * scaleX), float(m[1] * scaleY), float(m[2]),
                                    float(offset[r])};
    };
    return {row(0), row(1), row(2), {0.0f, unlit ? 1.0f : 0.0f, 0.0f, 0.0f}};
}

// The view's frustum in eye space, for culling whole objects by a bounding sphere.
struct Frustum {
    double nearPlane, farPlane;
    double tanX, tanY, secX, secY; // half-angle tangents and 1 / cos

    explicit Frustum(const ViewProjection& p) {
        // fieldOfView is the full vertical angle in degrees, so fov * pi / 360 is the half angle
        // in radians: 90 gives tanY 1.
        tanY = std::tan(p.fieldOfView * std::numbers::pi / 360.0);
        tanX = tanY * p.aspect;
        secX = std::sqrt(1 + tanX * tanX);
        secY = std::sqrt(1 + tanY * tanY);
        nearPlane = p.nearPlane;
        farPlane = p.farPlane;
    }

    // c is the sphere centre in eye space. A side plane through the eye lies (|x| - depth * tan) /
    // sec from the centre, and the sphere is outside when that exceeds r. Example: tanX 1, secX
    // about 1.414, centre x 5 at depth 2, r 1: 5 - 2 = 3 > 1.414, so outside.
    bool Outside(const Vector3D& c, double r) const {
        const double depth = -c.Z;
        return depth < nearPlane - r || depth > farPlane + r ||
               std::abs(c.X) - depth * tanX > r * secX || std::abs(c.Y) - depth * tanY > r * secY;
    }
};

// A sphere around the shape in its own units.
void BoundingSphere(const Shape3D& shape, Vector3D& centre, double& radius) {
    if (shape.IsSprite()) {
        centre = {};
        // A sprite is centred on its origin, so half its diagonal covers it in any rotation.
        radius = std::hypot(shape.SpriteWidth(), shape.SpriteHeight()) / 2;
        return;
    }
    const Mesh& mesh = *shape.MeshData();
    const Vector3D lo(mesh.boxMin[0], mesh.boxMin[1], mesh.boxMin[2]);
    const Vector3D hi(mesh.boxMax[0], mesh.boxMax[1], mesh.boxMax[2]);
    centre = (lo + hi) * 0.5;
    radius = (hi - lo).Length() / 2;
}

// How much the map can stretch a length: the longest column of its matrix.
double LargestScale(const Transform3D& t) {
    return std::max({t.Column(0).Length(), t.Column(1).Length(), t.Column(2).Length()});
}

// Two batches may share a draw call only with the same kind and sidedness, and then the same pixel
// size for sprites (one texture array) or the same mesh.
bool SameRun(const RenderBatch& a, const RenderBatch& b) {
    if (a.kind != b.kind || a.twoSided != b.twoSided)
        return false;
    if (a.kind == RenderBatch::Kind::Sprite)
        return a.pixelWidth == b.pixelWidth && a.pixelHeight == b.pixelHeight;
    return a.mesh == b.mesh;
}

} // namespace

// Keyed by raw address; a hit counts only while the weak pointer still locks to this mesh, since a
// freed mesh's address can come back for a new one.
bool RenderList::Translucent(const std::shared_ptr<const Mesh>& mesh) {
    auto it = mMeshInfo.find(mesh.get());
    if (it != mMeshInfo.end() && it->second.mesh.lock() == mesh)
        return it->second.translucent;
    // Beyond 4096 entries the dead ones are dropped, so the map does not grow with every mesh ever
    // seen.
    if (mMeshInfo.size() > 4096)
        std::erase_if(mMeshInfo, [](const auto& entry) { return entry.second.mesh.expired(); });
    const bool translucent = std::any_of(mesh->vertices.begin(), mesh->vertices.end(),
                                         [](const MeshVertex& v) { return v.color[3] < 1.0f; });
    mMeshInfo[mesh.get()] = {mesh, translucent};
    return translucent;
}

void RenderList::Build(const Group3D& root, const ViewProjection& projection) {
    // Everything is rebuilt each time; the per-bucket vectors are emptied but kept to reuse their
    // memory.
    mInstances.clear();
    mBatches.clear();
    mSpriteSources.clear();
    mBlended.clear();
    mOpaqueKeys.clear();
    for (auto& bucket : mOpaque)
        bucket.clear();

    // Local maps: bucket and sprite source indices start from 0 on each build.
    std::map<std::pair<const Mesh*, bool>, std::size_t> bucketOf;
    std::map<std::pair<const Picture*, const Picture*>, int> sourceOf;

    const Frustum frustum(projection);
    ForEachShown(root, [&](const ShownItem& item) {
        const Transform3D modelView = projection.view * item.world;
        const double det = Determinant(modelView);
        if (det == 0)
            return;
        Vector3D centre;
        double radius = 0;
        BoundingSphere(*item.shape, centre, radius);
        // The radius grows by the largest stretch so the sphere still covers a scaled object.
        if (frustum.Outside(modelView.Apply(centre), radius * LargestScale(modelView)))
            return;
        // A mirrored object winds its faces the other way round; show both sides.
        RenderBatch key;
        key.twoSided = item.backFaces || det < 0;
        const Shape3D& shape = *item.shape;
        if (shape.IsSprite()) {
            const auto sourceKey =
                std::make_pair(shape.SpritePicture().Get(), shape.SpriteMask().Get());
            // Each distinct (picture, mask) pair becomes one sprite source; the instance stores
            // its index for the renderer to replace.
            auto [at, added] = sourceOf.try_emplace(sourceKey, int(mSpriteSources.size()));
            if (added)
                mSpriteSources.push_back({shape.SpritePicture(), shape.SpriteMask()});
            key.kind = RenderBatch::Kind::Sprite;
            key.pixelWidth = shape.SpritePicture()->Width();
            key.pixelHeight = shape.SpritePicture()->Height();
            RenderInstance instance =
                MakeInstance(modelView, shape.SpriteWidth(), shape.SpriteHeight(), item.unlit);
            instance.params[0] = float(at->second);
            // Depth is the eye-space Z of the object's origin.
            mBlended.push_back({modelView.offset.Z, std::move(key), instance});
            return;
        }
        const RenderInstance instance = MakeInstance(modelView, 1, 1, item.unlit);
        key.mesh = shape.MeshData();
        if (Translucent(key.mesh)) {
            key.kind = RenderBatch::Kind::BlendedMesh;
            mBlended.push_back({modelView.offset.Z, std::move(key), instance});
            return;
        }
        auto [at, added] =
            bucketOf.try_emplace(std::make_pair(key.mesh.get(), key.twoSided), mOpaqueKeys.size());
        if (added) {
            mOpaqueKeys.push_back(std::move(key));
            // mOpaque only grows; buckets from earlier builds are reused.
            if (mOpaque.size() < mOpaqueKeys.size())
                mOpaque.emplace_back();
        }
        mOpaque[at->second].push_back(instance);
    });

    // Each bucket's instances are copied contiguously, and the batch records where they start and
    // how many there are.
    for (std::size_t i = 0; i < mOpaqueKeys.size(); ++i) {
        RenderBatch batch = mOpaqueKeys[i];
        batch.first = int(mInstances.size());
        batch.count = int(mOpaque[i].size());
        mInstances.insert(mInstances.end(), mOpaque[i].begin(), mOpaque[i].end());
        mBatches.push_back(std::move(batch));
    }

    // Eye space looks down -Z: the most negative depth is the farthest.
    std::stable_sort(mBlended.begin(), mBlended.end(),
                     [](const Blended& a, const Blended& b) { return a.depth < b.depth; });
    // The stable sort keeps equal depths in walk order. Merging works because each blended
    // instance is appended right after the previous batch's range, so the last batch always ends
    // at mInstances.size().
    for (Blended& item : mBlended) {
        // The kind test keeps blended entries from joining the last opaque batch.
        if (!mBatches.empty() && mBatches.back().kind != RenderBatch::Kind::OpaqueMesh &&
            SameRun(mBatches.back(), item.key)) {
            ++mBatches.back().count;
        } else {
            item.key.first = int(mInstances.size());
            item.key.count = 1;
            mBatches.push_back(std::move(item.key));
        }
        mInstances.push_back(item.instance);
    }
}

} // namespace platform

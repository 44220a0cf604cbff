#pragma once

#include "platform/errors/Ref.h"

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace platform {

class Group3D;
class Picture;
struct Mesh;
struct ViewProjection;

// One instance as the GPU reads it: the model-view rows (camera-relative, so floats keep their
// precision far from the origin) and parameters: x sprite source (replaced by the texture layer
// before upload), y 1 when unlit, z and w the part of a sprite's picture to draw (filled in with
// the layer).
struct RenderInstance {
    std::array<float, 4> row0, row1, row2;
    std::array<float, 4> params;
};

// A picture (with its separate mask, if any) that sprites show.
struct SpriteSource {
    Ref<Picture> picture;
    Ref<Picture> mask;
};

// Instances [first, first + count) drawn with one call.
struct RenderBatch {
    enum class Kind { OpaqueMesh, BlendedMesh, Sprite };
    Kind kind = Kind::OpaqueMesh;
    std::shared_ptr<const Mesh> mesh; // mesh kinds
    int pixelWidth = 0;               // sprites: the texture array is per pixel size
    int pixelHeight = 0;
    bool twoSided = false;
    int first = 0;
    int count = 0;
};

// What one Update draws: every instance in one buffer, opaque meshes first, one batch per
// (mesh, two-sided), then sprites and translucent meshes back to front with consecutive
// instances of one mesh or texture array merged. Objects wholly outside the view are left out.
class RenderList {
public:
    void Build(const Group3D& root, const ViewProjection& projection);

    const std::vector<RenderInstance>& Instances() const { return mInstances; }
    const std::vector<RenderBatch>& Batches() const { return mBatches; }
    const std::vector<SpriteSource>& SpriteSources() const { return mSpriteSources; }

private:
    bool Translucent(const std::shared_ptr<const Mesh>& mesh);

    struct MeshInfo {
        std::weak_ptr<const Mesh> mesh;
        bool translucent = false;
    };
    struct Blended {
        double depth;
        RenderBatch key;
        RenderInstance instance;
    };

    std::vector<RenderInstance> mInstances;
    std::vector<RenderBatch> mBatches;
    std::vector<SpriteSource> mSpriteSources;
    // Kept between builds to save allocations and the translucency scan.
    std::unordered_map<const Mesh*, MeshInfo> mMeshInfo;
    std::vector<std::vector<RenderInstance>> mOpaque;
    std::vector<RenderBatch> mOpaqueKeys;
    std::vector<Blended> mBlended;
};

} // namespace platform

#pragma once

#include "platform/gl/RenderList.h"

#include <QColor>

#include <cstdint>
#include <vector>

class QOpenGLContext;

namespace platform {

struct ViewProjection;
struct GroupResources;

// The light and sky of one view. Ambient and flood are the view's levels (the game's ambient is
// its brightness setting, 60 to 100).
struct RenderSettings {
    QColor sky = Qt::black;
    double ambient = 80;
    QColor ambientColor = Qt::white;
    double flood = 100;
    QColor floodColor = Qt::white;
};

// Totals over every view since the program started; tests and the benchmark read differences.
struct RenderCounters {
    std::int64_t frames = 0;
    std::int64_t drawCalls = 0;
    std::int64_t meshUploads = 0;
    std::int64_t pictureUploads = 0; // a sprite picture's first upload and each new version
};
const RenderCounters& TotalRenderCounters();

// Draws render lists with OpenGL 3.3 core for one view. Meshes, pictures and programs belong to
// the context's share group (with shared contexts: uploaded once for every view); the vertex
// arrays and the instance buffer are this renderer's. Every call needs the view's context
// current.
class SceneRenderer final {
public:
    SceneRenderer() = default;
    ~SceneRenderer() = default;
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Frees this renderer's own objects (before its context goes).
    void Release();

    // Clears framebuffer fbo (width x height device pixels) to the sky and draws the list into
    // it. The list is left as it was, so it can be drawn again. Returns the draw calls made. A
    // read-back (the same list drawn again to be looked at) counts no frame and no draw calls.
    enum class Purpose { Frame, ReadBack };
    int Draw(const RenderList& list, const ViewProjection& projection, const RenderSettings& settings,
             unsigned framebuffer, int width, int height, Purpose purpose = Purpose::Frame);

private:
    bool Prepare(QOpenGLContext& context);

    QOpenGLContext* mContext = nullptr;
    GroupResources* mGroup = nullptr;
    unsigned mMeshVao = 0;
    unsigned mSpriteVao = 0;
    unsigned mInstanceBuffer = 0;
    // The list's instances as uploaded, sprites with their texture layers.
    std::vector<RenderInstance> mUpload;
};

} // namespace platform

/*
 * Draws a RenderList with OpenGL 3.3 core through Qt. What a context share group has in common
 * lives in one GroupResources: two shader programs, a unit quad, meshes uploaded once with
 * repeated vertices merged, and sprite pictures in texture arrays, one per pixel size. Each
 * SceneRenderer keeps its own vertex arrays and instance buffer for the context it last prepared.
 * Draw clears the target, prepares, purges resources whose owners are gone, maps sprite sources to
 * texture layers and uploads every instance. It then issues one instanced call per batch in list
 * order, switching once from depth-writing opaque drawing to premultiplied blending.
 */
#include "platform/gl/SceneRenderer.h"

#include "platform/gl/RenderList.h"
#include "platform/graphics/Picture.h"
#include "platform/model3dmf/Mesh.h"
#include "platform/scene/Shape3D.h"
#include "platform/scene/ViewProjection.h"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QtDebug>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform {

namespace {

// Totals over every renderer. Frames and draw calls are added only for Purpose::Frame draws; mesh
// and picture uploads are counted on every draw.
RenderCounters gCounters;

// Lit per vertex: the software rasteriser pays for every value a triangle interpolates.
constexpr const char* kLighting = R"(
uniform vec3 uAmbient;
uniform vec3 uFlood;
uniform vec3 uLightDirection;
uniform float uTwoSided;

// Light on a surface at eye position p; a two-sided face seen from behind is lit on the side
// the viewer sees (for a flat face the sign of n.p is the same at every corner).
vec3 Shade(vec3 normal, vec3 p, float lit) {
    vec3 n = length(normal) > 0.0 ? normalize(normal) : vec3(0.0, 0.0, 1.0);
    if (uTwoSided > 0.5 && dot(n, p) > 0.0)
        n = -n;
    vec3 light = min(vec3(1.0), uAmbient + uFlood * max(0.0, dot(n, uLightDirection)));
    return mix(vec3(1.0), light, lit);
}
)";

// Attributes 4 to 7 are the four float vectors of RenderInstance, one set per instance; ToEye
// applies the three model-view rows to a point with w = 1. Both vertex shaders are compiled after
// kLighting and this text, so they can call Shade and ToEye.
constexpr const char* kInstanceInputs = R"(
layout(location = 4) in vec4 iRow0;
layout(location = 5) in vec4 iRow1;
layout(location = 6) in vec4 iRow2;
layout(location = 7) in vec4 iParams;
uniform mat4 uProjection;

vec3 ToEye(vec3 p) {
    vec4 q = vec4(p, 1.0);
    return vec3(dot(iRow0, q), dot(iRow1, q), dot(iRow2, q));
}
)";

// Normals go through the same linear part as positions; Shade normalises them. The lighting weight
// is aLit * (1 - iParams.y): 0 leaves the colour unshaded, 1 lights it fully. The output is
// premultiplied, matching the blend function GL_ONE, GL_ONE_MINUS_SRC_ALPHA.
constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aLit;
out vec4 vColor;

void main() {
    vec3 eye = ToEye(aPosition);
    vec3 normal = vec3(dot(iRow0.xyz, aNormal), dot(iRow1.xyz, aNormal), dot(iRow2.xyz, aNormal));
    vec3 rgb = aColor.rgb * Shade(normal, eye, aLit * (1.0 - iParams.y));
    vColor = vec4(rgb * aColor.a, aColor.a); // premultiplied
    gl_Position = uProjection * vec4(eye, 1.0);
}
)";

// Interpolated colour, already premultiplied in the vertex shader.
constexpr const char* kMeshFragment = R"(
in vec4 vColor;
out vec4 fragColor;

void main() {
    fragColor = vColor;
}
)";

// Only the part of the quad where the picture shows anything is drawn: iParams.z (columns) and
// iParams.w (rows, top down) pack first * 4096 + last in 2048ths of the picture (exact in a
// float). The whole picture (0, 2048) gives the unit quad exactly.
constexpr const char* kSpriteVertex = R"(
layout(location = 0) in vec2 aCorner;
out vec2 vUv;
flat out float vLayer;
flat out vec3 vShade;

void main() {
    vec2 first = floor(iParams.zw / 4096.0);
    vec2 last = iParams.zw - first * 4096.0;
    vec2 corner = vec2(aCorner.x + 0.5, 0.5 - aCorner.y); // image rows run top down
    vUv = mix(first, last, corner) / 2048.0;
    vec3 eye = ToEye(vec3(vUv.x - 0.5, 0.5 - vUv.y, 0.0));
    vLayer = iParams.x;
    vShade = Shade(vec3(iRow0.z, iRow1.z, iRow2.z), eye, 1.0 - iParams.y);
    gl_Position = uProjection * vec4(eye, 1.0);
    if (iParams.x < 0.0)
        gl_Position = vec4(2.0, 2.0, 2.0, 1.0); // no layer to show: clipped away
}
)";

// Texels come from premultiplied images and only the colour is shaded, so alpha stays as it is and
// the result stays premultiplied.
constexpr const char* kSpriteFragment = R"(
uniform sampler2DArray uPictures;
in vec2 vUv;
flat in float vLayer;
flat in vec3 vShade;
out vec4 fragColor;

void main() {
    vec4 texel = texture(uPictures, vec3(vUv, vLayer)); // premultiplied
    fragColor = vec4(texel.rgb * vShade, texel.a);
}
)";

// Uniform locations are -1 where the program lacks the uniform, and GL ignores uniform calls at
// -1; uPictures exists only in the sprite program.
struct Program {
    GLuint id = 0;
    GLint projection = -1, ambient = -1, flood = -1, lightDirection = -1, twoSided = -1,
          pictures = -1;
};

// Shared corners are stored once and drawn by index: the software rasteriser's cost follows the
// vertices it shades.
struct GpuMesh {
    // Lets a lookup by address check that the entry still belongs to the same mesh, and lets Purge
    // find meshes that are gone.
    std::weak_ptr<const Mesh> mesh;
    GLuint buffer = 0;
    GLuint indices = 0;
    // One index per original vertex, so the mesh draws its triangles in its own order.
    GLsizei indexCount = 0;
};

struct TextureArray {
    GLuint texture = 0;
    // Layers allocated in the texture; used below capacity means a layer can be handed out without
    // growing.
    int capacity = 0;
    int used = 0; // layers handed out so far, freed ones included
    // Layers given back by FreeLayer; AllocateLayer hands these out first.
    std::vector<int> freeLayers;
};

// The part of a picture that shows anything, as the sprite shader takes it (see kSpriteVertex).
struct SpriteExtent {
    // The defaults pack first 0 and last 2048, the whole picture.
    float columns = 2048;
    float rows = 2048;
    // No pixel of the picture shows, so the sprite is not drawn.
    bool empty = false;
};

struct SpriteTexture {
    std::pair<int, int> size; // pixel size: which array holds the layer
    std::weak_ptr<Picture> picture;
    std::weak_ptr<Picture> mask;
    bool hasMask = false;
    // -1 when the array for this size could grow no further; such a sprite is never uploaded or
    // shown.
    int layer = -1;
    std::uint64_t version = 0;
    SpriteExtent extent;
};

// What a sprite instance needs of its picture.
struct SpriteDraw {
    float layer = -1; // below 0: nothing to show
    SpriteExtent extent;
};

using SizeKey = std::pair<int, int>;
using SpriteKey = std::pair<const Picture*, const Picture*>;

} // namespace

// What a share group of contexts has in common.
struct GroupResources {
    // Setup runs once. After a failure, failed stays set and the group is never tried again, so
    // every Draw for it returns 0.
    bool ready = false;
    bool failed = false;
    Program mesh;
    Program sprite;
    GLuint quad = 0;
    // Replaced by the driver's limit when the group is set up.
    GLint maxLayers = 256;
    // Keyed by address; entries are checked against their weak pointers before use.
    std::unordered_map<const Mesh*, GpuMesh> meshes;
    std::map<SizeKey, TextureArray> arrays;
    std::map<SpriteKey, SpriteTexture> sprites;
};

namespace {

// Resources per share group; the driver frees the GL objects with the group's last context.
std::unordered_map<QOpenGLContextGroup*, std::unique_ptr<GroupResources>>& Groups() {
    // Entries are erased when Qt destroys the share group, through the connection made in Prepare.
    static std::unordered_map<QOpenGLContextGroup*, std::unique_ptr<GroupResources>> groups;
    return groups;
}

// Every part follows one version line, joined in the given order. On a compile error the log, at
// most 2048 characters, goes to the warning output and 0 is returned.
GLuint CompileShader(QOpenGLExtraFunctions& gl, GLenum type,
                     const std::vector<const char*>& parts) {
    std::vector<const char*> sources{"#version 330 core\n"};
    sources.insert(sources.end(), parts.begin(), parts.end());
    const GLuint shader = gl.glCreateShader(type);
    gl.glShaderSource(shader, GLsizei(sources.size()), sources.data(), nullptr);
    gl.glCompileShader(shader);
    GLint ok = 0;
    gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        gl.glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        qWarning("scene shader: %s", log);
        gl.glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Either shader failing gives false before a program is made; glDeleteShader ignores 0, so both
// are deleted without checking which one failed. Once linked, the shaders are only flagged for
// deletion, and GL frees them with the program.
bool LinkProgram(QOpenGLExtraFunctions& gl, Program& program,
                 const std::vector<const char*>& vertex, const std::vector<const char*>& fragment) {
    const GLuint vs = CompileShader(gl, GL_VERTEX_SHADER, vertex);
    const GLuint fs = CompileShader(gl, GL_FRAGMENT_SHADER, fragment);
    if (!vs || !fs) {
        gl.glDeleteShader(vs);
        gl.glDeleteShader(fs);
        return false;
    }
    program.id = gl.glCreateProgram();
    gl.glAttachShader(program.id, vs);
    gl.glAttachShader(program.id, fs);
    gl.glLinkProgram(program.id);
    gl.glDeleteShader(vs);
    gl.glDeleteShader(fs);
    GLint ok = 0;
    gl.glGetProgramiv(program.id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        gl.glGetProgramInfoLog(program.id, sizeof log, nullptr, log);
        qWarning("scene program: %s", log);
        return false;
    }
    // Looked up once here; UseProgram and Draw use the stored locations.
    program.projection = gl.glGetUniformLocation(program.id, "uProjection");
    program.ambient = gl.glGetUniformLocation(program.id, "uAmbient");
    program.flood = gl.glGetUniformLocation(program.id, "uFlood");
    program.lightDirection = gl.glGetUniformLocation(program.id, "uLightDirection");
    program.twoSided = gl.glGetUniformLocation(program.id, "uTwoSided");
    program.pictures = gl.glGetUniformLocation(program.id, "uPictures");
    return true;
}

// failed is set before any step, so a return on error leaves it set. The quad is two triangles
// spanning -0.5 to 0.5: the 6 vertices each sprite instance draws.
bool SetUpGroup(QOpenGLExtraFunctions& gl, GroupResources& group) {
    if (group.ready || group.failed)
        return group.ready;
    group.failed = true;
    if (!LinkProgram(gl, group.mesh, {kLighting, kInstanceInputs, kMeshVertex}, {kMeshFragment}) ||
        !LinkProgram(gl, group.sprite, {kLighting, kInstanceInputs, kSpriteVertex},
                     {kSpriteFragment}))
        return false;
    const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f,  0.5f,
                             -0.5f, -0.5f, 0.5f, 0.5f,  -0.5f, 0.5f};
    gl.glGenBuffers(1, &group.quad);
    gl.glBindBuffer(GL_ARRAY_BUFFER, group.quad);
    gl.glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    gl.glGetIntegerv(GL_MAX_ARRAY_TEXTURE_LAYERS, &group.maxLayers);
    group.failed = false;
    group.ready = true;
    return true;
}

// The layer's texels stay as they are until the next picture put there overwrites them. Nothing
// happens without an array or a layer.
void FreeLayer(GroupResources& group, const SpriteTexture& sprite) {
    auto array = group.arrays.find(sprite.size);
    if (array != group.arrays.end() && sprite.layer >= 0)
        array->second.freeLayers.push_back(sprite.layer);
}

// Drops what no object can show any more: meshes and pictures whose last owner has gone.
void Purge(QOpenGLExtraFunctions& gl, GroupResources& group) {
    // Buffers of meshes whose last owner has gone are deleted; erase returns the next entry so the
    // loop goes on.
    for (auto it = group.meshes.begin(); it != group.meshes.end();) {
        if (it->second.mesh.expired()) {
            gl.glDeleteBuffers(1, &it->second.buffer);
            gl.glDeleteBuffers(1, &it->second.indices);
            it = group.meshes.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = group.sprites.begin(); it != group.sprites.end();) {
        const SpriteTexture& sprite = it->second;
        // A sprite entry goes with its picture, or with its mask when it had one.
        if (sprite.picture.expired() || (sprite.hasMask && sprite.mask.expired())) {
            FreeLayer(group, sprite);
            it = group.sprites.erase(it);
        } else {
            ++it;
        }
    }
}

void UploadLayer(QOpenGLExtraFunctions& gl, const TextureArray& array, int layer,
                 const QImage& image) {
    gl.glBindTexture(GL_TEXTURE_2D_ARRAY, array.texture);
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Row length is given in pixels of 4 bytes each, so padded scanlines are read correctly. It is
    // reset to 0 afterwards so later uploads read tightly packed rows.
    gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(image.bytesPerLine() / 4));
    // Premultiplied ARGB32 is B, G, R, A in memory on little-endian machines.
    gl.glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, layer, image.width(), image.height(), 1,
                       GL_BGRA, GL_UNSIGNED_BYTE, image.constBits());
    gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

// llvmpipe shades and blends every pixel a quad covers, and explosion frames are mostly clear
// (some wholly). The texels that are not clear, widened by one so that linear filtering outside
// the span meets only clear ones, in 2048ths of the side rounded outward.
std::pair<int, int> Span(int first, int end, int side) {
    // Texel positions are clamped to 0 through side and scaled in 64 bits, the start rounded down
    // and the end up. Example: side 100, texels 10 to 19 (first 10, end 20): 9 * 2048 / 100 rounds
    // down to 184 and 21 * 2048 / 100 rounds up to 431.
    const auto scaled = [side](int texel, bool up) {
        const std::int64_t n = std::int64_t(std::clamp(texel, 0, side)) * 2048;
        return int(up ? (n + side - 1) / side : n / side);
    };
    return {scaled(first - 1, false), scaled(end + 1, true)};
}

SpriteExtent ExtentOf(const QImage& image) {
    // In premultiplied ARGB32 every clear pixel is 0, so a nonzero word marks a pixel that shows.
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int x = 0;
        while (x < image.width() && row[x] == 0)
            ++x;
        if (x == image.width())
            continue;
        int last = image.width() - 1;
        // Needs no bound check, because this row has a nonzero pixel at x.
        while (row[last] == 0)
            --last;
        left = std::min(left, x);
        right = std::max(right, last);
        top = std::min(top, y);
        bottom = y;
    }
    SpriteExtent extent;
    if (right < 0) {
        extent.empty = true;
        return extent;
    }
    const auto [x0, x1] = Span(left, right + 1, image.width());
    const auto [y0, y1] = Span(top, bottom + 1, image.height());
    // first * 4096 + last; the largest, 2048 * 4096 + 2048, is below 2^24 and exact in a float.
    // With the example at Span: 184 * 4096 + 431 = 754095.
    extent.columns = float(x0 * 4096 + x1);
    extent.rows = float(y0 * 4096 + y1);
    return extent;
}

QImage ImageOf(const Picture& picture, const Picture* mask) {
    QImage image = SpriteImage(picture, mask);
    // UploadLayer and ExtentOf read 32-bit premultiplied pixels, so any other format is converted.
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    return image;
}

// A free layer in the array for this pixel size, growing it (and copying the live layers
// over) when full; -1 past the driver's layer limit.
int AllocateLayer(QOpenGLExtraFunctions& gl, GroupResources& group, std::pair<int, int> size) {
    // Creates the entry, with no texture yet, on first use of this size. Order of choice: a freed
    // layer, then an unused one, then growth.
    TextureArray& array = group.arrays[size];
    if (!array.freeLayers.empty()) {
        const int layer = array.freeLayers.back();
        array.freeLayers.pop_back();
        return layer;
    }
    if (array.used < array.capacity)
        return array.used++;
    // Capacity doubles from at least 4 up to the driver's limit: 0, 4, 8, 16 and so on. At the
    // limit nothing is left and -1 comes back.
    const int capacity = std::min<int>(std::max(4, array.capacity * 2), group.maxLayers);
    if (capacity <= array.capacity)
        return -1;
    GLuint texture = 0;
    gl.glGenTextures(1, &texture);
    gl.glBindTexture(GL_TEXTURE_2D_ARRAY, texture);
    // Storage only, with no data. Filtering is linear with edges clamped, and level 0 is the only
    // level.
    gl.glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, size.first, size.second, capacity, 0, GL_BGRA,
                    GL_UNSIGNED_BYTE, nullptr);
    gl.glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl.glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAX_LEVEL, 0);
    const GLuint old = array.texture;
    array.texture = texture;
    array.capacity = capacity;
    // The new texture starts empty, so every live layer of this size is uploaded again; sprites
    // whose picture has gone are left out.
    if (old) {
        // Re-sent from the pictures themselves: a copy in GL would need 4.3 or framebuffers.
        for (auto& [key, sprite] : group.sprites) {
            (void)key;
            const auto picture = sprite.picture.lock();
            const auto mask = sprite.mask.lock();
            if (sprite.size == size && sprite.layer >= 0 && picture)
                UploadLayer(gl, array, sprite.layer, ImageOf(*picture, mask.get()));
        }
        gl.glDeleteTextures(1, &old);
    }
    // The first layer past the old capacity; its texels are set by the caller's upload.
    return array.used++;
}

// The texture layer and shown part of every sprite source of the list, uploading new pictures
// and new versions of known ones.
std::vector<SpriteDraw> ResolveSprites(QOpenGLExtraFunctions& gl, GroupResources& group,
                                       const std::vector<SpriteSource>& sources) {
    std::vector<SpriteDraw> draws;
    draws.reserve(sources.size());
    for (const SpriteSource& source : sources) {
        const SpriteKey key{source.picture.Get(), source.mask.Get()};
        auto it = group.sprites.find(key);
        // An entry whose weak pointers no longer lock to this source's picture and mask belongs to
        // an older picture at the same address. Its layer is freed and a new entry is made.
        if (it != group.sprites.end() && (it->second.picture.lock() != source.picture.Shared() ||
                                          it->second.mask.lock() != source.mask.Shared())) {
            FreeLayer(group, it->second); // a new picture where a freed one was
            group.sprites.erase(it);
            it = group.sprites.end();
        }
        if (it == group.sprites.end()) {
            SpriteTexture sprite;
            // The picture's pixel size picks the texture array, the same size RenderList puts in
            // the batch.
            sprite.size = {source.picture->Width(), source.picture->Height()};
            sprite.picture = source.picture.Shared();
            sprite.mask = source.mask.Shared();
            sprite.hasMask = static_cast<bool>(source.mask);
            sprite.layer = AllocateLayer(gl, group, sprite.size);
            sprite.version = 0; // versions start at 1
            it = group.sprites.emplace(key, sprite).first;
        }
        SpriteTexture& sprite = it->second;
        const std::uint64_t version = SpriteVersion(*source.picture, source.mask.Get());
        // Uploaded only when the sprite has a layer and its version changed; the extent is taken
        // from the same image.
        if (sprite.layer >= 0 && sprite.version != version) {
            const QImage image = ImageOf(*source.picture, source.mask.Get());
            UploadLayer(gl, group.arrays[sprite.size], sprite.layer, image);
            sprite.extent = ExtentOf(image);
            sprite.version = version;
            ++gCounters.pictureUploads;
        }
        SpriteDraw draw;
        // Without a layer, or with a wholly clear picture, the draw keeps layer -1, which the
        // sprite shader clips away.
        if (sprite.layer >= 0 && !sprite.extent.empty) {
            draw.layer = float(sprite.layer);
            draw.extent = sprite.extent;
        }
        draws.push_back(draw);
    }
    return draws;
}

// Points attributes 4 to 7 at instance first in the instance buffer. With divisor 1, a call for
// count instances reads first to first + count - 1. Each row is 16 bytes, the fourth row being
// params. The vertex array must be bound first, since the pointers are stored in it.
void PointInstances(QOpenGLExtraFunctions& gl, GLuint buffer, int first) {
    gl.glBindBuffer(GL_ARRAY_BUFFER, buffer);
    for (GLuint row = 0; row < 4; ++row) {
        const std::size_t offset = std::size_t(first) * sizeof(RenderInstance) + row * 16;
        gl.glVertexAttribPointer(4 + row, 4, GL_FLOAT, GL_FALSE, sizeof(RenderInstance),
                                 reinterpret_cast<const void*>(offset));
    }
}

// Example: ambient 100 with white gives 0.5 and flood 100 gives 0.7, so a face turned straight to
// the light gets min(1, 1.2) = 1. The light direction is of about unit length, so Shade's dot
// product is a cosine. Texture unit 0 is the one Draw makes active.
void UseProgram(QOpenGLExtraFunctions& gl, const Program& program, const ViewProjection& projection,
                const RenderSettings& settings) {
    gl.glUseProgram(program.id);
    const auto matrix = projection.ProjectionMatrix();
    gl.glUniformMatrix4fv(program.projection, 1, GL_FALSE, matrix.data());
    const float a = float(0.5 * settings.ambient / 100.0);
    const float f = float(0.7 * settings.flood / 100.0);
    const QColor& ac = settings.ambientColor;
    const QColor& fc = settings.floodColor;
    gl.glUniform3f(program.ambient, a * float(ac.redF()), a * float(ac.greenF()),
                   a * float(ac.blueF()));
    gl.glUniform3f(program.flood, f * float(fc.redF()), f * float(fc.greenF()),
                   f * float(fc.blueF()));
    // Above the camera, in eye space.
    gl.glUniform3f(program.lightDirection, 0.0f, 0.447f, 0.894f);
    if (program.pictures >= 0)
        gl.glUniform1i(program.pictures, 0);
}

// Equality by raw bytes, so 0.0 and -0.0 count as different vertices; the static_assert in
// UploadMesh rules out padding bytes.
struct VertexBytes {
    const MeshVertex* v;
    bool operator==(const VertexBytes& o) const {
        return std::memcmp(v, o.v, sizeof(MeshVertex)) == 0;
    }
};

struct VertexHash {
    // Hashes the same bytes that equality compares, one at a time.
    std::size_t operator()(const VertexBytes& key) const {
        const auto* bytes = reinterpret_cast<const unsigned char*>(key.v);
        std::size_t h = 1469598103934665603ull;
        for (std::size_t i = 0; i < sizeof(MeshVertex); ++i)
            h = (h ^ bytes[i]) * 1099511628211ull;
        return h;
    }
};

// Cached by address and checked by the weak pointer; otherwise vertices with identical bytes are
// merged. Example: triangles a b c and a c d stored as 6 vertices become 4 vertices with indices 0
// 1 2 0 2 3.
const GpuMesh* UploadMesh(QOpenGLExtraFunctions& gl, GroupResources& group,
                          const std::shared_ptr<const Mesh>& mesh) {
    auto it = group.meshes.find(mesh.get());
    if (it != group.meshes.end()) {
        if (it->second.mesh.lock() == mesh)
            return &it->second;
        // A new mesh where a freed one was.
        gl.glDeleteBuffers(1, &it->second.buffer);
        gl.glDeleteBuffers(1, &it->second.indices);
        group.meshes.erase(it);
    }
    static_assert(sizeof(MeshVertex) == 11 * sizeof(float),
                  "vertices are compared byte by byte, so they must have no padding");
    std::vector<MeshVertex> unique;
    std::vector<GLuint> indices;
    indices.reserve(mesh->vertices.size());
    std::unordered_map<VertexBytes, GLuint, VertexHash> seen;
    for (const MeshVertex& v : mesh->vertices) {
        // The key points into mesh->vertices, which outlives this local map.
        const auto [at, added] = seen.try_emplace(VertexBytes{&v}, GLuint(unique.size()));
        if (added)
            unique.push_back(v);
        indices.push_back(at->second);
    }
    GpuMesh gpu;
    gpu.mesh = mesh;
    gpu.indexCount = GLsizei(indices.size());
    gl.glGenBuffers(1, &gpu.buffer);
    gl.glBindBuffer(GL_ARRAY_BUFFER, gpu.buffer);
    gl.glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(unique.size() * sizeof(MeshVertex)), unique.data(),
                    GL_STATIC_DRAW);
    gl.glGenBuffers(1, &gpu.indices);
    gl.glBindBuffer(GL_COPY_WRITE_BUFFER, gpu.indices); // no vertex array needed to fill it
    gl.glBufferData(GL_COPY_WRITE_BUFFER, GLsizeiptr(indices.size() * sizeof(GLuint)),
                    indices.data(), GL_STATIC_DRAW);
    ++gCounters.meshUploads;
    // Pointers to unordered_map elements stay valid when others are added, so Draw can use this
    // one for the batch.
    return &group.meshes.emplace(mesh.get(), gpu).first->second;
}

} // namespace

const RenderCounters& TotalRenderCounters() {
    return gCounters;
}

// GL objects are deleted only while their context is current; otherwise the names are just
// dropped. Clearing mContext makes the next Prepare create new ones.
void SceneRenderer::Release() {
    QOpenGLContext* current = QOpenGLContext::currentContext();
    if (mContext && current == mContext) {
        QOpenGLExtraFunctions& gl = *current->extraFunctions();
        gl.glDeleteVertexArrays(1, &mMeshVao);
        gl.glDeleteVertexArrays(1, &mSpriteVao);
        gl.glDeleteBuffers(1, &mInstanceBuffer);
    }
    mMeshVao = mSpriteVao = mInstanceBuffer = 0;
    mContext = nullptr;
}

bool SceneRenderer::Prepare(QOpenGLContext& context) {
    QOpenGLExtraFunctions& gl = *context.extraFunctions();
    // Renderers whose contexts share one group use one GroupResources.
    QOpenGLContextGroup* groupKey = context.shareGroup();
    auto& groups = Groups();
    auto found = groups.find(groupKey);
    if (found == groups.end()) {
        found = groups.emplace(groupKey, std::make_unique<GroupResources>()).first;
        // The lambda captures only the key, since the group object is being destroyed when it
        // runs.
        QObject::connect(groupKey, &QObject::destroyed, [groupKey] { Groups().erase(groupKey); });
    }
    mGroup = found->second.get();
    // If the group failed setup, every Draw stops here after clearing.
    if (!SetUpGroup(gl, *mGroup))
        return false;
    if (mContext != &context) {
        // A new context (the first draw, or the view made its context anew): the old objects
        // went with the old one.
        mContext = &context;
        gl.glGenVertexArrays(1, &mMeshVao);
        gl.glGenVertexArrays(1, &mSpriteVao);
        gl.glGenBuffers(1, &mInstanceBuffer);
        // Attributes 4 to 7 advance once per instance in both vertex arrays; PointInstances sets
        // their pointers per batch.
        for (GLuint vao : {mMeshVao, mSpriteVao}) {
            gl.glBindVertexArray(vao);
            for (GLuint a = 4; a < 8; ++a) {
                gl.glEnableVertexAttribArray(a);
                gl.glVertexAttribDivisor(a, 1);
            }
        }
        gl.glBindVertexArray(mMeshVao);
        // Mesh attributes 0 to 3 are enabled once; their pointers are set per draw because each
        // mesh has its own buffer.
        for (GLuint a = 0; a < 4; ++a)
            gl.glEnableVertexAttribArray(a);
        gl.glBindVertexArray(mSpriteVao);
        // The sprite quad never changes, so its pointer is set once here.
        gl.glEnableVertexAttribArray(0);
        gl.glBindBuffer(GL_ARRAY_BUFFER, mGroup->quad);
        gl.glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
        gl.glBindVertexArray(0);
    }
    return true;
}

// Returns the number of draw calls issued. It returns 0 with no current context, and also 0 after
// clearing when the group failed setup or the list is empty.
int SceneRenderer::Draw(const RenderList& list, const ViewProjection& projection,
                        const RenderSettings& settings, unsigned framebuffer, int width,
                        int height, Purpose purpose) {
    const bool counted = purpose == Purpose::Frame;
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context)
        return 0;
    QOpenGLExtraFunctions& gl = *context->extraFunctions();
    gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl.glViewport(0, 0, width, height);
    // State other code may have left is reset so the clear covers the whole target in every
    // channel.
    gl.glDisable(GL_SCISSOR_TEST);
    gl.glDisable(GL_STENCIL_TEST);
    gl.glDisable(GL_BLEND);
    gl.glDepthMask(GL_TRUE);
    gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.glClearColor(float(settings.sky.redF()), float(settings.sky.greenF()),
                    float(settings.sky.blueF()), 1.0f);
    gl.glClearDepthf(1.0f);
    gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Counted before setup, so a frame that draws nothing still counts.
    if (counted)
        ++gCounters.frames;
    if (!Prepare(*context))
        return 0;
    // Runs each draw before sprites are resolved, so freed layers can be reused in this same
    // frame.
    Purge(gl, *mGroup);
    if (list.Instances().empty())
        return 0;
    std::vector<RenderInstance>& instances = mUpload;
    // A copy, since sprite parameters are rewritten below and the list stays unchanged.
    instances.assign(list.Instances().begin(), list.Instances().end());

    const std::vector<SpriteDraw> sprites = ResolveSprites(gl, *mGroup, list.SpriteSources());
    for (const RenderBatch& batch : list.Batches()) {
        if (batch.kind != RenderBatch::Kind::Sprite)
            continue;
        for (int i = batch.first; i < batch.first + batch.count; ++i) {
            auto& params = instances[std::size_t(i)].params;
            // params[0] still holds the source index from RenderList. After this it is the texture
            // layer or -1, and z and w hold the packed extent.
            const SpriteDraw& sprite = sprites[std::size_t(params[0])];
            params[0] = sprite.layer;
            params[2] = sprite.extent.columns;
            params[3] = sprite.extent.rows;
        }
    }
    gl.glBindBuffer(GL_ARRAY_BUFFER, mInstanceBuffer);
    // The whole instance buffer is sent again on each draw.
    gl.glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instances.size() * sizeof(RenderInstance)),
                    instances.data(), GL_STREAM_DRAW);

    gl.glEnable(GL_DEPTH_TEST);
    gl.glDepthFunc(GL_LESS);
    gl.glFrontFace(GL_CCW);
    gl.glCullFace(GL_BACK);
    gl.glActiveTexture(GL_TEXTURE0);
    const Program* current = nullptr;
    bool blending = false;
    int calls = 0;
    for (const RenderBatch& batch : list.Batches()) {
        // Opaque batches come first in the list, so blending switches on at most once.
        if (batch.kind != RenderBatch::Kind::OpaqueMesh && !blending) {
            // Sprites and translucent meshes: back to front, premultiplied, no depth writes.
            gl.glDepthMask(GL_FALSE);
            gl.glEnable(GL_BLEND);
            gl.glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            blending = true;
        }
        if (batch.twoSided)
            gl.glDisable(GL_CULL_FACE);
        else
            gl.glEnable(GL_CULL_FACE);
        const Program& program =
            batch.kind == RenderBatch::Kind::Sprite ? mGroup->sprite : mGroup->mesh;
        // Projection and lights are set only on a program change; the two-sided flag is set per
        // batch.
        if (current != &program) {
            UseProgram(gl, program, projection, settings);
            current = &program;
        }
        gl.glUniform1f(program.twoSided, batch.twoSided ? 1.0f : 0.0f);
        if (batch.kind == RenderBatch::Kind::Sprite) {
            const auto array = mGroup->arrays.find({batch.pixelWidth, batch.pixelHeight});
            // A size whose array never got a texture is skipped and not counted.
            if (array == mGroup->arrays.end() || !array->second.texture)
                continue;
            gl.glBindVertexArray(mSpriteVao);
            gl.glBindTexture(GL_TEXTURE_2D_ARRAY, array->second.texture);
            PointInstances(gl, mInstanceBuffer, batch.first);
            gl.glDrawArraysInstanced(GL_TRIANGLES, 0, 6, batch.count);
        } else {
            // Uploads the mesh on its first draw.
            const GpuMesh* mesh = UploadMesh(gl, *mGroup, batch.mesh);
            gl.glBindVertexArray(mMeshVao);
            // The element buffer binding is stored in the mesh vertex array.
            gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh->indices);
            gl.glBindBuffer(GL_ARRAY_BUFFER, mesh->buffer);
            const GLsizei stride = sizeof(MeshVertex);
            gl.glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                                     reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
            gl.glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                                     reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
            gl.glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                                     reinterpret_cast<const void*>(offsetof(MeshVertex, color)));
            gl.glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride,
                                     reinterpret_cast<const void*>(offsetof(MeshVertex, lit)));
            PointInstances(gl, mInstanceBuffer, batch.first);
            gl.glDrawElementsInstanced(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr,
                                       batch.count);
        }
        ++calls;
    }
    // Leaves depth writes on, blending and culling off and nothing bound for whatever draws next.
    gl.glDepthMask(GL_TRUE);
    gl.glDisable(GL_BLEND);
    gl.glDisable(GL_CULL_FACE);
    gl.glBindVertexArray(0);
    gl.glUseProgram(0);
    if (counted)
        gCounters.drawCalls += calls;
    return calls;
}

} // namespace platform

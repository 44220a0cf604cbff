#pragma once

#include "platform/model3dmf/Mesh.h"
#include "platform/scene/Vector3D.h"

#include <algorithm>
#include <array>
#include <memory>

// Small meshes made in code, so scene and renderer tests do not depend on the model reader.
namespace scene_fixtures {

using Color = std::array<float, 4>;

inline void AddQuad(platform::Mesh& mesh, const platform::Vector3D& a, const platform::Vector3D& b,
                    const platform::Vector3D& c, const platform::Vector3D& d, const Color& color,
                    float lit) {
    // a, b, c, d counter-clockwise seen from the front.
    platform::Vector3D n = (b - a).Cross(c - a);
    n.Normalize();
    for (const platform::Vector3D* p : {&a, &b, &c, &a, &c, &d}) {
        platform::MeshVertex v;
        v.position = {float(p->X), float(p->Y), float(p->Z)};
        v.normal = {float(n.X), float(n.Y), float(n.Z)};
        v.color = color;
        v.lit = lit;
        mesh.vertices.push_back(v);
    }
}

inline void SetBox(platform::Mesh& mesh) {
    if (mesh.vertices.empty())
        return;
    auto lo = mesh.vertices[0].position, hi = lo;
    for (const auto& v : mesh.vertices)
        for (int i = 0; i < 3; ++i) {
            lo[i] = std::min(lo[i], v.position[i]);
            hi[i] = std::max(hi[i], v.position[i]);
        }
    mesh.boxMin = {lo[0], lo[1], lo[2]};
    mesh.boxMax = {hi[0], hi[1], hi[2]};
}

// A box from lo to hi with its faces wound outward.
inline std::shared_ptr<const platform::Mesh> BoxMesh(const platform::Vector3D& lo,
                                                     const platform::Vector3D& hi,
                                                     const Color& color = {1, 1, 1, 1},
                                                     float lit = 1) {
    auto mesh = std::make_shared<platform::Mesh>();
    const double x0 = lo.X, y0 = lo.Y, z0 = lo.Z, x1 = hi.X, y1 = hi.Y, z1 = hi.Z;
    using V = platform::Vector3D;
    AddQuad(*mesh, V(x0, y0, z1), V(x1, y0, z1), V(x1, y1, z1), V(x0, y1, z1), color, lit); // +Z
    AddQuad(*mesh, V(x1, y0, z0), V(x0, y0, z0), V(x0, y1, z0), V(x1, y1, z0), color, lit); // -Z
    AddQuad(*mesh, V(x1, y0, z1), V(x1, y0, z0), V(x1, y1, z0), V(x1, y1, z1), color, lit); // +X
    AddQuad(*mesh, V(x0, y0, z0), V(x0, y0, z1), V(x0, y1, z1), V(x0, y1, z0), color, lit); // -X
    AddQuad(*mesh, V(x0, y1, z1), V(x1, y1, z1), V(x1, y1, z0), V(x0, y1, z0), color, lit); // +Y
    AddQuad(*mesh, V(x0, y0, z0), V(x1, y0, z0), V(x1, y0, z1), V(x0, y0, z1), color, lit); // -Y
    SetBox(*mesh);
    return mesh;
}

inline std::shared_ptr<const platform::Mesh>
CubeMesh(double half, const Color& color = {1, 1, 1, 1}, float lit = 1) {
    return BoxMesh({-half, -half, -half}, {half, half, half}, color, lit);
}

// A square of side 2 * half in the XY plane, its front facing +Z.
inline std::shared_ptr<const platform::Mesh> SquareMesh(double half,
                                                        const Color& color = {1, 1, 1, 1}) {
    auto mesh = std::make_shared<platform::Mesh>();
    using V = platform::Vector3D;
    AddQuad(*mesh, V(-half, -half, 0), V(half, -half, 0), V(half, half, 0), V(-half, half, 0),
            color, 1);
    SetBox(*mesh);
    return mesh;
}

} // namespace scene_fixtures

/*
 * Checks a decoded mesh against what the renderer needs and returns the first problem as text:
 * whole triangles, finite positions, finite unit normals, colours and lit flags in range, and a
 * box exactly equal to the vertex bounds, or all zero when there are no vertices.
 */
#pragma once

#include "platform/model3dmf/Mesh.h"

#include <cmath>
#include <string>

namespace korvane_fuzz {

// Empty when a renderer can take the mesh as it is; otherwise what is wrong with it.
inline std::string MeshProblem(const platform::Mesh& mesh) {
    if (mesh.vertices.size() % 3 != 0)
        return "vertex count is not a multiple of three";
    if (mesh.vertices.empty()) {
        for (int a = 0; a < 3; ++a) {
            if (mesh.boxMin[a] != 0 || mesh.boxMax[a] != 0)
                return "empty mesh with a box";
        }
        return {};
    }
    std::array<double, 3> lo{}, hi{};
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
        const platform::MeshVertex& v = mesh.vertices[i];
        double length2 = 0;
        for (int a = 0; a < 3; ++a) {
            if (!std::isfinite(v.position[a]) || !std::isfinite(v.normal[a]))
                return "non-finite position or normal at vertex " + std::to_string(i);
            const double p = v.position[a];
            // The first vertex seeds lo and hi, so no starting value can leak into the bounds.
            lo[a] = i == 0 ? p : std::min(lo[a], p);
            hi[a] = i == 0 ? p : std::max(hi[a], p);
            length2 += double(v.normal[a]) * v.normal[a];
        }
        // The length may be off by 1e-3: a normal of length 1.002 fails, while one of length
        // 1.0005 passes.
        if (std::abs(std::sqrt(length2) - 1) > 1e-3)
            return "normal not of unit length at vertex " + std::to_string(i);
        for (float c : v.color) {
            // Written as a negation so that a NaN colour, which fails both comparisons, is
            // rejected too.
            if (!(c >= 0 && c <= 1))
                return "colour outside 0..1 at vertex " + std::to_string(i);
        }
        if (v.lit != 0 && v.lit != 1)
            return "lit flag neither 0 nor 1 at vertex " + std::to_string(i);
    }
    if (lo != mesh.boxMin || hi != mesh.boxMax)
        return "box is not the bounds of the vertices";
    return {};
}

} // namespace korvane_fuzz

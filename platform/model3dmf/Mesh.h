#pragma once

#include <array>
#include <vector>

namespace platform {

// One vertex of a flattened model, ready for upload: three per triangle, counter-clockwise when
// seen from the front.
struct MeshVertex {
    std::array<float, 3> position{};
    std::array<float, 3> normal{};
    std::array<float, 4> color{1, 1, 1, 1}; // RGBA, alpha from the transparency colour
    float lit = 1;                          // 0 inside groups drawn without lighting
};

// A model text flattened into triangles in model space. Immutable once built; shared by every
// object and view that shows it.
struct Mesh {
    std::vector<MeshVertex> vertices;
    std::array<double, 3> boxMin{};
    std::array<double, 3> boxMax{};

    bool Empty() const { return vertices.size() < 3; }
    int TriangleCount() const { return static_cast<int>(vertices.size() / 3); }
};

} // namespace platform

// Model texts come from the bundle, but a damaged or hand-edited file must never take the game
// down: any input has to give a mesh the renderer can draw.
#include "platform/model3dmf/Reader.h"
#include "tests/fuzz/MeshInvariants.h"

#include <cstdint>
#include <cstdio>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto mesh =
        platform::Read3DMFData(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!mesh)
        __builtin_trap();
    const std::string problem = korvane_fuzz::MeshProblem(*mesh);
    if (!problem.empty()) {
        std::fprintf(stderr, "insane mesh: %s\n", problem.c_str());
        __builtin_trap();
    }
    return 0;
}

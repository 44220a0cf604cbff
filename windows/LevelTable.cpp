/*
 * Looks up level rows and derives the per-cycle values from them: the release interval, the cut
 * scene and the number the label shows. The interval is worked out in 64 bits and clamped back to
 * 32, so large cycle counts saturate instead of wrapping.
 */
#include "windows/LevelTable.h"

#include <algorithm>
#include <limits>

namespace {

int32_t Clamp32(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

} // namespace

const LevelRow* FindLevelRow(int32_t level) {
    for (const LevelRow& row : LevelTable)
        if (row.level == level)
            return &row;
    return nullptr;
}

int32_t ReleaseInterval(const LevelRow& row, int32_t completedCycles) {
    // For example, level 1 after 3 cycles gives 85 - 35 x 3 = -20, which is kept as it is.
    return Clamp32(int64_t{row.intervalBase} - int64_t{row.intervalPerCycle} * completedCycles);
}

int32_t SceneFor(const LevelRow& row, int32_t completedCycles) {
    if (row.sceneInFirstCycle && completedCycles >= 1)
        return 0;
    return row.scene;
}

int64_t ShownLevel(int32_t level, int32_t completedCycles) {
    return int64_t{level} + 16 * int64_t{completedCycles};
}

#pragma once

#include <array>
#include <cstdint>

// What setting up each level of the main game does beyond the release quota and interval.
enum class LevelExtra {
    None,
    StartRocking,     // rockingcount back to 0: the camera rocks on this level
    UndoRocking,      // rolls the camera back by what the rocking gathered
    TiltCamera,       // pitches and pulls the camera back for the overhead level
    ReturnCamera,     // undoes TiltCamera
    HideTopBar,       // the top bar stays hidden until the next cycle
    InvaderFormation, // 32 invaders beside and below the mothership
    StartBob,         // ShakerRotateCount back to 0: the camera bobs on this level
    MiniBosses,       // undoes the bob, places three mini-bosses
    BossSetUp,        // the mothership becomes the boss
    Victory           // undoes and stops the end shake; the cycle is over
};

// One row of the level table. The interval is base - perCycle x completed cycles, kept as
// computed (zero and negative intervals happen in late cycles).
struct LevelRow {
    int32_t level;
    bool keepsRelease; // quota and interval stay those of the level before
    int32_t quota;
    int32_t intervalBase;
    int32_t intervalPerCycle;
    int32_t scene;          // cut scene asked for when the level begins, 0 for none
    bool sceneInFirstCycle; // the scene only while no cycle has been completed
    LevelExtra extra;
};

inline constexpr std::array<LevelRow, 17> LevelTable{{
    {1, false, 20, 85, 35, 0, false, LevelExtra::None},
    {2, false, 25, 125, 35, 0, false, LevelExtra::None},
    {3, false, 18, 105, 35, 1, false, LevelExtra::StartRocking},
    {4, false, 25, 125, 35, 0, false, LevelExtra::UndoRocking},
    {5, false, 25, 125, 35, 0, false, LevelExtra::None},
    {6, false, 70, 40, 15, 2, false, LevelExtra::TiltCamera},
    {7, false, 25, 125, 35, 0, false, LevelExtra::ReturnCamera},
    {8, false, 25, 125, 35, 0, false, LevelExtra::None},
    {9, false, 20, 180, 0, 0, false, LevelExtra::None},
    {10, false, 25, 125, 35, 10, false, LevelExtra::HideTopBar},
    {11, false, 5, 150, 35, 0, false, LevelExtra::InvaderFormation},
    {12, false, 14, 150, 35, 12, true, LevelExtra::None},
    {13, false, 15, 75, 20, 0, false, LevelExtra::None},
    {14, false, 15, 125, 35, 14, false, LevelExtra::StartBob},
    {15, false, 9999, 200, 40, 0, false, LevelExtra::MiniBosses},
    {16, false, 9999, 180, 40, 0, false, LevelExtra::BossSetUp},
    {17, true, 0, 0, 0, 17, false, LevelExtra::Victory},
}};

// The row of a level, or null for the levels past the table (18 and above) and below 1.
const LevelRow* FindLevelRow(int32_t level);

// The release interval of a row after that many completed cycles, clamped to the 32-bit range.
int32_t ReleaseInterval(const LevelRow& row, int32_t completedCycles);

// The cut scene a row asks for after that many completed cycles, 0 for none.
int32_t SceneFor(const LevelRow& row, int32_t completedCycles);

// The number the level label shows: the level counted across cycles, 16 per cycle.
int64_t ShownLevel(int32_t level, int32_t completedCycles);

#pragma once

namespace sim {

// The game's shared state as a quiet game starts it: a fresh random generator, 25 stars, the
// usual light, sound and music off, the explosion pictures and the models loaded, explosions
// made by the effects library. The bundle folder and the random seed are the caller's.
void PrepareQuietGame();

} // namespace sim

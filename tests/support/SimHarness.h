#pragma once

#include "platform/errors/Ref.h"
#include "tests/support/GameSim.h"

#include <cstdint>
#include <vector>

class GameThread;
class Window1;
class fxClass;

namespace sim {

// The real main game window and its game thread, headless (see GameSim): Open, Window, Engine,
// Ship, Mother, RunFrames, RunUntil, RunFor, Now, Place, Score, Renders, scope, harness and keys
// come from there.
class SimGame : public GameSim<Window1, GameThread> {
protected:
    explicit SimGame(std::uint64_t seed = 7);
    ~SimGame() override;

    // Stops the releases, the random asteroid and the bonus cube, so that a test sees only what
    // it places itself.
    void Quiet();
    // The running explosions of a type.
    std::vector<platform::Ref<fxClass>> Explosions(int32_t type) const;
};

} // namespace sim

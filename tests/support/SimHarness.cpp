/*
 * Runs the main game headless for tests. The constructor starts the seeded clock before it
 * prepares the game, and the helpers silence or read the Module1 globals that the game thread
 * shares.
 */
#include "tests/support/SimHarness.h"

#include "core/Module1.h"
#include "effects/fxClass.h"
#include "objects/MotherShipClass.h"
#include "platform/scene/Object3D.h"

#include <limits>

using platform::Ref;

namespace sim {

SimGame::SimGame(std::uint64_t seed) {
    StartClock(seed);
    PrepareGame();
}

SimGame::~SimGame() = default;

void SimGame::Quiet() {
    Mother().mObject3D->Visible(false);
    // The largest int32 tick puts both deadlines out of reach of any test.
    Module1::randomastroidcounter = std::numeric_limits<int32_t>::max();
    Module1::NextBonusTime = std::numeric_limits<int32_t>::max();
}

std::vector<Ref<fxClass>> SimGame::Explosions(int32_t type) const {
    std::vector<Ref<fxClass>> found;
    for (const Ref<fxClass>& fx : Module1::mFXArray) {
        if (fx->myType == type)
            found.push_back(fx);
    }
    return found;
}

} // namespace sim

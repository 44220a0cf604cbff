#pragma once

#include "platform/errors/Ref.h"
#include "tests/support/GameSim.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class App;
class EnemyShipClass;
class InvaderThread;
class TempUserFolders;
class frmInvaders;

namespace sim {

// The real invader game window and its thread, headless (see GameSim), with the application
// object, its preferences file and high scores in a temporary home.
class InvaderSim : public GameSim<frmInvaders, InvaderThread> {
protected:
    explicit InvaderSim(std::uint64_t seed = 11);
    ~InvaderSim() override;

    // No releases and no crossing UFO, so that a test sees only what it places itself.
    void Quiet();
    // Takes every enemy out of the game and the view (the start's grid and rocks included).
    void ClearEnemies();
    // The enemies in play of a type code.
    std::vector<platform::Ref<EnemyShipClass>> EnemiesOfType(int32_t typeCode) const;
    // The preferences file as text (empty when it was never written).
    QString IniText() const;
    // Whether the high-score file has been written.
    bool HighScoreFileWritten() const;

    std::unique_ptr<TempUserFolders> folders;
    std::unique_ptr<App> app;
};

} // namespace sim

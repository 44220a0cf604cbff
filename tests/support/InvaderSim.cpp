/*
 * Builds the invader game fixture in a fixed order: globals reset, temporary user folders, the
 * clock, the application start-up that reads preferences and high scores, then the game
 * preparation. The destructor shuts the game down before dropping the application and the folders.
 * The helpers hide the mothership, clear or filter enemies, and read the files the game writes
 * into the temporary folders.
 */
#include "tests/support/InvaderSim.h"

#include "core/App.h"
#include "core/Module1.h"
#include "game/InvaderThread.h"
#include "objects/EnemyShipClass.h"
#include "objects/MotherShipClass.h"
#include "platform/gl/View.h"
#include "platform/scene/Group3D.h"
#include "tests/support/TempUserFolders.h"
#include "windows/frmInvaders.h"

#include <limits>

using platform::Ref;

namespace sim {

InvaderSim::InvaderSim(std::uint64_t seed) {
    Module1::ResetAll();
    folders = std::make_unique<TempUserFolders>();
    StartClock(seed);
    // The start-up's preferences and high scores, read from the empty temporary home.
    app = std::make_unique<App>();
    app->Main();
    PrepareGame();
}

InvaderSim::~InvaderSim() {
    ShutDown();
    app.reset();
    folders.reset();
}

void InvaderSim::Quiet() {
    Mother().mObject3D->Visible(false);
    // Pushing the counter to the largest int32_t keeps the random asteroid from ever coming due.
    Module1::randomastroidcounter = std::numeric_limits<int32_t>::max();
}

void InvaderSim::ClearEnemies() {
    InvaderThread& engine = *Engine();
    // Meshes leave the view first, while the list still names them.
    for (const Ref<EnemyShipClass>& enemy : engine.mEnemyShips)
        Window()->View.Objects()->Remove(enemy->mObject3D);
    engine.mEnemyShips.Clear();
}

std::vector<Ref<EnemyShipClass>> InvaderSim::EnemiesOfType(int32_t typeCode) const {
    std::vector<Ref<EnemyShipClass>> found;
    for (const Ref<EnemyShipClass>& enemy : Engine()->mEnemyShips) {
        if (enemy->myType == typeCode)
            found.push_back(enemy);
    }
    return found;
}

QString InvaderSim::IniText() const {
    return QString::fromUtf8(folders->ReadData(QStringLiteral("Korvane/Korvane.ini")));
}

bool InvaderSim::HighScoreFileWritten() const {
    return folders->DataExists(QStringLiteral("Korvane/HighScores.xml"));
}

} // namespace sim

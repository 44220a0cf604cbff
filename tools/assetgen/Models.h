#pragma once

#include "tools/assetgen/MeshBuild.h"

#include <string>
#include <vector>

// The game's 48 models, each built in its own units and axes (see the asset guide): centred,
// closed, and lit for the pose in which the game shows it.
namespace assetgen {

struct ModelFile {
    std::string fileName; // byte for byte as the game asks for it
    Model model;
};

// Every model file, in a fixed order.
std::vector<ModelFile> BuildModels();

// The player's craft, its shields, exhaust, shots and the stars.
Model BuildFighter();
Model BuildFighterShield(bool ending);
Model BuildShipEmissions(int look);
Model BuildShipBullet();
Model BuildGreenBullet();
Model BuildYellowBullet();
Model BuildBlueGreenBullet();
Model BuildWhiteStar();

// The enemies.
Model BuildStealthwing(bool otherLights);
Model BuildStarwars();
Model BuildDiver(double bankDegrees);
Model BuildBomber();
Model BuildShaker();
Model BuildRoid();
Model BuildArmouredShip();
Model BuildJunk();
Model BuildSaucer();
Model BuildInvader(int frame);
Model BuildHeatSeeker();
Model BuildBomb();
Model BuildSpikes();

// Bonus cubes (kind 1 to 7), the menu's letters and its high-score cube.
Model BuildBonusCube(int kind);
Model BuildMenuLetter(char letter);
Model BuildHighScoreCube();

// Particle models of the explosions.
Model BuildEscapePod();
Model BuildBentPlate();
Model BuildGirder();
Model BuildArmourPlate();
Model BuildEmber();
Model BuildShard(bool blue);

} // namespace assetgen

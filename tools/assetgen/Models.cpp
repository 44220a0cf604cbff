/*
 * Builds every game model in memory and writes each one as a text file into the resources
 * directory. BuildModels pairs each exact file name with a builder call, in a fixed order.
 * WriteModels takes that whole list, so every model is built before the first file is written.
 * Files are then written one at a time. The first part with a non-positive signed volume, or the
 * first failed write, throws; earlier files stay written and later ones are untouched.
 */
#include "tools/assetgen/Models.h"

#include "tools/assetgen/Generators.h"

#include <QFile>

#include <stdexcept>

namespace assetgen {

std::vector<ModelFile> BuildModels() {
    std::vector<ModelFile> files;
    // The lambda captures the list by reference and moves each model into it, so the list order is
    // the call order.
    auto add = [&](const char* name, Model model) { files.push_back({name, std::move(model)}); };

    add("fighter.3DMF", BuildFighter());
    add("fightersheild.3DMF", BuildFighterShield(false));
    add("fightershieldred.3DMF", BuildFighterShield(true));
    add("ShipEmissions.3DMF", BuildShipEmissions(1));
    add("ShipEmissions2.3DMF", BuildShipEmissions(2));
    add("ShipEmissions3.3DMF", BuildShipEmissions(3));
    add("stealthwing.3DMF", BuildStealthwing(false));
    add("stealthwingb.3DMF", BuildStealthwing(true));
    add("Starwars.3DMF", BuildStarwars());
    // The diver's bank frames are named after their angle: 70 is level.
    add("L2Enemy.3dmf", BuildDiver(0));
    // Each argument is the frame's angle minus the level angle: L2Enemy30 banks by 30 − 70 = −40
    // degrees, L2Enemy110 by +40, and plain L2Enemy passes 0.
    add("L2Enemy30.3dmf", BuildDiver(30 - 70));
    add("L2Enemy50.3dmf", BuildDiver(50 - 70));
    add("L2Enemy90.3dmf", BuildDiver(90 - 70));
    add("L2Enemy110.3dmf", BuildDiver(110 - 70));
    add("L4Enemy4.3DMF", BuildBomber());
    add("L5Enemy.3dmf", BuildShaker());
    add("RoidMesh.3DMF", BuildRoid());
    add("Ship.3DMF", BuildArmouredShip());
    add("FX_debrismetal03.3DMF", BuildJunk());
    add("Cosmos.3DMF", BuildSaucer());
    add("spaceinvade1.3DMF", BuildInvader(1));
    add("spaceinvade2.3DMF", BuildInvader(2));
    add("Enemy12.3dmf", BuildHeatSeeker());
    add("Enemy7.3dmf", BuildBomb());
    add("spikes.3DMF", BuildSpikes());
    add("ShipBullet.3DMF", BuildShipBullet());
    add("GreenBullet.3dmf", BuildGreenBullet());
    add("YellowBullet.3dmf", BuildYellowBullet());
    add("BlueGreenBullet.3dmf", BuildBlueGreenBullet());
    add("WhiteStar.3dmf", BuildWhiteStar());
    add("PurpleBonus.3DMF", BuildBonusCube(1));
    add("Bonuses.3DMF", BuildBonusCube(2));
    add("BlueBonus.3DMF", BuildBonusCube(3));
    add("OrangeBonus.3DMF", BuildBonusCube(4));
    add("GreenBonus.3DMF", BuildBonusCube(5));
    add("BlueGreenBonus.3DMF", BuildBonusCube(6));
    add("YellowBonus.3DMF", BuildBonusCube(7));
    add("f1a.3DMF", BuildMenuLetter('A'));
    add("f1p.3DMF", BuildMenuLetter('P'));
    add("f1q.3DMF", BuildMenuLetter('Q'));
    add("highscorecube.3DMF", BuildHighScoreCube());
    add("Enemy.3dmf", BuildEscapePod());
    add("FX_debrismetal01.3DMF", BuildBentPlate());
    add("FX_debrismetal05.3DMF", BuildGirder());
    add("FX_debrismetal06.3DMF", BuildArmourPlate());
    add("FX_RedBall1.3dmf", BuildEmber());
    add("FX_purple.3DMF", BuildShard(false));
    add("FX_blue.3DMF", BuildShard(true));
    return files;
}

void WriteModels(const QDir& resources) {
    // A zero volume fails the check as well as a negative one, so a flat or empty part also stops
    // the run with a logic_error naming the file and the part.
    for (const ModelFile& file : BuildModels()) {
        // Every part must close outward: a part wound inside out would vanish under culling.
        for (const MeshPart& part : file.model.Parts())
            if (part.SignedVolume() <= 0)
                throw std::logic_error(file.fileName + ": part \"" + part.Name() +
                                       "\" is wound inward");
        const std::string text = file.model.ToText();
        QFile out(resources.filePath(QString::fromStdString(file.fileName)));
        // Truncate drops any longer old content. A write that stores fewer bytes than the text
        // holds counts as a failure, and the file may then be left partly written.
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            out.write(text.data(), static_cast<qint64>(text.size())) !=
                static_cast<qint64>(text.size()))
            throw std::runtime_error("cannot write " + out.fileName().toStdString());
    }
}

} // namespace assetgen

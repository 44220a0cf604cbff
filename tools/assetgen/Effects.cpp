#include "tools/assetgen/Generators.h"

#include <QFile>

#include <charconv>
#include <stdexcept>
#include <string>
#include <vector>

// The explosions' effect descriptions: one particle cloud per line, keys in the order the
// game's writer uses, lines ended by CR LF (the reader ends lines at CR and drops LF).
namespace assetgen {

namespace {

struct Cloud {
    const char* name;
    const char* source; // a sprite sheet or a model, by the name the reader matches
    int quantity;
    double burstRadius;
    double drag;
    double gravity;
    double initialSpeed;
    double scale;
    double lifetime;
};

struct EffectFile {
    const char* fileName;
    std::vector<Cloud> clouds;
};

std::string Number(double v) {
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return std::string(buf, res.ptr);
}

std::string Line(const Cloud& c) {
    return std::string("Name=") + c.name + ",BurstRadius=" + Number(c.burstRadius) +
           ",Drag=" + Number(c.drag) + ",Gravity=" + Number(c.gravity) +
           ",InitialSpeed=" + Number(c.initialSpeed) + ",ModelSrc=" + c.source +
           ",QtyParticles=" + std::to_string(c.quantity) + ",Scale=" + Number(c.scale) +
           ",Lifetime=" + Number(c.lifetime) + ",RandomOrientation=1";
}

// Sizes: a sprite is Scale/100 units wide, a model Scale/10000 of its ~100 units; the play
// field is about 470 units across. Lifetimes stay inside each explosion's budget: the ship's
// before the respawn, the boss's hits short because 125 go off in a fight, the invaders' short
// because they die in crowds.
std::vector<EffectFile> EffectFiles() {
    return {
        {"Explosion1.txt",
         {{"Fireball", "blastBIG.png", 5, 30, 150, 0, 30, 2800, 0.8},
          {"Shards", "FX_debrismetal01.3DMF", 10, 30, 100, 400, 100, 700, 1.2},
          {"Sparks", "Stars.3dmf", 10, 10, 150, 200, 160, 1200, 0.6}}},
        {"Explosion2.txt",
         {{"Flash", "FX_godrays.png", 1, 0, 0, 0, 0, 1800, 0.3},
          {"Sparks", "FX_RedBall1.3dmf", 6, 5, 200, 300, 120, 400, 0.45}}},
        {"Explosion3.txt",
         {{"Blast", "FX_metalblast.png", 4, 20, 150, 0, 25, 2600, 0.7},
          {"Debris", "FX_debrismetal05.3DMF", 8, 20, 100, 500, 110, 600, 1.1}}},
        {"Explosion5.txt",
         {{"Flame", "FX_flamesmoke.png", 6, 30, 120, -300, 30, 3000, 1.4},
          {"Embers", "FX_RedBall1.3dmf", 10, 10, 100, 400, 130, 400, 0.9}}},
        {"Exp_Purple.txt",
         {{"Glow", "FX_godrays.png", 2, 5, 150, 0, 10, 3200, 0.6},
          {"Shards", "FX_purple.3DMF", 12, 20, 100, 300, 120, 600, 1.0}}},
        {"Exp_green.txt",
         {{"Pop", "blastBIG.png", 2, 5, 150, 0, 15, 1800, 0.5},
          {"Bits", "greenball.3dmf", 8, 10, 120, 300, 110, 1500, 0.7}}},
        {"Exp_blue.txt",
         {{"Glow", "FX_godrays.png", 2, 5, 150, 0, 10, 3000, 0.6},
          {"Shards", "FX_blue.3DMF", 12, 20, 100, 300, 120, 600, 1.0}}},
        {"Explosion106.txt",
         {{"Puff", "FX_flamesmoke.png", 3, 10, 150, -200, 20, 1800, 0.8},
          {"Embers", "FX_RedBall1.3dmf", 6, 5, 120, 300, 110, 350, 0.6}}},
        {"MiniBossExplosion.txt",
         {{"Core", "blastBIG.png", 8, 100, 120, 0, 40, 4500, 1.6},
          {"Blast", "FX_metalblast.png", 5, 80, 120, 0, 60, 3500, 1.0},
          {"Plates", "FX_debrismetal06.3DMF", 16, 80, 80, 500, 140, 900, 2.0},
          {"Bombs", "Enemy7.3dmf", 4, 50, 60, 700, 120, 800, 2.0}}},
        {"ShipExplosion.txt",
         {{"Fireball", "blastBIG.png", 8, 30, 120, 0, 40, 3500, 1.5},
          {"Flash", "FX_godrays.png", 2, 0, 0, 0, 0, 5000, 0.5},
          {"Shrapnel", "FX_woodblast.png", 3, 20, 120, 0, 60, 3000, 0.9},
          {"Hull", "FX_debrismetal05.3DMF", 14, 20, 90, 450, 120, 800, 2.0},
          {"Sparks", "Stars.3dmf", 12, 10, 150, 200, 200, 1200, 1.0}}},
        {"Exp_MotherShip.txt",
         {{"Core", "blastBIG.png", 12, 300, 100, 0, 40, 7000, 2.5},
          {"Flash", "FX_godrays.png", 3, 0, 0, 0, 0, 12000, 1.0},
          {"Smoke", "FX_flamesmoke.png", 12, 300, 80, -400, 30, 6000, 3.2},
          {"Shrapnel", "FX_woodblast.png", 6, 200, 100, 0, 80, 5000, 1.5},
          {"Plates", "FX_debrismetal06.3DMF", 24, 300, 80, 500, 150, 1200, 3.0},
          {"Pods", "Enemy.3dmf", 6, 200, 70, 400, 110, 1000, 3.0}}},
    };
}

} // namespace

void WriteEffects(const QDir& resources) {
    for (const EffectFile& file : EffectFiles()) {
        std::string text;
        for (const Cloud& c : file.clouds)
            text += Line(c) + "\r\n";
        QFile out(resources.filePath(QString::fromLatin1(file.fileName)));
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            out.write(text.data(), static_cast<qint64>(text.size())) !=
                static_cast<qint64>(text.size()))
            throw std::runtime_error("cannot write " + out.fileName().toStdString());
    }
}

} // namespace assetgen

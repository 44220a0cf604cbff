#pragma once

#include "assets/Assets.h"
#include "core/Module1.h"
#include "objects/GameInterfaces.h"
#include "objects/MotherShipClass.h"
#include "objects/ShipObject.h"
#include "platform/app/Window.h"
#include "platform/files/FolderItem.h"
#include "platform/gl/View.h"
#include "platform/scene/Bounds3D.h"
#include "platform/testing/RecordingSound.h"
#include "platform/testing/TestApplication.h"
#include "platform/testing/VirtualClock.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace game_stand_ins {

// The running game thread as the objects see it.
struct StandInGameThread : Game::GameThreadFace {};

// The main game window as the objects see it: a score label, counted calls, a game thread.
class StandInMainWindow final : public Game::MainGameWindow {
public:
    QString ScoreText() const override { return score; }
    void ScoreText(const QString& text) override { score = text; }
    void UpdateLives() override { ++livesUpdates; }
    void NextLevel() override { ++levelSteps; }
    Game::GameThreadFace* GameEngine() override { return &engine; }
    void ShowBonusSlot(int32_t index, int32_t kind) override {
        slotsShown.push_back({index, kind});
    }
    bool RespawnStrandedShip() override {
        ++respawnRequests;
        return false;
    }

    QString score = QStringLiteral("0");
    int livesUpdates = 0;
    int levelSteps = 0;
    int respawnRequests = 0;
    std::vector<std::pair<int32_t, int32_t>> slotsShown; // (canvas index, kind) per redraw
    StandInGameThread engine;
};

// The invader game window as the objects see it: counted respawn requests.
class StandInInvaderWindow final : public Game::ShipWindow {
public:
    bool RespawnStrandedShip() override {
        ++respawnRequests;
        return false;
    }

    int respawnRequests = 0;
};

struct Explosion {
    double x;
    double y;
    int32_t type;
};

// Records the explosions asked for while it lives.
class ExplosionRecorder final {
public:
    ExplosionRecorder() {
        Game::SetExplosionMaker([this](double x, double y, int32_t type) {
            made.push_back({x, y, type});
        });
    }
    ~ExplosionRecorder() { Game::SetExplosionMaker({}); }
    ExplosionRecorder(const ExplosionRecorder&) = delete;
    ExplosionRecorder& operator=(const ExplosionRecorder&) = delete;

    std::vector<int32_t> Types() const {
        std::vector<int32_t> types;
        for (const Explosion& e : made)
            types.push_back(e.type);
        return types;
    }

    std::vector<Explosion> made;
};

// A box of the given half sizes around an object's position.
inline platform::Bounds3D Box(double halfX, double halfY, double halfZ) {
    platform::Bounds3D box;
    box.Include({-halfX, -halfY, -halfZ});
    box.Include({halfX, halfY, halfZ});
    return box;
}

// One triangle scaled by `size`, so each model can be told from the others by its bounds.
inline QByteArray Triangle(int size) {
    const QByteArray s = QByteArray::number(size);
    return "3DMetafile ( 1 6 Stream toc> )\n"
           "TriMesh (\n"
           "  1 0 0 0 3 0\n"
           "  0 1 2\n"
           "  0 0 0   " +
           s + " 0 0   0 " + s +
           " 0\n"
           "  0 0 0  1 1 0  False\n"
           ")\n";
}

// The play field of the main game: a bundle with the bullet models and the sounds, a hidden window
// holding the shared view, a virtual clock, the ship at its start attitude and a mothership far
// off.
class GameField : public ::testing::Test {
protected:
    GameField() {
        clock.Install();
        QDir(root.path()).mkpath(QStringLiteral("Resources"));
        const struct {
            const char* file;
            int size;
        } models[] = {{"ShipBullet.3DMF", 1},
                      {"GreenBullet.3dmf", 2},
                      {"BlueGreenBullet.3dmf", 3},
                      {"YellowBullet.3dmf", 4}};
        for (const auto& model : models) {
            QFile file(root.path() + QStringLiteral("/Resources/") + QLatin1String(model.file));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(Triangle(model.size));
        }
        for (const char* sound : {"Shoot1.wav", "shoot8.WAV", "smothershipexplode.wav",
                                  "enemyexplode2.wav", "softexplode.wav"}) {
            EXPECT_TRUE(platform::testing::RecordingSound::WriteWav(
                root.path() + QStringLiteral("/Resources/") + QLatin1String(sound)));
        }
        Assets::ResetCaches();
        Assets::SetExecutableLookup([this] {
            return platform::New<platform::FolderItem>(root.path() +
                                                       QStringLiteral("/bin/korvane"));
        });

        host = platform::New<Host>();
        Module1::GlobalView = platform::New<platform::View>(
            *host, platform::ControlLayout{.width = 200, .height = 200});

        Module1::mShip = platform::New<ShipObject>();
        ship().Constructor();
        for (int i = 0; i < 3; ++i)
            ship().mObject3D->AddShapeFromString(QString::fromLatin1(Triangle(10)));
        PlaceShipAtStart();

        Module1::mMotherShip = platform::New<MotherShipClass>();
        mother().Constructor();
        mother().mObject3D->Position() = {0, 1000, -150};
        mother().mObject3D->Bounds(Box(40, 15, 5));
    }
    ~GameField() override {
        Module1::ResetAll();
        host.Reset();
        Assets::SetExecutableLookup({});
        Assets::ResetCaches();
        clock.Uninstall();
    }

    // The moves of the game window's new-game step.
    void PlaceShipAtStart() {
        platform::Object3D& o = *ship().mObject3D;
        o.Scale(0.04);
        o.Yaw(3.14);
        o.MoveForward(150);
        o.Pitch(-1.57);
        o.MoveForward(-155);
        o.Roll(3.14);
        o.Pitch(1.57);
    }

    ShipObject& ship() { return *Module1::mShip; }
    MotherShipClass& mother() { return *Module1::mMotherShip; }

    struct Host : platform::Window {
        Host() : platform::Window({.width = 200, .height = 200, .visible = false}) {}
    };

    platform::testing::VirtualClock clock{1e6};
    platform::testing::WindowScope scope;
    QTemporaryDir root;
    platform::Ref<Host> host;
};

// The main game field with every enemy model template (a triangle of its own size, so a clone
// shows which template it came from) and the enemies' sounds on disk.
class EnemyField : public GameField {
protected:
    EnemyField() {
        int size = 20;
        for (platform::Ref<platform::Object3D>* model : Templates()) {
            *model = platform::New<platform::Object3D>();
            (*model)->AddShapeFromString(QString::fromLatin1(Triangle(size++)));
        }
        for (const char* sound : {"newenemy.wav", "heat seeker.wav", "sbluebomb.WAV"}) {
            EXPECT_TRUE(platform::testing::RecordingSound::WriteWav(
                root.path() + QStringLiteral("/Resources/") + QLatin1String(sound)));
        }
    }

    static std::vector<platform::Ref<platform::Object3D>*> Templates() {
        return {&Module1::plStarWars, &Module1::pll2Enemy,         &Module1::pll4Enemy,
                &Module1::pll5Enemy,  &Module1::plroidMesh,        &Module1::plShip,
                &Module1::plUFO,      &Module1::plfxdebrismetal03, &Module1::plenemy,
                &Module1::plenemy12,  &Module1::plSpikes,          &Module1::plEnemy7};
    }
};

// Registers a window for its lifetime.
class OpenWindow final {
public:
    explicit OpenWindow(Game::MainGameWindow& window) : mWindow(window) {
        Game::RegisterMainGameWindow(&window);
    }
    ~OpenWindow() { Game::UnregisterMainGameWindow(&mWindow); }
    OpenWindow(const OpenWindow&) = delete;
    OpenWindow& operator=(const OpenWindow&) = delete;

private:
    Game::MainGameWindow& mWindow;
};

} // namespace game_stand_ins

#include "frontend/frmCutScene.h"

#include "assets/Assets.h"
#include "core/Module1.h"
#include "platform/app/Windows.h"
#include "platform/input/Keyboard.h"
#include "windows/Window1.h"
#include "windows/frmInvaders.h"

#include <array>

namespace {

constexpr int kEscapeKey = 53;
constexpr int kReturnKey = 36;
constexpr int kSpaceKey = 49;

const std::array<frmCutScene::Scene, 8> kScenes = {{
    {0, &AttackersArrive, 7000, true},
    {1, &PulseAttack, frmCutScene::kDefaultDisplayMs, false},
    {2, &roids, frmCutScene::kDefaultDisplayMs, false},
    {10, &EnergyShieldAttack, 7000, true},
    {12, &MotherShipCannons, 4500, true},
    {14, &Shaker, 2500, true},
    {frmCutScene::kEndOfCycleScene, &Victory, 7000, true},
    {frmCutScene::kGameOverScene, &GameOver2, 7500, true},
}};

platform::WindowLayout Layout() {
    return {.title = QStringLiteral("Korvane"),
            .frame = platform::Frame::ModalDialog,
            .width = 508,
            .height = 390,
            .closeBox = false,
            .placement = platform::Placement::ParentWindow,
            .backColor = Qt::black};
}

platform::ControlLayout PlayerLayout() {
    return {
        .left = 2, .top = 8, .width = 500, .height = 375, .lockRight = true, .lockBottom = true};
}

} // namespace

const frmCutScene::Scene* frmCutScene::FindScene(int32_t n) {
    for (const Scene& scene : kScenes) {
        if (scene.number == n)
            return &scene;
    }
    return nullptr;
}

frmCutScene::frmCutScene() : Window(Layout()), MoviePlayer1(*this, PlayerLayout()) {
    MoviePlayer1.OnStop = [this] { MoviePlayer1_Stop(); };
    AddTimer(Timer1);
    AddTimer(Timer2);
    Timer1.OnAction = [this] { Timer1_Action(); };
    Timer2.OnAction = [this] { Timer2_Action(); };
    Timer1.SetPeriod(kDefaultDisplayMs);
    Timer1.SetMode(1);
    Timer2.SetPeriod(1);
    Timer2.SetMode(2);
}

void frmCutScene::PlayMovie(int32_t n) {
    myType = n;
    if (const Scene* scene = FindScene(n)) {
        MoviePlayer1.SetMovie(scene->movie());
        // A new period restarts the running one-shot, so the time counts from here.
        if (scene->setsDuration)
            Timer1.SetPeriod(scene->displayMs);
    }
    MoviePlayer1.Play();
}

void frmCutScene::EndScene() {
    MoviePlayer1.Stop();
    Close();
}

void frmCutScene::MoviePlayer1_Stop() {
    if (myType == kGameOverScene)
        doSpace = true;
}

void frmCutScene::Timer1_Action() {
    EndScene();
}

void frmCutScene::Timer2_Action() {
    // Held keys, so that a key already down when the scene opens ends it too.
    if (platform::Keyboard::AsyncKeyDown(kEscapeKey) ||
        platform::Keyboard::AsyncKeyDown(kReturnKey)) {
        EndScene();
        return;
    }
    if (doSpace && platform::Keyboard::AsyncKeyDown(kSpaceKey))
        EndScene();
}

bool frmCutScene::Event_KeyDown(const QString&) {
    return false;
}

bool frmCutScene::Event_MouseDown(int, int) {
    return true; // the release is what ends the game-over scene
}

void frmCutScene::Event_MouseUp(int, int) {
    if (myType == kGameOverScene) {
        Timer1.SetPeriod(1);
        Timer1.SetMode(1);
    }
}

void frmCutScene::Event_Open() {}

void frmCutScene::Event_Close() {
    // Out of sight first: the hand-back may open the name entry, which belongs over the game.
    Hide();
    // The hand-back. Game windows are only reached, never opened: a game window closed meanwhile
    // has nothing left to hand back to.
    if (Module1::isInvaderGame) {
        if (const auto game = platform::Windows::IfOpen<frmInvaders>())
            game->GameOver();
        return;
    }
    if (myType < kGameOverScene) {
        Module1::isPaused = false;
        if (myType == kEndOfCycleScene) {
            if (const auto game = platform::Windows::IfOpen<Window1>())
                game->ResetGame();
        }
        return;
    }
    if (const auto game = platform::Windows::IfOpen<Window1>())
        game->GameOver();
}

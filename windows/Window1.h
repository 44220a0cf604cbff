#pragma once

#include "objects/GameInterfaces.h"
#include "platform/app/Window.h"
#include "platform/controls/Canvas.h"
#include "platform/controls/ControlArray.h"
#include "platform/controls/PagePanel.h"
#include "platform/controls/StaticText.h"
#include "platform/errors/Array.h"
#include "platform/errors/Ref.h"
#include "platform/gl/View.h"
#include "platform/timers/Timer.h"

#include <QString>

#include <cstdint>

class GameThread;
class cShipEmmissions;
enum class LevelExtra;

namespace platform {
class Graphics;
class Object3D;
class Picture;
} // namespace platform

// The window the main game is played in: the heads-up display along the top, the 3D view of the
// play field, and the timers that bring the ship back after a loss and hand over to cut scenes.
// Game code reaches it with Windows::IfOpen<Window1>() (or Game::OpenMainGameWindow()), never
// with Windows::Get, so that nothing on the game thread can open a second window.
class Window1 final : public platform::Window, public Game::MainGameWindow {
public:
    Window1();
    ~Window1() override;

    // --- fields other code reads and writes ---
    platform::Ref<platform::Picture> myLivesPict;
    platform::Ref<GameThread> myGameEngine; // the running game; null before NewGame
    platform::Array<platform::Ref<platform::Object3D>> mStars; // 0 the template, then the clones
    double oldcameraZ = 0.0;
    platform::Array<platform::Ref<cShipEmmissions>> myShipEmmissions;
    int32_t ShowThisCutScene = 0;

    // --- controls, in creation order ---
    platform::PagePanel PagePanel1;
    platform::StaticText StaticText2; // level
    platform::StaticText StaticText4; // score
    platform::Canvas Canvas1;         // spare ships
    platform::StaticText StaticText1;
    platform::StaticText StaticText3;
    platform::StaticText StaticText5;
    platform::StaticText StaticText6;                 // "Score"; control-click: extra lives
    platform::StaticText StaticText7;                 // "Level"; control-click: level picker
    platform::ControlArray<platform::Canvas> Canvas2; // bonus slots 0 to 2
    platform::View View;
    platform::Timer Timer2; // respawn
    platform::Timer Timer1; // cut-scene hand-off

    // --- handlers ---
    void Canvas1_Paint(platform::Graphics& g);
    bool StaticText6_MouseDown(int x, int y);
    bool StaticText7_MouseDown(int x, int y);
    void Canvas2_Paint(int index, platform::Graphics& g);
    void Timer2_Action();
    void Timer1_Action();
    void Event_Close() override;
    bool Event_KeyDown(const QString& key) override;
    void Event_Open() override;
    void Event_Paint(platform::Graphics& g) override;
    bool _mnuPause_Action();
    bool _mnuMainMenu_Action();

    // --- game steps ---
    void UpdateLives() override;
    void NextLevel() override;
    void showcutscene(int32_t n);
    void GameOver();
    void NewGame();
    void ResetGame();
    // The ship's explosion has played out: puts back a ship still parked out of play when lives
    // are left and no respawn is pending (lives added after the respawn timer found none). True
    // when it did.
    bool RespawnStrandedShip() override;

    // --- the face the game objects see ---
    QString ScoreText() const override;
    void ScoreText(const QString& text) override;
    Game::GameThreadFace* GameEngine() override;
    void ShowBonusSlot(int32_t index, int32_t kind) override;

private:
    platform::Window& MakeBonusSlots();
    void ApplyLevelExtra(LevelExtra extra);
};

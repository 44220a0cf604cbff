#pragma once

#include "objects/GameInterfaces.h"
#include "platform/app/Window.h"
#include "platform/controls/Canvas.h"
#include "platform/controls/ControlArray.h"
#include "platform/controls/PagePanel.h"
#include "platform/controls/PopupMenu.h"
#include "platform/controls/StaticText.h"
#include "platform/errors/Array.h"
#include "platform/errors/Ref.h"
#include "platform/gl/View.h"
#include "platform/timers/Timer.h"

#include <QString>

#include <cstdint>

class InvaderThread;

namespace platform {
class Graphics;
class Object3D;
class Picture;
} // namespace platform

// The window the invader game is played in: the main game window's heads-up display and view,
// with a hidden level picker, control-click areas for the shortcuts and the bonus keys taken as
// key events. Game code reaches it with Windows::IfOpen<frmInvaders>(), never by opening it.
class frmInvaders final : public platform::Window, public Game::ShipWindow {
public:
    frmInvaders();
    ~frmInvaders() override;

    platform::Ref<platform::Picture> myLivesPict;
    platform::Ref<InvaderThread> myGameEngine; // the running game; null before NewGame
    platform::Array<platform::Ref<platform::Object3D>> mStars; // 0 the template, then the clones

    // --- controls, in creation order ---
    platform::PagePanel PagePanel1;
    platform::StaticText StaticText2; // level
    platform::StaticText StaticText4; // score
    platform::Canvas Canvas1;         // spare ships
    platform::PopupMenu PopupMenu1;   // level picker, hidden until a control-click shows it
    platform::StaticText StaticText1;
    platform::StaticText StaticText3;
    platform::StaticText StaticText5;
    platform::StaticText StaticText6;                 // "Score"
    platform::StaticText StaticText7;                 // "Level"
    platform::ControlArray<platform::Canvas> Canvas2; // bonus slots 0 to 2
    platform::View View;
    platform::Timer Timer2; // respawn

    // --- handlers ---
    void Canvas1_Paint(platform::Graphics& g);
    void PopupMenu1_Change();
    void Canvas2_Paint(int index, platform::Graphics& g);
    void Timer2_Action();
    void Event_Close() override;
    bool Event_KeyDown(const QString& key) override;
    bool Event_MouseDown(int x, int y) override;
    void Event_Open() override;
    void Event_Paint(platform::Graphics& g) override;
    bool _mnuPause_Action();
    bool _mnuMainMenu_Action();

    // --- game steps ---
    void UpdateLives();
    void NextLevel();
    void showcutscene(int32_t n);
    void GameOver();
    void NewGame();
    // The ship's explosion has played out: puts back a ship still parked out of play when lives
    // are left and no respawn is pending (lives added after the respawn timer found none). True
    // when it did.
    bool RespawnStrandedShip() override;

    // Reads the score label as a number, adds the points and writes the sum back.
    void AddToScore(int32_t points);

private:
    platform::Window& MakeBonusSlots();
    static void PlayScene(int32_t n);
};

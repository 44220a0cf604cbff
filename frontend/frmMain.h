#pragma once

#include "platform/app/Window.h"
#include "platform/controls/CheckBox.h"
#include "platform/controls/StaticText.h"
#include "platform/errors/Array.h"
#include "platform/errors/Ref.h"
#include "platform/gl/View.h"
#include "platform/timers/Timer.h"

#include <QString>

#include <cstdint>

class EnemyShipClass;

namespace platform {
class Object3D;
}

// The main menu: an animated 3D title scene whose objects are picked with the mouse (the fighter
// starts the main game, the letter Q quits), a star field streaming toward the camera, a demo
// enemy, and the "Play Opening Movie" box. A new window, with its intro, is built every time the
// menu is asked for after it closed.
class frmMain final : public platform::Window {
public:
    frmMain();
    ~frmMain() override;

    // --- the scene ---
    int32_t aniPhase = 0; // intro: 0 backdrop grows, 1 fighter rises, 2 cube and invader slide
    platform::Array<platform::Ref<platform::Object3D>> mStars; // 0 the template, then the clones
    platform::Array<int32_t> mstarspeed;                       // per star, units per frame
    platform::Ref<platform::Object3D> o;                       // the star built last
    platform::Ref<platform::Object3D> oBack;                   // the backdrop picture
    platform::Ref<platform::Object3D> oGame;                   // the fighter
    platform::Ref<platform::Object3D> oScore;                  // the high-score cube
    platform::Array<platform::Ref<EnemyShipClass>> demoShips;
    bool oAniDone = false; // the intro is over: picks act from here on
    platform::Ref<platform::Object3D> oInvaders;
    double oCount = 0; // Ticks at the invader's last frame change
    platform::Ref<platform::Object3D> oFlame;
    int32_t oFlameCount = 0;                                     // Ticks at the flame's last change
    platform::Array<platform::Ref<platform::Object3D>> mLetters; // 0 A, 1 P, 2 Q
    int32_t mLetterIndex = 0;                                    // the letter under the pointer

    // --- controls, in creation order ---
    platform::CheckBox CheckBox1; // no caption: StaticText1 is its label
    platform::StaticText StaticText1;
    platform::View view;
    platform::Timer Timer3; // flame flicker
    platform::Timer Timer4; // cube spin
    platform::Timer Timer2; // the frame tick
    platform::Timer Timer5; // invader flap
    platform::Timer Timer6; // letter spin

    // --- handlers ---
    void CheckBox1_Action();
    void StaticText1_MouseUp(int x, int y);
    bool StaticText1_MouseDown(int x, int y);
    bool view_MouseDown(int x, int y);
    void view_MouseMove(int x, int y);
    void Timer3_Action();
    void Timer4_Action();
    void Timer2_Action();
    void Timer5_Action();
    void Timer6_Action();
    bool Event_KeyDown(const QString& key) override;
    void Event_Close() override;
    void Event_Open() override;
    bool _mnuNewGame_Action();
    bool _mnuShowHighs_Action();
    bool _mnuPrefs_Action();
    bool _HelpHowtoPlay_Action();
    bool _mnuAbout_Action();

    // Launches the main game, after the arrival movie when the box is ticked.
    void NewGame();
    // One step of the intro.
    void DoSplashAnim();

    // Stars that fly past this depth are sent back behind the backdrop.
    static constexpr double kStarFarZ = 900;
};

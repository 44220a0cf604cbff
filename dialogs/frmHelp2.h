#pragma once

#include "platform/app/Window.h"
#include "platform/controls/Canvas.h"
#include "platform/controls/ControlArray.h"
#include "platform/controls/PushButton.h"
#include "platform/controls/StaticText.h"
#include "platform/errors/Array.h"
#include "platform/errors/Ref.h"
#include "platform/gl/View.h"
#include "platform/timers/Timer.h"

namespace platform {
class Graphics;
class Object3D;
} // namespace platform

// How to play, on one black page: the keys, the mothership and the player's ship, the ten kinds
// of enemy spinning in small 3D views with their names, and the seven bonus icons with theirs.
class frmHelp2 final : public platform::Window {
public:
    frmHelp2();

    static constexpr int kEnemyViews = 10;
    static constexpr int kBonusRows = 7;
    static constexpr int kBonusCell = 50; // icon size in the strip, pixels
    static constexpr double kSpinStep = 0.1;

    // --- controls, in creation order ---
    platform::View mView; // the mothership
    platform::StaticText StaticText1;
    platform::View sView; // the player's ship
    platform::StaticText StaticText12;
    platform::StaticText StaticText13;
    platform::ControlArray<platform::View> View; // the enemies, 0 to 9
    // The enemies' names, beside View(0) to View(9).
    platform::StaticText StaticText2;
    platform::StaticText StaticText3;
    platform::StaticText StaticText4;
    platform::StaticText StaticText5;
    platform::StaticText StaticText6;
    platform::StaticText StaticText7;
    platform::StaticText StaticText8;
    platform::StaticText StaticText9;
    platform::StaticText StaticText10;
    platform::StaticText StaticText11;
    platform::ControlArray<platform::Canvas> Canvas100;         // bonus icon i
    platform::ControlArray<platform::StaticText> StaticText100; // bonus name i
    platform::PushButton PushButton1;                           // Close
    platform::Timer Timer1;

    // --- handlers ---
    void View_Open(int index);
    void Timer1_Action();
    void mView_Open();
    void sView_MouseUp(int x, int y);
    void PushButton1_Action();
    void Canvas100_Paint(int index, platform::Graphics& g);
    void Event_Open() override;

    // The twelve models: 0 to 9 the enemies of View(0) to View(9), 10 the mothership, 11 the
    // player's ship.
    const platform::Array<platform::Ref<platform::Object3D>>& Models() const { return objs; }

protected:
    platform::Array<platform::Ref<platform::Object3D>> objs;

private:
    // Makes the ten enemy views; returns the window so that it can stand in a member initialiser.
    platform::Window& AddEnemyViews();
    // Appends the model to objs and to the view, and shows it there once.
    void Present(const platform::Ref<platform::Object3D>& model, platform::View& view);
};

#pragma once

#include "platform/app/Window.h"
#include "platform/controls/Canvas.h"
#include "platform/controls/CheckBox.h"
#include "platform/controls/PushButton.h"
#include "platform/controls/Slider.h"
#include "platform/controls/StaticText.h"
#include "platform/controls/TabPanel.h"

// The preferences: sound effects and music, each on or off with a volume, the number of
// background stars and the brightness of the game scene. The controls are loaded from the
// globals when the window opens and reach the globals and the preferences file only through
// Save; Cancel leaves everything as it was.
class frmPrefs final : public platform::Window {
public:
    frmPrefs();

    // --- controls, in creation order ---
    platform::Canvas Canvas1;
    platform::TabPanel TabPanel1; // Audio, Video, Screen (removed at open)
    platform::CheckBox CheckBox1; // sound effects on
    platform::StaticText StaticText2;
    platform::Slider Slider1;     // sound effects volume
    platform::CheckBox CheckBox2; // music on
    platform::StaticText StaticText1;
    platform::Slider Slider2; // music volume
    platform::StaticText StaticText3;
    platform::Slider Slider3; // star count
    platform::StaticText StaticText4;
    platform::Slider Slider4;         // brightness
    platform::CheckBox CheckBox3;     // full screen, never offered
    platform::PushButton PushButton2; // Cancel
    platform::PushButton PushButton1; // Save && Close

    // --- handlers ---
    void CheckBox1_Action();
    void CheckBox2_Action();
    void PushButton1_Action();
    void PushButton2_Action();
    void Event_Open() override;
};

#pragma once

#include "platform/app/Window.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/PushButton.h"
#include "platform/controls/StaticText.h"

#include <cstdint>

namespace platform {
class Graphics;
}

// "History's Heros": the ten high-score entries, best first, the invader game's best score, and
// the command that clears the list back to its defaults.
class frmHighScores final : public platform::Window {
public:
    frmHighScores();

    platform::ListBox ListBox1;
    platform::PushButton PushButton1; // Close
    platform::StaticText StaticText1; // invader score
    platform::PushButton PushButton2; // Clear

    bool ListBox1_CellBackgroundPaint(platform::Graphics& g, int32_t row, int32_t column);
    void ListBox1_Open();
    void PushButton1_Action();
    void PushButton2_Action();
    void Event_Open() override;
    void FillHighList();
};

#pragma once

#include "platform/app/Window.h"
#include "platform/controls/EditField.h"
#include "platform/controls/PushButton.h"
#include "platform/controls/StaticText.h"
#include "platform/timers/Timer.h"

#include <cstdint>

// "New Hero": asks for the name under a main-game score that earned a place in the high-score
// list, enters it there and saves the list. OK with a name that is not blank is the only way out.
class frmNewHigh final : public platform::Window {
public:
    frmNewHigh();

    // The high-score check's way in: opens the window for the place and score and returns once
    // the entry is made. Main thread only (it is modal).
    static void RunNameEntry(int32_t place, int32_t score);

    int32_t newScore = 0;
    int32_t newHighIndex = 0; // 0 best to 9 last

    platform::StaticText StaticText1; // the score
    platform::StaticText StaticText2;
    platform::EditField EditField1;
    platform::PushButton PushButton1; // OK
    platform::StaticText StaticText3;
    platform::Timer Timer1; // selects the name
    platform::Timer Timer2; // makes OK the default button

    void PushButton1_Action();
    void Timer1_Action();
    void Timer2_Action();
    void Event_Open() override;
    void SetScore(int32_t score);
};

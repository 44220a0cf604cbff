#pragma once

#include "platform/app/Window.h"
#include "platform/controls/MoviePlayer.h"
#include "platform/timers/Timer.h"

#include <cstdint>

// The arrival movie before a new main game: shown modally by the main menu, it closes 7000 ms
// after the movie started, or at once while Escape or Return is held.
class frmCutScene2 final : public platform::Window {
public:
    frmCutScene2();

    // Starts the arrival movie and its 7000 ms display time; the number is not used.
    void PlayMovie(int32_t sceneNumber);

    void Event_Open() override;
    void Event_Close() override;
    bool Event_KeyDown(const QString& key) override;
    void Timer1_Action();
    void Timer2_Action();

    platform::MoviePlayer MoviePlayer1;
    platform::Timer Timer1; // display time
    platform::Timer Timer2; // polls Escape and Return

    static constexpr int kDisplayMilliseconds = 7000;
};

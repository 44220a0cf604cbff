#pragma once

#include "platform/app/Window.h"
#include "platform/timers/Timer.h"

// The black full-screen window between the main menu and a game: 10 ms after it opens it shows
// the game window that Module1::Mac3DDebug names and closes, so a window is open at every moment
// of a launch.
class frmMacDebug final : public platform::Window {
public:
    frmMacDebug();

    void Timer1_Action();

    platform::Timer Timer1;
};

#pragma once

#include "platform/app/Window.h"
#include "platform/controls/MoviePlayer.h"
#include "platform/timers/Timer.h"

// The opening splash: plays the splash movie with the fly-by sound, then hands over to the main
// menu after 5.5 s, at once on Space or Escape held, or just after any other key, a click or a
// movie that stopped early.
class frmOpenSplash final : public platform::Window {
public:
    frmOpenSplash();

    void Event_Open() override;
    void Event_Close() override;
    bool Event_KeyDown(const QString& key) override;
    bool Event_MouseDown(int x, int y) override;

    void MoviePlayer1_Open();
    void MoviePlayer1_Stop();
    void Timer1_Action();
    void Timer2_Action();
    void Timer3_Action();

    double d = 0; // Ticks when the movie was started

    platform::MoviePlayer MoviePlayer1;
    platform::Timer Timer1; // time-out
    platform::Timer Timer2; // polls Space and Escape
    platform::Timer Timer3; // the deferred exit

    // A movie stopping sooner than this many ticks after its start ends the splash.
    static constexpr double kEarlyStopTicks = 150;

private:
    // Shows the main menu, then closes: a window stays open throughout. Closing stops every
    // timer, so whichever exit comes first is the only one.
    void HandOver();
    void SetTimer3Going();
};

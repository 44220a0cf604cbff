#pragma once

#include "platform/app/Window.h"
#include "platform/timers/Timer.h"

// The opening splash: shows briefly, or until a key or a click, then hands over to the main menu.
class frmOpenSplash final : public platform::Window {
public:
    frmOpenSplash();

    bool Event_KeyDown(const QString& key) override;
    bool Event_MouseDown(int x, int y) override;

private:
    // Shows the main menu before closing, so that a window stays open; runs once.
    void HandOver();

    platform::Timer Timer1;
    bool mHandedOver = false;
};

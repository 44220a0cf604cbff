/*
 * Centres the window on screen 0. Halving in floating point and then truncating gives any odd
 * spare pixel to the bottom and right.
 */
#include "windows/ScreenPlacement.h"

#include "platform/app/Desktop.h"
#include "platform/app/Window.h"

void CentreOnMainScreen(platform::Window& window) {
    const platform::ScreenInfo screen = platform::Screen(0);
    window.SetTop(static_cast<int>((screen.Height - window.Height()) / 2.0));
    window.SetLeft(static_cast<int>((screen.Width - window.Width()) / 2.0));
}

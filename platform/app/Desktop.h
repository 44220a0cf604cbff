#pragma once

#include <QString>

#include <functional>

namespace platform {

// A screen's geometry in device-independent pixels; Available* leave out panels and docks.
struct ScreenInfo {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    int AvailableLeft = 0;
    int AvailableTop = 0;
    int AvailableWidth = 0;
    int AvailableHeight = 0;
};

// Screen 0 is the main screen; a bad index raises OutOfBoundsException.
ScreenInfo Screen(int index);
int ScreenCount();

// Opens the address in the user's browser.
void ShowURL(const QString& url);
// Today's date in the system's short date format.
QString ShortDateText();

// Tests: receive the addresses instead of the browser; give the date text. Null restores.
void SetShowUrlHook(std::function<void(const QString&)> hook);
void SetShortDateHook(std::function<QString()> hook);

} // namespace platform

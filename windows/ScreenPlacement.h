#pragma once

namespace platform {
class Window;
} // namespace platform

// Puts the window, at its present size, in the middle of the main screen.
void CentreOnMainScreen(platform::Window& window);

#pragma once

#include <cstdint>
#include <functional>

// What the core asks of the windows above it. The core cannot include the front end or the
// dialogs, so main() connects these once, before the event loop starts.
namespace Services {

// Shows the opening splash modally; returns when it has closed, by which time it has shown the
// main menu.
extern std::function<void()> ShowOpeningSplash;

// Runs the name entry for a main-game score that takes place `place` (0 best) in the high-score
// list; returns when the window has closed.
extern std::function<void(int32_t place, int32_t score)> RunNameEntry;

} // namespace Services

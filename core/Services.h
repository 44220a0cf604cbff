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

// The media steps of the start-up. They live in the asset catalogue above the core; each is
// skipped while unset.

// Starts a background music loader for song 1 (the opening theme) or 2 (the game song).
extern std::function<void(int32_t songNum)> RunMusicLoader;
// Builds the bullet-impact template and cuts the explosion frames; yields after every frame.
extern std::function<void()> PreLoadFXPictures;
// Puts the volume preferences on the effect sounds and the loaded music.
extern std::function<void()> SetSoundFXVol;
// Builds the enemy model templates.
extern std::function<void()> PreloadModels;

} // namespace Services

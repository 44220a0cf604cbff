#pragma once

// The run's quit state, shared by the application object, windows, modal loops and the runtime.
namespace platform::session {

// A Runtime is running its loop.
bool Running();
// A quit has been asked for (by Quit, the last close or a fatal failure).
bool QuitRequested();
// The quit is acting or done: modal loops no longer start.
bool Quitting();
// Schedules the quit for the next loop turn; repeated requests do nothing.
void RequestQuit();

} // namespace platform::session

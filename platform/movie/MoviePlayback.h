#pragma once

#include <functional>

namespace platform {

// True when the decoders our movies need (MJPEG and MPEG-4) are present.
bool MoviePlaybackAvailable();
// Tests force the answer; null restores the real check.
void SetMoviePlaybackAvailableHook(std::function<bool()> hook);

} // namespace platform

/*
 * Answers whether movies can play by asking libavcodec for both an MJPEG and an MPEG-4 decoder,
 * unless a hook installed by SetMoviePlaybackAvailableHook supplies the answer.
 */
#include "platform/movie/MoviePlayback.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace platform {
namespace {
std::function<bool()> gHook;
}

bool MoviePlaybackAvailable() {
    // An empty std::function tests false here, so installing a null hook brings back the decoder
    // lookup.
    if (gHook)
        return gHook();
    return avcodec_find_decoder(AV_CODEC_ID_MJPEG) != nullptr &&
           avcodec_find_decoder(AV_CODEC_ID_MPEG4) != nullptr;
}

void SetMoviePlaybackAvailableHook(std::function<bool()> hook) {
    gHook = std::move(hook);
}

} // namespace platform

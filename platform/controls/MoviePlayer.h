#pragma once

#include "platform/app/Control.h"
#include "platform/errors/Ref.h"
#include "platform/movie/Movie.h"

#include <QImage>

#include <cstdint>
#include <functional>
#include <memory>

class QPainter;

namespace platform {

// Shows a movie without controller, border or sound. Frames are decoded on the GUI thread one
// ahead of the one showing and shown when the platform clock reaches their time (frames already
// late are skipped), scaled to the player's width with their ratio kept, top-aligned on black.
// It never starts by itself and plays once.
class MoviePlayer : public Control {
public:
    MoviePlayer(Window& owner, const ControlLayout& layout, Ref<platform::Movie> movie = {});
    ~MoviePlayer() override;

    Ref<platform::Movie> Movie() const { return mMovie; }
    // Shows the movie's first frame, black without one. A playback going on ends without OnStop.
    void SetMovie(Ref<platform::Movie> movie);

    // Starts at the first frame, also while playing. Nothing happens without a movie.
    void Play();
    // While playing: stops on the frame showing and raises OnStop before it returns. Otherwise
    // nothing happens.
    void Stop();
    bool Playing() const { return mPlaying; }

    // The frame showing, unscaled (null when black), and its number from 0 (-1 for none).
    const QImage& CurrentFrame() const { return mFrame; }
    std::int64_t CurrentFrameNumber() const { return mFrameNumber; }

    // Raised once per playback: when its last frame has had its time, or by Stop.
    std::function<void()> OnStop;

private:
    friend class MoviePlayerWidget;

    void Paint(QPainter& painter) const;
    void Show(MovieFrame&& frame);
    void Tick();
    void Schedule(double due);
    void Unschedule();
    void Halt(bool raiseStop);

    Ref<platform::Movie> mMovie;
    std::unique_ptr<MovieDecoder> mDecoder; // of the playback going on
    bool mPlaying = false;
    double mStart = 0;   // platform microseconds of the playback's first frame
    double mEndTime = 0; // movie time at which the frame showing has had its time
    bool mHasNext = false;
    MovieFrame mNext; // decoded, waiting for its time
    QImage mFrame;
    std::int64_t mFrameNumber = -1;
    std::uint64_t mOrder;
    std::uint64_t mToken = 0;
};

} // namespace platform

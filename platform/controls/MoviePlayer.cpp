/*
 * Plays a movie through timers on the TimerQueue. Play makes a decoder, shows the first frame,
 * decodes the next one and schedules Tick for its due time. Each Tick shows the waiting frame, or
 * a later one already due, decodes one ahead and schedules again. Once no frame is left, the tick
 * at mEndTime halts the playback and raises OnStop. mStart ties movie times to platform
 * microseconds, and mToken holds the single pending timer, which Schedule replaces.
 */
#include "platform/controls/MoviePlayer.h"

#include "platform/input/Clock.h"
#include "platform/timers/TimerQueue.h"

#include <QPainter>
#include <QWidget>

#include <cmath>

namespace platform {

class MoviePlayerWidget final : public QWidget {
public:
    explicit MoviePlayerWidget(QWidget* parent) : QWidget(parent) {
        // Paint fills the whole widget black first, so Qt need not clear it before each paint.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    MoviePlayer* mPlayer = nullptr;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        if (mPlayer)
            mPlayer->Paint(painter);
        else
            painter.fillRect(rect(), Qt::black);
    }
};

MoviePlayer::MoviePlayer(Window& owner, const ControlLayout& layout, Ref<platform::Movie> movie)
    : Control(owner, new MoviePlayerWidget(owner.Content()), layout),
      mOrder(TimerQueue::Instance().NextOrder()) {
    if (auto* widget = static_cast<MoviePlayerWidget*>(Widget()))
        widget->mPlayer = this;
    SetMovie(std::move(movie));
}

MoviePlayer::~MoviePlayer() {
    // The queued Tick holds this, so it is cancelled before the player goes away. Clearing the
    // widget's pointer makes any later paint plain black.
    Unschedule();
    if (auto* widget = static_cast<MoviePlayerWidget*>(Widget()))
        widget->mPlayer = nullptr;
}

void MoviePlayer::SetMovie(Ref<platform::Movie> movie) {
    Halt(false);
    mMovie = std::move(movie);
    mFrame = QImage();
    mFrameNumber = -1;
    if (mMovie) {
        // A throwaway decoder reads only the first frame to show; it starts no playback.
        MovieDecoder decoder(*mMovie);
        MovieFrame first;
        if (decoder.Next(first))
            Show(std::move(first));
    }
    Refresh();
}

void MoviePlayer::Play() {
    if (!mMovie || Owner().Closed())
        return;
    Unschedule();
    mDecoder = std::make_unique<MovieDecoder>(*mMovie);
    mPlaying = true;
    mHasNext = false;
    mStart = Microseconds();
    mEndTime = 0;
    MovieFrame first;
    if (!mDecoder->Next(first)) {
        // Nothing to show: the playback ends at the next turn of the queue.
        Schedule(mStart);
        return;
    }
    Show(std::move(first));
    mHasNext = mDecoder->Next(mNext);
    // With a single frame, the only timer is at its end time, and that Tick then stops the
    // playback.
    Schedule(mStart + (mHasNext ? mNext.time : mEndTime));
}

void MoviePlayer::Stop() {
    if (mPlaying)
        Halt(true);
}

void MoviePlayer::Show(MovieFrame&& frame) {
    const double rate = mMovie ? mMovie->FrameRate() : 0;
    // The frame is due to end one frame period after its time. At 25 frames per second a frame at
    // 0 ends at 40000; with no rate it ends at its own time.
    mEndTime = frame.time + (rate > 0 ? std::round(1e6 / rate) : 0);
    mFrame = std::move(frame.image);
    mFrameNumber = frame.number;
    Refresh();
}

void MoviePlayer::Tick() {
    // This timer has fired, so clearing the token keeps a later Unschedule from cancelling a spent
    // one.
    mToken = 0;
    if (!mPlaying)
        return;
    // A closed window ends the playback without OnStop.
    if (Owner().Closed()) {
        Halt(false);
        return;
    }
    if (!mHasNext) {
        Halt(true);
        return;
    }
    const double now = Microseconds();
    MovieFrame showing = std::move(mNext);
    mHasNext = false;
    MovieFrame following;
    // Due frames are skipped until one lies in the future. For example, at now 130000 with frames
    // at 80000, 120000 and 160000, the frame at 120000 is shown and the one at 160000 waits.
    while (mDecoder->Next(following)) {
        if (mStart + following.time > now) {
            mNext = std::move(following);
            mHasNext = true;
            break;
        }
        showing = std::move(following); // late: the one before it is never shown
    }
    Show(std::move(showing));
    Schedule(mStart + (mHasNext ? mNext.time : mEndTime));
}

void MoviePlayer::Schedule(double due) {
    Unschedule();
    mToken = TimerQueue::Instance().Schedule(due, mOrder, [this] { Tick(); });
}

void MoviePlayer::Unschedule() {
    if (mToken != 0)
        TimerQueue::Instance().Cancel(mToken);
    mToken = 0;
}

void MoviePlayer::Halt(bool raiseStop) {
    Unschedule();
    const bool wasPlaying = mPlaying;
    mPlaying = false;
    mHasNext = false;
    mNext = MovieFrame();
    mDecoder.reset();
    // OnStop goes through Raise, and only when a playback was really ended by Stop or by the last
    // frame's time.
    if (raiseStop && wasPlaying)
        Raise([this] {
            if (OnStop)
                OnStop();
        });
}

void MoviePlayer::Paint(QPainter& painter) const {
    const QWidget* widget = Widget();
    if (!widget)
        return;
    const QRect area = widget->rect();
    painter.fillRect(area, Qt::black);
    if (mFrame.isNull() || mFrame.width() <= 0)
        return;
    const int width = area.width();
    // The height follows the width with the ratio kept; a 640×360 frame in a 320-wide player is
    // drawn 180 high from the top, and the rest stays black.
    const int height = static_cast<int>(
        std::lround(static_cast<double>(width) * mFrame.height() / mFrame.width()));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(0, 0, width, height), mFrame);
}

} // namespace platform

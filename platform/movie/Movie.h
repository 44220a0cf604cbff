#pragma once

#include "platform/errors/Ref.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>

namespace platform {

// A movie file whose video stream libavcodec can decode. The object holds what was learnt when
// it was opened; every playback reads the file again through its own MovieDecoder.
class Movie final {
    struct Key {
        explicit Key() = default;
    };

public:
    // Null when the file is missing, has no video stream, or no decoder for it.
    static Ref<Movie> Open(const QString& path);
    // True when the decoders our movies need (MJPEG and MPEG-4) are present.
    static bool PlaybackAvailable();

    Movie(Key, QString path, int stream, int width, int height, double duration, double rate,
          std::int64_t frames);
    Movie(const Movie&) = delete;
    Movie& operator=(const Movie&) = delete;

    QString Path() const { return mPath; }
    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    // Each 0 when the file does not say.
    double DurationMicroseconds() const { return mDuration; }
    double FrameRate() const { return mFrameRate; }
    std::int64_t FrameCount() const { return mFrameCount; }

    int StreamIndex() const { return mStream; }

private:
    QString mPath;
    int mStream;
    int mWidth;
    int mHeight;
    double mDuration;
    double mFrameRate;
    std::int64_t mFrameCount;
};

// One decoded frame: the picture as QImage::Format_RGB32 and when it shows, in microseconds from
// the start of the movie.
struct MovieFrame {
    QImage image;
    double time = 0;
    std::int64_t number = 0; // from 0, in the order shown
};

// Reads one movie's frames in order. Everything happens on the calling thread.
class MovieDecoder final {
public:
    explicit MovieDecoder(const Movie& movie);
    ~MovieDecoder();
    MovieDecoder(const MovieDecoder&) = delete;
    MovieDecoder& operator=(const MovieDecoder&) = delete;

    // False when the file could not be opened again.
    bool IsOpen() const;
    // The next frame; false at the end or when the stream breaks off.
    bool Next(MovieFrame& frame);

private:
    struct State;
    std::unique_ptr<State> mState;
};

} // namespace platform

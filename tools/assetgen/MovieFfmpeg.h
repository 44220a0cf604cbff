#pragma once

#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// The ffmpeg command line, run without a shell: frames and raw audio go through the scratch
// folder and come out as the game's movies and songs.
namespace assetgen {

// Runs every job on its own thread and waits for all of them; then rethrows the first failure.
void RunInParallel(const std::vector<std::function<void()>>& jobs);

// Runs ffmpeg with `args` (after its quiet, bit-exact defaults); raises std::runtime_error naming
// `what` and quoting ffmpeg's complaint when it cannot start, crashes or exits non-zero.
void RunFfmpeg(const QStringList& args, const QString& what);

// Collects the frames of one movie as raw RGB in the scratch folder, then encodes them.
class MovieWriter {
public:
    static constexpr int kWidth = 500;
    static constexpr int kHeight = 375;
    static constexpr int kFramesPerSecond = 25;

    MovieWriter(const QDir& scratch, const QString& name);
    ~MovieWriter();
    MovieWriter(const MovieWriter&) = delete;
    MovieWriter& operator=(const MovieWriter&) = delete;

    void Add(const QImage& frame);
    int FrameCount() const { return mFrames; }
    // MPEG-4 video in a .mov, no audio, no metadata; removes the raw frames.
    void Encode(const QString& moviePath);

private:
    QString mRawPath;
    std::unique_ptr<QFile> mRaw;
    int mFrames = 0;
};

} // namespace assetgen

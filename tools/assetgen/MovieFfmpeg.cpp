/*
 * Runs a batch of jobs on separate threads, drives the ffmpeg command-line tool through QProcess,
 * and implements MovieWriter. MovieWriter spools frames as raw RGB24 into a scratch file and later
 * passes that file to ffmpeg to encode. All frames must be added before Encode, which flushes and
 * closes the file and then deletes it whether or not ffmpeg succeeds. The destructor also removes
 * the file.
 */
#include "tools/assetgen/MovieFfmpeg.h"

#include <QFileInfo>
#include <QProcess>

#include <exception>
#include <future>
#include <stdexcept>

namespace assetgen {

void RunInParallel(const std::vector<std::function<void()>>& jobs) {
    std::vector<std::future<void>> running;
    running.reserve(jobs.size());
    for (const auto& job : jobs)
        running.push_back(std::async(std::launch::async, job));
    std::exception_ptr failure;
    // Every future is waited on before anything is rethrown. When several jobs fail, the one
    // earliest in the list wins.
    for (auto& r : running) {
        try {
            r.get();
        } catch (const std::exception&) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}

void RunFfmpeg(const QStringList& args, const QString& what) {
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::SeparateChannels);
    // Keeping stderr separate lets the error text be quoted later. A null stdin, together with
    // -nostdin, stops ffmpeg from ever waiting for input.
    ffmpeg.setStandardInputFile(QProcess::nullDevice());
    // -loglevel error leaves only real errors on stderr, and -y overwrites an existing output
    // file.
    const QStringList all =
        QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"),
                    QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y")} +
        args;
    ffmpeg.start(QStringLiteral("ffmpeg"), all);
    if (!ffmpeg.waitForStarted(30000))
        throw std::runtime_error("cannot run ffmpeg for " + what.toStdString() + ": " +
                                 ffmpeg.errorString().toStdString());
    // Encodes take seconds; a stuck one should not hold the build for ever.
    if (!ffmpeg.waitForFinished(300000)) {
        ffmpeg.kill();
        // After the kill, a short wait lets the process be reaped before the error is thrown.
        ffmpeg.waitForFinished(5000);
        throw std::runtime_error("ffmpeg timed out on " + what.toStdString());
    }
    if (ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0) {
        // Only the last 600 characters of ffmpeg's complaint go into the exception message.
        const QString complaint = QString::fromLocal8Bit(ffmpeg.readAllStandardError()).trimmed();
        throw std::runtime_error("ffmpeg failed on " + what.toStdString() + " (exit " +
                                 std::to_string(ffmpeg.exitCode()) +
                                 "): " + complaint.right(600).toStdString());
    }
}

MovieWriter::MovieWriter(const QDir& scratch, const QString& name)
    : mRawPath(scratch.filePath(name + QStringLiteral(".rgb"))),
      mRaw(std::make_unique<QFile>(mRawPath)) {
    // Truncate empties a leftover raw file of the same name, so no earlier frames get encoded.
    if (!mRaw->open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write " + mRawPath.toStdString());
}

MovieWriter::~MovieWriter() {
    mRaw->close();
    QFile::remove(mRawPath);
}

void MovieWriter::Add(const QImage& frame) {
    // Rows are written one at a time with exactly width × 3 bytes, so no scanline padding reaches
    // the raw file. Each frame is 500 × 375 × 3 = 562,500 bytes.
    const QImage rgb = frame.convertToFormat(QImage::Format_RGB888);
    if (rgb.width() != kWidth || rgb.height() != kHeight)
        throw std::logic_error("movie frames are 500 x 375");
    for (int y = 0; y < kHeight; ++y) {
        const auto* line = reinterpret_cast<const char*>(rgb.constScanLine(y));
        if (mRaw->write(line, kWidth * 3) != kWidth * 3)
            throw std::runtime_error("cannot write " + mRawPath.toStdString());
    }
    ++mFrames;
}

void MovieWriter::Encode(const QString& moviePath) {
    // The data must be flushed and the file closed before ffmpeg reads it, or the last frames
    // could be missing.
    if (!mRaw->flush())
        throw std::runtime_error("cannot write " + mRawPath.toStdString());
    mRaw->close();
    const QString size = QStringLiteral("%1x%2").arg(kWidth).arg(kHeight);
    // The raw frames are large: they go whether the encode works or not.
    struct RemoveRaw {
        const QString& path;
        ~RemoveRaw() { QFile::remove(path); }
    } removeRaw{mRawPath};
    // The input is described as headerless rgb24 at 500x375 and 25 fps. The output is MPEG-4 at
    // quality 3 with a keyframe every 25 frames, no B-frames and yuv420p. One thread, no metadata
    // and the bitexact flags leave out what could differ between runs on the same frames.
    RunFfmpeg({QStringLiteral("-f"),          QStringLiteral("rawvideo"),
               QStringLiteral("-pix_fmt"),    QStringLiteral("rgb24"),
               QStringLiteral("-video_size"), size,
               QStringLiteral("-framerate"),  QString::number(kFramesPerSecond),
               QStringLiteral("-i"),          mRawPath,
               QStringLiteral("-an"),         QStringLiteral("-c:v"),
               QStringLiteral("mpeg4"),       QStringLiteral("-q:v"),
               QStringLiteral("3"),           QStringLiteral("-g"),
               QStringLiteral("25"),          QStringLiteral("-bf"),
               QStringLiteral("0"),           QStringLiteral("-pix_fmt"),
               QStringLiteral("yuv420p"),     QStringLiteral("-threads"),
               QStringLiteral("1"),           QStringLiteral("-map_metadata"),
               QStringLiteral("-1"),          QStringLiteral("-fflags"),
               QStringLiteral("+bitexact"),   QStringLiteral("-flags:v"),
               QStringLiteral("+bitexact"),   QStringLiteral("-f"),
               QStringLiteral("mov"),         moviePath},
              QFileInfo(moviePath).fileName());
}

} // namespace assetgen

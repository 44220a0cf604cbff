/*
 * Tests that encode a ten-frame pattern movie with ffmpeg in two codecs and check how movies open
 * and decode, and how a movie player on a window shows frames over time. Fixtures builds the movie
 * files once, on first use, and records any failure. Each parameterised suite checks that failure
 * in SetUp before it opens a file. The player tests drive a simulated clock through Harness, and
 * TimerQueue fires the player's frame timers. Frames are checked by sampling one grey pixel, whose
 * shade gives the frame number, and one red band pixel, whose colour gives the channel order.
 */
#include "platform/movie/Movie.h"
#include "platform/app/Window.h"
#include "platform/app/Windows.h"
#include "platform/controls/MoviePlayer.h"
#include "platform/files/FolderItem.h"
#include "platform/movie/MoviePlayback.h"
#include "platform/testing/Harness.h"
#include "platform/testing/RecordingSound.h"
#include "platform/testing/TestApplication.h"
#include "platform/timers/TimerQueue.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace platform;
using platform::testing::Harness;
using platform::testing::WindowScope;

namespace {

constexpr int kFrames = 10;
// Frame k starts at k * 100000 µs, so frame 9 shows from 900 ms and the movie ends at 1000 ms.
constexpr double kFrameUs = 100000; // 10 fps
constexpr int kWidth = 64;
constexpr int kHeight = 48;
// With a height of 48, rows 32 to 47 are red and rows 0 to 31 are grey.
constexpr int kBandTop = 32; // rows from here down are the red band
const QColor kBand(220, 30, 30);

// Frame k is grey 20 + 20k above a red band: the grey tells the frame, the band the channel
// order.
int GreyOf(int frame) {
    // Frame 0 is 20 and frame 9 is 200. The step of 20 is wider than either codec's tolerance (3
    // or 6), so showing a neighbouring frame fails the grey check.
    return 20 + 20 * frame;
}

// Fills the whole image with grey first, then paints the band over the lower rows.
QImage PatternFrame(int k) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(QColor(GreyOf(k), GreyOf(k), GreyOf(k)));
    for (int y = kBandTop; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x)
            image.setPixelColor(x, y, kBand);
    }
    return image;
}

struct Codec {
    const char* name;
    QStringList arguments; // ffmpeg encoder settings
    // Band samples are checked at twice this value.
    int tolerance;         // per channel, on flat areas
};

// Lets gtest print a Codec parameter by its name in failure output.
void PrintTo(const Codec& codec, std::ostream* out) {
    *out << codec.name;
}

const Codec kMjpeg{"mjpeg", {"-c:v", "mjpeg", "-pix_fmt", "yuvj420p", "-q:v", "2"}, 3};
const Codec kMpeg4{"mpeg4", {"-c:v", "mpeg4", "-pix_fmt", "yuv420p", "-q:v", "2"}, 6};

// Fixtures made once for the program: 10 frames at 10 fps as .mov, one file per codec.
class Fixtures {
public:
    // The function-local static is built on the first call only, so ffmpeg runs at most once per
    // test program. The temporary directory lives until the program exits.
    static Fixtures& Get() {
        static Fixtures fixtures;
        return fixtures;
    }

    QString Path(const Codec& codec) const {
        return mDir.filePath(codec.name + QStringLiteral(".mov"));
    }
    QString Dir() const { return mDir.path(); }
    const QString& Error() const { return mError; }

private:
    // Any failure sets mError and returns at once, so later codecs are not tried.
    Fixtures() {
        const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
        if (ffmpeg.isEmpty()) {
            mError = QStringLiteral("the ffmpeg command is not installed");
            return;
        }
        // Names the files f00 to f09 by zero-padding k to two digits, which matches the %02d input
        // pattern given to ffmpeg.
        for (int k = 0; k < kFrames; ++k)
            PatternFrame(k).save(
                mDir.filePath(QStringLiteral("f%1.png").arg(k, 2, 10, QChar('0'))));
        for (const Codec* codec : {&kMjpeg, &kMpeg4}) {
            QStringList args{"-v",
                             "error",
                             "-y",
                             "-framerate",
                             "10",
                             "-i",
                             mDir.filePath(QStringLiteral("f%02d.png"))};
            // The codec settings come after the input and before the output path, so ffmpeg
            // applies them to the output file.
            args << codec->arguments << Path(*codec);
            QProcess process;
            process.start(ffmpeg, args);
            // A timeout after 60 s and a nonzero exit code both count as failure. Because "-v
            // error" was passed, stderr holds only the error text.
            if (!process.waitForFinished(60000) || process.exitCode() != 0) {
                mError =
                    QStringLiteral("ffmpeg failed for %1: %2")
                        .arg(codec->name, QString::fromLocal8Bit(process.readAllStandardError()));
                return;
            }
        }
    }

    // QTemporaryDir deletes the frames and movies when the singleton is destroyed.
    QTemporaryDir mDir;
    QString mError;
};

void ExpectColour(const QImage& image, QPoint at, const QColor& want, int tolerance,
                  const char* what) {
    const QColor got = image.pixelColor(at);
    EXPECT_NEAR(got.red(), want.red(), tolerance) << what;
    EXPECT_NEAR(got.green(), want.green(), tolerance) << what;
    EXPECT_NEAR(got.blue(), want.blue(), tolerance) << what;
}

// For a 64x48 frame, the grey sample is at (32, 8) and the band sample at (32, 40), each well
// inside its area.
void ExpectFrame(const QImage& image, int k, int tolerance) {
    ASSERT_EQ(image.size(), QSize(kWidth, kHeight));
    const QColor grey(GreyOf(k), GreyOf(k), GreyOf(k));
    ExpectColour(image, {kWidth / 2, 8}, grey, tolerance, "grey part");
    ExpectColour(image, {kWidth / 2, (kBandTop + kHeight) / 2}, kBand, tolerance * 2, "red band");
}

class MovieFiles : public ::testing::TestWithParam<Codec> {
protected:
    void SetUp() override {
        // An ASSERT in SetUp ends the test before the body runs, so a missing ffmpeg is reported
        // with its message.
        ASSERT_TRUE(Fixtures::Get().Error().isEmpty()) << Fixtures::Get().Error().toStdString();
    }
    Ref<Movie> Open() const { return Movie::Open(Fixtures::Get().Path(GetParam())); }
};

// Names each instance after its codec, for example ".../mjpeg".
std::string CodecName(const ::testing::TestParamInfo<Codec>& info) {
    return info.param.name;
}

} // namespace

TEST_P(MovieFiles, OpenReadsTheVideoStream) {
    const Ref<Movie> movie = New<FolderItem>(Fixtures::Get().Path(GetParam()))->OpenAsMovie();
    ASSERT_TRUE(movie);
    EXPECT_EQ(movie->Width(), kWidth);
    EXPECT_EQ(movie->Height(), kHeight);
    EXPECT_DOUBLE_EQ(movie->FrameRate(), 10);
    EXPECT_EQ(movie->FrameCount(), kFrames);
    // 10 frames × 100000 µs = 1000000 µs, allowed to differ by 1 ms.
    EXPECT_NEAR(movie->DurationMicroseconds(), kFrames * kFrameUs, 1000);
}

TEST_P(MovieFiles, FramesDecodeInOrderWithTheirTimesAndColours) {
    const Ref<Movie> movie = Open();
    ASSERT_TRUE(movie);
    MovieDecoder decoder(*movie);
    ASSERT_TRUE(decoder.IsOpen());
    MovieFrame frame;
    for (int k = 0; k < kFrames; ++k) {
        SCOPED_TRACE(k);
        ASSERT_TRUE(decoder.Next(frame));
        EXPECT_EQ(frame.number, k);
        // Times are in microseconds, so frame 3 is expected at 300000.
        EXPECT_NEAR(frame.time, k * kFrameUs, 1);
        EXPECT_EQ(frame.image.format(), QImage::Format_RGB32);
        // Checks that the decoded RGB32 pixels are fully opaque.
        EXPECT_EQ(qAlpha(frame.image.pixel(0, 0)), 255);
        ExpectFrame(frame.image, k, GetParam().tolerance);
    }
    // Called twice to check that the end of the stream stays ended.
    EXPECT_FALSE(decoder.Next(frame));
    EXPECT_FALSE(decoder.Next(frame));
}

// The first decoder reads frames 0 to 5. A second decoder must still start at frame 0, and the
// first must then go on at 6, so decoders keep separate positions.
TEST_P(MovieFiles, EveryDecoderReadsTheMovieFromItsOwnStart) {
    const Ref<Movie> movie = Open();
    ASSERT_TRUE(movie);
    MovieDecoder first(*movie);
    MovieFrame frame;
    for (int k = 0; k < 6; ++k)
        ASSERT_TRUE(first.Next(frame));
    MovieDecoder second(*movie);
    ASSERT_TRUE(second.Next(frame));
    EXPECT_EQ(frame.number, 0);
    ExpectFrame(frame.image, 0, GetParam().tolerance);
    ASSERT_TRUE(first.Next(frame));
    EXPECT_EQ(frame.number, 6);
    ExpectFrame(frame.image, 6, GetParam().tolerance);
}

INSTANTIATE_TEST_SUITE_P(Codecs, MovieFiles, ::testing::Values(kMjpeg, kMpeg4), CodecName);

TEST(MovieOpenTest, FilesWithoutADecodableVideoStreamGiveNull) {
    QTemporaryDir dir;
    auto write = [&dir](const QString& name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return dir.filePath(name);
    };
    // A sound file has audio but no video stream.
    const QString soundOnly = dir.filePath(QStringLiteral("sound.wav"));
    ASSERT_TRUE(platform::testing::RecordingSound::WriteWav(soundOnly, 100));
    QByteArray garbage;
    // Fills 4096 deterministic bytes from a modular formula, so runs are repeatable.
    for (int i = 0; i < 4096; ++i)
        garbage.append(static_cast<char>((i * 7919) % 251));
    // The cases are a missing file, a directory, an empty file, garbage bytes, a 12-byte header
    // with nothing after it, and audio with no video.
    const QString cases[] = {
        dir.filePath(QStringLiteral("missing.mov")),
        dir.path(),
        write(QStringLiteral("empty.mov"), QByteArray()),
        write(QStringLiteral("garbage.mov"), garbage),
        write(QStringLiteral("truncated.mov"), QByteArray("\0\0\0\x14"
                                                          "ftypqt  ",
                                                          12)),
        soundOnly,
    };
    // Both the static Movie::Open and the FolderItem route must reject each case.
    for (const QString& path : cases) {
        EXPECT_FALSE(Movie::Open(path)) << path.toStdString();
        EXPECT_FALSE(New<FolderItem>(path)->OpenAsMovie()) << path.toStdString();
    }
}

TEST(MovieOpenTest, PlaybackIsAvailableWithBothDecodersUnlessTheHookSaysNo) {
    EXPECT_TRUE(MoviePlaybackAvailable());
    EXPECT_TRUE(Movie::PlaybackAvailable());
    // The hook overrides both availability checks. Passing an empty function restores the default,
    // which later tests need because the hook is global.
    SetMoviePlaybackAvailableHook([] { return false; });
    EXPECT_FALSE(MoviePlaybackAvailable());
    EXPECT_FALSE(Movie::PlaybackAvailable());
    SetMoviePlaybackAvailableHook({});
    EXPECT_TRUE(Movie::PlaybackAvailable());
}

namespace {

// A cut-scene window as the game lays it out: a movie player that records its events.
class Theatre : public Window {
public:
    // A hidden 128x128 window, so the tests never show anything on screen.
    Theatre() : Window({.width = 128, .height = 128, .visible = false}) {
        Player.OnOpen = [this] { log.push_back(QStringLiteral("player open")); };
        Player.OnStop = [this] {
            ++stops;
            // Records which frame was showing when the stop was raised.
            stopFrames.push_back(Player.CurrentFrameNumber());
            if (onStop)
                onStop();
        };
    }

    // The player covers the whole window.
    MoviePlayer Player{*this, {.left = 0, .top = 0, .width = 128, .height = 128}};
    std::vector<QString> log;
    std::vector<std::int64_t> stopFrames;
    int stops = 0;
    std::function<void()> onStop;

    void Event_Open() override { log.push_back(QStringLiteral("window open")); }
};

class MoviePlayerTest : public ::testing::TestWithParam<Codec> {
protected:
    void SetUp() override {
        ASSERT_TRUE(Fixtures::Get().Error().isEmpty()) << Fixtures::Get().Error().toStdString();
        movie = Movie::Open(Fixtures::Get().Path(GetParam()));
        ASSERT_TRUE(movie);
        theatre = Windows::Get<Theatre>();
    }

    MoviePlayer& Player() { return theatre->Player; }
    // Runs the clock to ms after the start of the test.
    void RunTo(double ms) { harness.RunFor(ms * 1000 - harness.Now()); }
    void ExpectShowing(int k) {
        EXPECT_EQ(Player().CurrentFrameNumber(), k);
        // Checks pixels only when the number matches, so a wrong frame gives one failure, not
        // three. A value of -1 means no movie is set.
        if (k >= 0 && Player().CurrentFrameNumber() == k)
            ExpectFrame(Player().CurrentFrame(), k, GetParam().tolerance);
    }

    WindowScope scope;
    Harness harness;
    Ref<Movie> movie;
    Ref<Theatre> theatre;
};

} // namespace

TEST_P(MoviePlayerTest, EachFrameShowsAtItsTimeAndTheEndStopsOnceOnTheLastFrame) {
    Player().SetMovie(movie);
    Player().Play();
    ExpectShowing(0);
    for (int k = 1; k < kFrames; ++k) {
        SCOPED_TRACE(k);
        // 0.001 ms is 1 µs before frame k is due, so frame k-1 must still show.
        RunTo(k * 100 - 0.001);
        ExpectShowing(k - 1);
        RunTo(k * 100);
        ExpectShowing(k);
    }
    // The last frame stays until 1000 ms, the full duration, when the single stop is raised.
    RunTo(999.999);
    EXPECT_TRUE(Player().Playing());
    EXPECT_EQ(theatre->stops, 0);
    RunTo(1000);
    EXPECT_FALSE(Player().Playing());
    EXPECT_EQ(theatre->stops, 1);
    RunTo(5000);
    EXPECT_EQ(theatre->stops, 1);
    ExpectShowing(kFrames - 1);
    EXPECT_EQ(theatre->stopFrames, std::vector<std::int64_t>{kFrames - 1});
}

TEST_P(MoviePlayerTest, StopWhilePlayingRaisesOnceAtOnceAndKeepsTheFrame) {
    Player().SetMovie(movie);
    Player().Play();
    RunTo(350);
    ExpectShowing(3);
    Player().Stop();
    // Stop raises OnStop synchronously inside the call, not from the timer queue. Repeated Stop
    // calls raise nothing more.
    EXPECT_EQ(theatre->stops, 1); // before any event ran
    EXPECT_FALSE(Player().Playing());
    Player().Stop();
    RunTo(3000);
    Player().Stop();
    EXPECT_EQ(theatre->stops, 1);
    ExpectShowing(3);
}

TEST_P(MoviePlayerTest, PlayStartsAgainFromTheFirstFrameEvenWhilePlaying) {
    Player().SetMovie(movie);
    Player().Play();
    RunTo(450);
    ExpectShowing(4);
    // Play restarts timing from 450 ms, so frame 1 is due at 550 ms and the end at 1450 ms, with
    // no stop raised for the cut-off playback.
    Player().Play();
    ExpectShowing(0);
    EXPECT_EQ(theatre->stops, 0);
    RunTo(450 + 99.999);
    ExpectShowing(0);
    RunTo(550);
    ExpectShowing(1);
    RunTo(1449.999);
    EXPECT_EQ(theatre->stops, 0);
    RunTo(1450);
    EXPECT_EQ(theatre->stops, 1);

    // After the end, Play plays it all again, and stops once more.
    Player().Play();
    ExpectShowing(0);
    RunTo(2450);
    EXPECT_EQ(theatre->stops, 2);
}

TEST_P(MoviePlayerTest, LateFramesAreSkipped) {
    Player().SetMovie(movie);
    Player().Play();
    // The program was busy for 350 ms: one turn of the queue shows frame 3, not frame 1.
    harness.Clock().Set(350000);
    TimerQueue::Instance().FireDue(harness.Now());
    ExpectShowing(3);
    RunTo(399.999);
    ExpectShowing(3);
    RunTo(400);
    ExpectShowing(4);
    // Late past the end: the last frame shows and the playback ends within the same turn.
    harness.Clock().Set(2000000);
    TimerQueue::Instance().FireDue(harness.Now());
    ExpectShowing(kFrames - 1);
    RunTo(2000);
    EXPECT_EQ(theatre->stops, 1);
}

TEST_P(MoviePlayerTest, GivingAMovieShowsItsFirstFrameAndNoMovieShowsBlack) {
    ExpectShowing(-1);
    EXPECT_TRUE(Player().CurrentFrame().isNull());
    Player().SetMovie(movie);
    ExpectShowing(0);
    RunTo(2000);
    ExpectShowing(0); // not playing by itself
    EXPECT_EQ(theatre->stops, 0);

    // A new movie mid-playback ends it quietly.
    Player().Play();
    RunTo(2250);
    // Clearing the movie ends playback without raising OnStop, since stops stays 0.
    Player().SetMovie(nullptr);
    EXPECT_FALSE(Player().Playing());
    EXPECT_TRUE(Player().CurrentFrame().isNull());
    // grab() renders the widget itself, so the centre pixel of the 128x128 player must be black.
    const QImage shown = Player().Widget()->grab().toImage();
    EXPECT_EQ(shown.pixelColor(64, 64), QColor(Qt::black));
    RunTo(5000);
    EXPECT_EQ(theatre->stops, 0);
}

TEST_P(MoviePlayerTest, WithoutAMovieNothingIsRaised) {
    Player().Play();
    EXPECT_FALSE(Player().Playing());
    RunTo(3000);
    Player().Stop();
    EXPECT_EQ(theatre->stops, 0);
}

TEST_P(MoviePlayerTest, FramesAreScaledToTheWidthAndTopAligned) {
    Player().SetMovie(movie);
    const int tolerance = GetParam().tolerance * 2;
    struct Case {
        int width, height;
    };
    for (const Case c : {Case{128, 128}, Case{32, 60}}) {
        SCOPED_TRACE(c.width);
        Player().SetWidth(c.width);
        Player().SetHeight(c.height);
        const QImage shown =
            Player().Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown.size(), QSize(c.width, c.height));
        // For width 32: scaledHeight = 32*48/64 = 24 and bandTop = 16, so samples fall at y = 8
        // (grey), 20 (band), 26 and 59 (black). For width 128: 96 and 64, so y = 32, 80, 98 and
        // 127.
        const int scaledHeight = c.width * kHeight / kWidth;
        const int bandTop = c.width * kBandTop / kWidth;
        ExpectColour(shown, {c.width / 2, bandTop / 2}, QColor(GreyOf(0), GreyOf(0), GreyOf(0)),
                     tolerance, "grey part");
        ExpectColour(shown, {c.width / 2, (bandTop + scaledHeight) / 2}, kBand, tolerance,
                     "red band");
        ExpectColour(shown, {c.width / 2, scaledHeight + 2}, Qt::black, 0, "below the frame");
        ExpectColour(shown, {c.width / 2, c.height - 1}, Qt::black, 0, "bottom edge");
    }
}

TEST_P(MoviePlayerTest, AClosedWindowHearsNoMoreOfItsPlayer) {
    Player().SetMovie(movie);
    Player().Play();
    RunTo(250);
    // After Close, no stop is raised, playback is off, and frame 2 (shown since 200 ms) stays
    // current.
    theatre->Close();
    RunTo(3000);
    EXPECT_EQ(theatre->stops, 0);
    EXPECT_FALSE(Player().Playing());
    ExpectShowing(2);
}

TEST_P(MoviePlayerTest, AGameThreadCanStartTheMovie) {
    Player().SetMovie(movie);
    // Play is called from another thread. RunTo(1) lets the main-thread queue apply it, after
    // which frame 0 shows and the movie ends at 1001 ms.
    const auto thread = platform::testing::StartThread([this] { Player().Play(); });
    RunTo(1);
    ExpectShowing(0);
    EXPECT_TRUE(Player().Playing());
    RunTo(1001);
    EXPECT_EQ(theatre->stops, 1);
}

TEST_P(MoviePlayerTest, StopFromTheStopHandlerOrPlayAgainIsSafe) {
    Player().SetMovie(movie);
    int replays = 0;
    // The first stop replays the movie and the second does not. The inner Stop runs after playback
    // has ended, so it raises nothing.
    theatre->onStop = [&] {
        Player().Stop(); // no longer playing: nothing
        if (replays++ == 0)
            Player().Play();
    };
    Player().Play();
    RunTo(1000);
    EXPECT_EQ(theatre->stops, 1);
    // The replay started inside the handler at 1000 ms, so frame 0 shows and the second stop comes
    // at 2000 ms.
    EXPECT_TRUE(Player().Playing());
    ExpectShowing(0);
    RunTo(2000);
    EXPECT_EQ(theatre->stops, 2);
    EXPECT_FALSE(Player().Playing());
}

INSTANTIATE_TEST_SUITE_P(Codecs, MoviePlayerTest, ::testing::Values(kMjpeg, kMpeg4), CodecName);

TEST(MoviePlayerOpenTest, OnOpenFiresOnceWhenTheWindowIsMadeBeforeEventOpen) {
    WindowScope scope;
    const Ref<Theatre> theatre = Windows::Get<Theatre>();
    // Getting the window a second time must add no entries. The log expects the player's open
    // before the window's, once each.
    Windows::Get<Theatre>();
    EXPECT_EQ(theatre->log, (std::vector<QString>{"player open", "window open"}));
    theatre->Close();
}

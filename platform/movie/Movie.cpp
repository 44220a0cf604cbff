/*
 * Reads movie files through FFmpeg's libavformat, libavcodec and libswscale. Movie::Open probes a
 * file once, keeping the best video stream's index, size, duration, frame rate and frame count. A
 * MovieDecoder later reopens the same path and keeps its own demuxer, decoder and scaler in State.
 * Next alternates between pulling decoded frames and feeding packets through Feed, and Convert
 * turns each frame into an RGB32 QImage with a time in microseconds. Each library object is held
 * in a unique_ptr whose deleter calls the matching free function.
 */
#include "platform/movie/Movie.h"

#include "platform/movie/MoviePlayback.h"

#include <QFile>
#include <QFileInfo>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

// The free functions take the address of the pointer, so each deleter passes the address of its
// own copy.
struct FormatCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecFreer {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFreer {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFreer {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct ScalerFreer {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};
using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecFreer>;
using FramePtr = std::unique_ptr<AVFrame, FrameFreer>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFreer>;
using ScalerPtr = std::unique_ptr<SwsContext, ScalerFreer>;

// A file that does not open shows as a null movie; FFmpeg's own complaints would only repeat it.
void QuietLibraryLog() {
    // A function-local static is initialized once per process, so the log level is set on the
    // first open only.
    static const bool quiet = [] {
        av_log_set_level(AV_LOG_FATAL);
        return true;
    }();
    (void)quiet;
}

FormatPtr OpenFormat(const QString& path) {
    QuietLibraryLog();
    // encodeName gives the path in the file system's 8-bit encoding, as the C API expects.
    const QByteArray name = QFile::encodeName(path);
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, name.constData(), nullptr, nullptr) < 0)
        return nullptr; // freed by the failed call
    FormatPtr format(raw);
    // Returning here lets format close the input that was opened.
    if (avformat_find_stream_info(raw, nullptr) < 0)
        return nullptr;
    return format;
}

CodecPtr OpenCodec(const AVStream& stream) {
    const AVCodec* codec = avcodec_find_decoder(stream.codecpar->codec_id);
    if (!codec)
        return nullptr;
    CodecPtr context(avcodec_alloc_context3(codec));
    if (!context || avcodec_parameters_to_context(context.get(), stream.codecpar) < 0)
        return nullptr;
    // Decoding stays on the calling (GUI) thread.
    context->thread_count = 1;
    // Tells the decoder the time base of the packet timestamps it is given.
    context->pkt_timebase = stream.time_base;
    if (avcodec_open2(context.get(), codec, nullptr) < 0)
        return nullptr;
    return context;
}

// The deprecated full-range formats MJPEG decodes to, as their plain twins; the range is set on
// the scaler instead.
AVPixelFormat PlainFormat(AVPixelFormat format, bool& fullRange) {
    // fullRange is only ever set here, never cleared, so a range the caller already found is kept
    // for all other formats.
    switch (format) {
    case AV_PIX_FMT_YUVJ420P:
        fullRange = true;
        return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P:
        fullRange = true;
        return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P:
        fullRange = true;
        return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P:
        fullRange = true;
        return AV_PIX_FMT_YUV440P;
    case AV_PIX_FMT_YUVJ411P:
        fullRange = true;
        return AV_PIX_FMT_YUV411P;
    default:
        return format;
    }
}

// Picks the swscale coefficient table for the frame's colour space; anything not listed,
// unspecified included, uses SWS_CS_DEFAULT.
int ScalerColorspace(AVColorSpace space) {
    switch (space) {
    case AVCOL_SPC_BT709:
        return SWS_CS_ITU709;
    case AVCOL_SPC_FCC:
        return SWS_CS_FCC;
    case AVCOL_SPC_SMPTE240M:
        return SWS_CS_SMPTE240M;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL:
        return SWS_CS_BT2020;
    default:
        return SWS_CS_DEFAULT;
    }
}

double Seconds(AVRational q) {
    // A rational as a double, or 0 when either part is not positive, as in the 0/1
    // av_guess_frame_rate gives for an unknown rate; 30000/1001 gives about 29.97.
    return q.num > 0 && q.den > 0 ? av_q2d(q) : 0.0;
}

} // namespace

Ref<Movie> Movie::Open(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile())
        return nullptr;
    const FormatPtr format = OpenFormat(info.absoluteFilePath());
    if (!format)
        return nullptr;
    const AVCodec* decoder = nullptr;
    const int index = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (index < 0 || !decoder)
        return nullptr;
    const AVStream& stream = *format->streams[index];
    // The codec is opened only as a check and freed at once; each MovieDecoder opens its own.
    if (!OpenCodec(stream))
        return nullptr;
    const int width = stream.codecpar->width;
    const int height = stream.codecpar->height;
    if (width <= 0 || height <= 0)
        return nullptr;

    double duration = 0;
    // The stream's own duration is preferred, rescaled from its time base: 9000 at 1/600 gives
    // 15000000 microseconds. The container duration is in AV_TIME_BASE units, already
    // microseconds, so its rescale leaves the value as it is.
    if (stream.duration != AV_NOPTS_VALUE && stream.duration > 0)
        duration =
            static_cast<double>(av_rescale_q(stream.duration, stream.time_base, {1, 1000000}));
    else if (format->duration != AV_NOPTS_VALUE && format->duration > 0)
        duration = static_cast<double>(
            av_rescale_q(format->duration, AVRational{1, AV_TIME_BASE}, {1, 1000000}));
    const double rate =
        Seconds(av_guess_frame_rate(format.get(), const_cast<AVStream*>(&stream), nullptr));
    // nb_frames is 0 or negative when the container does not record it; both become 0.
    const std::int64_t frames = stream.nb_frames > 0 ? stream.nb_frames : 0;
    return New<Movie>(Key(), info.absoluteFilePath(), index, width, height, duration, rate, frames);
}

bool Movie::PlaybackAvailable() {
    return MoviePlaybackAvailable();
}

// Key is a private type, so only Movie's own code can name it and outside code has to go through
// Open.
Movie::Movie(Key, QString path, int stream, int width, int height, double duration, double rate,
             std::int64_t frames)
    : mPath(std::move(path)), mStream(stream), mWidth(width), mHeight(height), mDuration(duration),
      mFrameRate(rate), mFrameCount(frames) {}

// Decoder state; it is stored in mState only when the constructor gets through every check.
struct MovieDecoder::State {
    FormatPtr format;
    CodecPtr codec;
    const AVStream* stream = nullptr;
    int index = -1;
    PacketPtr packet{av_packet_alloc()};
    FramePtr frame{av_frame_alloc()};
    // draining means the null end-of-stream packet has been sent; ended means no more frames will
    // come.
    bool draining = false;
    bool ended = false;
    // Subtracted from every timestamp so the first frame shows near 0: the stream's start time, or
    // else the first timestamp seen.
    std::int64_t origin = AV_NOPTS_VALUE;
    // Microseconds between frames, used for frames without a timestamp; 0 when the rate is
    // unknown.
    double frameInterval = 0;
    // Time of the last frame returned; negative until the first one.
    double lastTime = -1;
    std::int64_t number = 0;

    ScalerPtr scaler;
    // The settings the current scaler was built for, so a new one is made only when a frame
    // differs.
    int scalerWidth = 0, scalerHeight = 0, scalerFormat = -1, scalerSpace = -1;
    bool scalerFull = false;

    bool Feed();
    bool Convert(MovieFrame& out);
};

MovieDecoder::MovieDecoder(const Movie& movie) {
    auto state = std::make_unique<State>();
    state->format = OpenFormat(movie.Path());
    const int index = movie.StreamIndex();
    // Any failure returns with mState empty, so IsOpen is false and Next returns false. The index
    // is checked again because it came from an earlier open of the file.
    if (!state->format || !state->packet || !state->frame || index < 0 ||
        index >= static_cast<int>(state->format->nb_streams))
        return;
    state->stream = state->format->streams[index];
    if (state->stream->codecpar->codec_type != AVMEDIA_TYPE_VIDEO)
        return;
    state->codec = OpenCodec(*state->stream);
    if (!state->codec)
        return;
    state->index = index;
    // Only this stream is read; audio packets are not even demuxed into memory.
    for (unsigned i = 0; i < state->format->nb_streams; ++i)
        state->format->streams[i]->discard =
            static_cast<int>(i) == index ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    if (state->stream->start_time != AV_NOPTS_VALUE)
        state->origin = state->stream->start_time;
    const double rate = movie.FrameRate();
    // Rounded to whole microseconds like the timestamps: 25 frames per second gives 40000, 29.97
    // gives 33367.
    state->frameInterval = rate > 0 ? std::round(1e6 / rate) : 0;
    mState = std::move(state);
}

MovieDecoder::~MovieDecoder() = default;

bool MovieDecoder::IsOpen() const {
    return mState != nullptr;
}

// Hands the decoder its next packet of our stream, or the end of the stream. False when there is
// nothing more to give.
bool MovieDecoder::State::Feed() {
    if (draining)
        return false;
    for (;;) {
        // A read failure, end of file included, sends the null packet that puts the decoder into
        // draining, and returns true so Next can collect the frames still buffered; the next Feed
        // then returns false.
        if (av_read_frame(format.get(), packet.get()) < 0) {
            avcodec_send_packet(codec.get(), nullptr);
            draining = true;
            return true;
        }
        // Packets of other streams are released and the loop reads on.
        const bool ours = packet->stream_index == index;
        // A damaged packet is dropped; the decoder picks up again at the next one.
        const bool taken = ours && avcodec_send_packet(codec.get(), packet.get()) >= 0;
        av_packet_unref(packet.get());
        if (taken)
            return true;
    }
}

bool MovieDecoder::Next(MovieFrame& out) {
    if (!mState)
        return false;
    State& s = *mState;
    while (!s.ended) {
        // Frames buffered in the decoder are taken before any new packet is read.
        const int received = avcodec_receive_frame(s.codec.get(), s.frame.get());
        if (received == 0) {
            const bool converted = s.Convert(out);
            // The frame is released whether or not it converted; a frame that fails to convert is
            // skipped.
            av_frame_unref(s.frame.get());
            if (converted)
                return true;
            continue;
        }
        // EAGAIN means the decoder needs input; end of stream, any other error, or nothing left to
        // feed ends the movie, and later calls return false at once.
        if (received != AVERROR(EAGAIN) || !s.Feed())
            s.ended = true;
    }
    return false;
}

bool MovieDecoder::State::Convert(MovieFrame& out) {
    const int width = frame->width;
    const int height = frame->height;
    if (width <= 0 || height <= 0 || frame->format < 0)
        return false;
    // The range starts from the frame's tag and is forced to full by the deprecated J formats.
    bool fullRange = frame->color_range == AVCOL_RANGE_JPEG;
    const AVPixelFormat source = PlainFormat(static_cast<AVPixelFormat>(frame->format), fullRange);
    const int space = ScalerColorspace(frame->colorspace);
    // A new scaler is built whenever size, format, colour space or range differ from the last
    // frame's; output keeps the input size.
    if (!scaler || width != scalerWidth || height != scalerHeight || source != scalerFormat ||
        space != scalerSpace || fullRange != scalerFull) {
        scaler.reset(sws_getContext(width, height, source, width, height, AV_PIX_FMT_RGB32,
                                    SWS_BILINEAR | SWS_ACCURATE_RND, nullptr, nullptr, nullptr));
        if (!scaler)
            return false;
        // Source coefficients and range from the frame, destination full-range RGB; brightness 0,
        // and contrast and saturation 1 << 16, which is 1.0 in the library's 16.16 fixed point.
        sws_setColorspaceDetails(scaler.get(), sws_getCoefficients(space), fullRange ? 1 : 0,
                                 sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
        scalerWidth = width;
        scalerHeight = height;
        scalerFormat = source;
        scalerSpace = space;
        scalerFull = fullRange;
    }
    QImage image(width, height, QImage::Format_RGB32);
    // A null image means the allocation failed.
    if (image.isNull())
        return false;
    // RGB32 is one packed plane, so only the first plane and stride are used.
    uint8_t* const planes[4] = {image.bits(), nullptr, nullptr, nullptr};
    const int strides[4] = {static_cast<int>(image.bytesPerLine()), 0, 0, 0};
    // sws_scale returns the number of rows written; anything short of the full height counts as
    // failure.
    if (sws_scale(scaler.get(), frame->data, frame->linesize, 0, height, planes, strides) != height)
        return false;

    double time;
    const std::int64_t pts = frame->best_effort_timestamp;
    // Example: time base 1/90000 and pts - origin = 3003 gives 33367 microseconds, rounded to
    // nearest.
    if (pts != AV_NOPTS_VALUE) {
        if (origin == AV_NOPTS_VALUE)
            origin = pts;
        // Whole microseconds, as the platform clock counts: no rounding error can put a frame
        // after the tick meant for it.
        time = static_cast<double>(av_rescale_q(pts - origin, stream->time_base, {1, 1000000}));
    } else {
        // Without a timestamp the first frame gets 0 and later ones the last time plus one frame
        // interval.
        time = lastTime < 0 ? 0 : lastTime + frameInterval;
    }
    // Frames come in display order; a stray timestamp must not send the clock backwards.
    time = std::max({time, lastTime, 0.0});
    lastTime = time;

    out.image = std::move(image);
    out.time = time;
    // number counts only frames returned, so skipped frames leave no gaps.
    out.number = number++;
    return true;
}

} // namespace platform

/*
 * Recognises WAV and MP3 files from their headers and plays each through up to MaxVoices voices,
 * each backed by a Qt Multimedia output unless the sound is silent. Open settles the kind, the WAV
 * length and silence once. Start then reuses, makes or steals a voice. Sounding judges from the
 * platform clock whether a one-shot still plays. Two module-level globals are shared by every
 * sound: the device hook, consulted when a sound is opened, and the observer, which receives an
 * event from each Play, PlayLooping, Stop and SetVolume.
 */
#include "platform/sound/Sound.h"

#include "platform/input/Clock.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QPointer>
#include <QSoundEffect>
#include <QUrl>
#include <QtMultimedia/qaudio.h>

#include <algorithm>
#include <cstring>
#include <optional>

namespace platform {
namespace {

// When set, this answers SoundDeviceAvailable in place of the Qt probe.
std::function<bool()> gDeviceHook;
SoundObserver gObserver;

std::uint32_t Le32(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    // The top byte is widened first, so bit 31 is not shifted inside a signed int.
    return u[0] | (u[1] << 8) | (u[2] << 16) | (static_cast<std::uint32_t>(u[3]) << 24);
}

std::uint16_t Le16(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return static_cast<std::uint16_t>(u[0] | (u[1] << 8));
}

// The length of a RIFF WAVE file that QSoundEffect can play (integer or float PCM, mono or
// stereo), or nothing. Chunks are walked by their headers, so a large data chunk is not read.
std::optional<double> WavDuration(QFile& file) {
    // A WAVE file begins with "RIFF", a 4-byte size and "WAVE".
    char riff[12];
    if (file.read(riff, 12) != 12 || std::memcmp(riff, "RIFF", 4) != 0 ||
        std::memcmp(riff + 8, "WAVE", 4) != 0)
        return std::nullopt;
    const qint64 size = file.size();
    std::uint32_t byteRate = 0;
    bool haveFormat = false;
    qint64 pos = 12;
    // Each chunk is an 8-byte header (id, then little-endian size) followed by its body.
    while (pos + 8 <= size) {
        char header[8];
        if (!file.seek(pos) || file.read(header, 8) != 8)
            return std::nullopt;
        const std::uint32_t chunkSize = Le32(header + 4);
        const qint64 body = pos + 8;
        if (std::memcmp(header, "fmt ", 4) == 0) {
            char fmt[16];
            // Only the first 16 bytes of fmt are read: format tag, channels, sample rate, byte
            // rate, block align and bits. Any extension is skipped by the chunk size.
            if (chunkSize < 16 || file.read(fmt, 16) != 16)
                return std::nullopt;
            const std::uint16_t format = Le16(fmt);
            const std::uint16_t channels = Le16(fmt + 2);
            const std::uint32_t sampleRate = Le32(fmt + 4);
            byteRate = Le32(fmt + 8);
            const std::uint16_t bits = Le16(fmt + 14);
            // The accepted tags are 1 (integer PCM), 3 (IEEE float) and 0xFFFE (extensible).
            const bool pcm = format == 1 || format == 3 || format == 0xFFFE;
            const bool width = bits == 8 || bits == 16 || bits == 24 || bits == 32;
            if (!pcm || !width || channels < 1 || channels > 2 || sampleRate == 0 || byteRate == 0)
                return std::nullopt;
            haveFormat = true;
        } else if (std::memcmp(header, "data", 4) == 0) {
            // A data chunk met before fmt has no byte rate to time it.
            if (!haveFormat)
                return std::nullopt;
            // A truncated file plays what is there.
            const qint64 bytes = std::min<qint64>(chunkSize, size - body);
            // The result is in microseconds; 88200 bytes at a byte rate of 176400 gives 500000.
            return bytes * 1e6 / byteRate;
        }
        // Chunk bodies are padded to even length, so a 7-byte chunk is followed by the next one 8
        // bytes after its body.
        pos = body + chunkSize + (chunkSize & 1);
    }
    return std::nullopt;
}

// An MPEG audio layer III stream, after an optional ID3v2 tag.
bool IsMp3(QFile& file) {
    if (!file.seek(0))
        return false;
    char head[10];
    if (file.read(head, 10) != 10)
        return false;
    qint64 frameAt = 0;
    if (std::memcmp(head, "ID3", 3) == 0) {
        const auto* u = reinterpret_cast<const unsigned char*>(head);
        // The ID3v2 size is stored as four 7-bit groups, so any set top bit makes the tag invalid.
        if ((u[6] | u[7] | u[8] | u[9]) & 0x80)
            return false;
        frameAt =
            10 + ((u[6] << 21) | (u[7] << 14) | (u[8] << 7) | u[9]) + ((u[5] & 0x10) ? 10 : 0);
    }
    unsigned char frame[4];
    if (!file.seek(frameAt) || file.read(reinterpret_cast<char*>(frame), 4) != 4)
        return false;
    const bool sync = frame[0] == 0xFF && (frame[1] & 0xE0) == 0xE0;
    const int version = (frame[1] >> 3) & 3;
    const int layer = (frame[1] >> 1) & 3;
    const int bitrate = frame[2] >> 4;
    const int rate = (frame[2] >> 2) & 3;
    // The frame needs an 11-bit sync, a version that is not the reserved value 1, layer bits 01
    // (layer III), and neither the invalid bitrate index 15 nor the reserved rate index 3.
    return sync && version != 1 && layer == 1 && bitrate != 15 && rate != 3;
}

// What a voice plays through when there is a device. The Qt objects are children of the
// application object, so that a sound released after Qt has gone does not touch them.
class Output {
public:
    virtual ~Output() = default;
    virtual void Start(bool looping) = 0;
    virtual void Stop() = 0;
    virtual void SetGain(double gain) = 0;
};

class EffectOutput final : public Output {
public:
    EffectOutput(const QString& path, double gain) {
        mEffect = new QSoundEffect(QMediaDevices::defaultAudioOutput(), qApp);
        mEffect->setSource(QUrl::fromLocalFile(path));
        mEffect->setVolume(static_cast<float>(gain));
    }
    // QPointer reads null once the application has deleted the effect, and deleting null does
    // nothing.
    ~EffectOutput() override { delete mEffect.data(); }

    void Start(bool looping) override {
        if (!mEffect)
            return;
        // Stopping first makes a restart begin from the start.
        mEffect->stop();
        mEffect->setLoopCount(looping ? QSoundEffect::Infinite : 1);
        mEffect->play(); // plays once loaded when it is not yet
    }
    void Stop() override {
        if (mEffect)
            mEffect->stop();
    }
    void SetGain(double gain) override {
        if (mEffect)
            mEffect->setVolume(static_cast<float>(gain));
    }

private:
    QPointer<QSoundEffect> mEffect;
};

class MusicOutput final : public Output {
public:
    MusicOutput(const QString& path, double gain, SoundVoice& state) {
        mPlayer = new QMediaPlayer(qApp);
        // The audio output is a child of the player, so deleting the player removes both.
        mAudio = new QAudioOutput(mPlayer);
        mAudio->setVolume(static_cast<float>(gain));
        mPlayer->setAudioOutput(mAudio);
        mPlayer->setSource(QUrl::fromLocalFile(path));
        // Only the end of the song frees the voice: the backend may report our own stop of a
        // restart after the new start.
        QObject::connect(mPlayer, &QMediaPlayer::mediaStatusChanged, mPlayer,
                         [&state](QMediaPlayer::MediaStatus status) {
                             if (status == QMediaPlayer::EndOfMedia ||
                                 status == QMediaPlayer::InvalidMedia)
                                 state.playing = false;
                         });
    }
    ~MusicOutput() override { delete mPlayer.data(); }

    void Start(bool looping) override {
        if (!mPlayer)
            return;
        mPlayer->stop();
        mPlayer->setLoops(looping ? QMediaPlayer::Infinite : 1);
        // Rewinding makes a restart play from the beginning.
        mPlayer->setPosition(0);
        mPlayer->play();
    }
    void Stop() override {
        if (mPlayer)
            mPlayer->stop();
    }
    void SetGain(double gain) override {
        if (mAudio)
            mAudio->setVolume(static_cast<float>(gain));
    }

private:
    QPointer<QMediaPlayer> mPlayer;
    QPointer<QAudioOutput> mAudio;
};

} // namespace

struct Sound::Voice {
    SoundVoice state;
    // Set from mSequence at each start; a lower value means an older start across all voices.
    std::uint64_t sequence = 0;
    std::unique_ptr<Output> output; // null for a silent sound
};

Ref<Sound> Sound::Open(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile())
        return nullptr;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    // This is decided once, at open; a later change to the hook leaves this sound as it is.
    const bool silent = !SoundDeviceAvailable();
    // WAV is tried first; IsMp3 seeks back to 0 itself after WavDuration has moved the file
    // position.
    if (const std::optional<double> duration = WavDuration(file))
        return New<Sound>(Key(), info.absoluteFilePath(), SoundKind::Effect, *duration, silent);
    if (IsMp3(file))
        return New<Sound>(Key(), info.absoluteFilePath(), SoundKind::Music, 0.0, silent);
    return nullptr;
}

Ref<Sound> Sound::Silent(const QString& name, SoundKind kind, double durationMicroseconds) {
    return New<Sound>(Key(), name, kind, std::max(0.0, durationMicroseconds), true);
}

Sound::Sound(Key, QString path, SoundKind kind, double durationMicroseconds, bool silent)
    : mPath(std::move(path)), mKind(kind), mDuration(durationMicroseconds),
      mSilent(silent || !QCoreApplication::instance()) {}

Sound::~Sound() = default;

QString Sound::Name() const {
    // With no slash, lastIndexOf gives -1 and the whole path is kept.
    return mPath.mid(mPath.lastIndexOf(QLatin1Char('/')) + 1);
}

double Sound::Gain() const {
    // The 0..100 knob is read as a logarithmic scale and turned into linear gain: 100 gives 1 and
    // 0 gives 0.
    return QAudio::convertVolume(mVolume / 100.0, QAudio::LogarithmicVolumeScale,
                                 QAudio::LinearVolumeScale);
}

bool Sound::Sounding(const Voice& voice, double now) const {
    const SoundVoice& state = voice.state;
    // Idle voices, loops and sounds of unknown length rely on the flag alone.
    if (!state.playing || state.looping || mDuration <= 0)
        return state.playing;
    // A voice started at 2000000 with a duration of 500000 sounds until 2500000.
    return now < state.startedAt + mDuration;
}

void Sound::Start(bool looping) {
    const double now = Microseconds();
    int index = -1;
    bool restarted = false;
    // The first voice that is not sounding is reused before any new one is made.
    for (std::size_t i = 0; i < mVoices.size(); ++i) {
        if (!Sounding(*mVoices[i], now)) {
            index = static_cast<int>(i);
            break;
        }
    }
    if (index < 0 && static_cast<int>(mVoices.size()) < MaxVoices()) {
        auto voice = std::make_unique<Voice>();
        voice->state.gain = Gain();
        // A silent sound keeps a voice without an output, so the counts and states still move.
        if (!mSilent) {
            if (mKind == SoundKind::Effect)
                voice->output = std::make_unique<EffectOutput>(mPath, voice->state.gain);
            else
                voice->output =
                    std::make_unique<MusicOutput>(mPath, voice->state.gain, voice->state);
        }
        mVoices.push_back(std::move(voice));
        index = static_cast<int>(mVoices.size()) - 1;
    }
    if (index < 0) {
        // All busy: cut short the oldest, sparing a loop while a one-shot can go.
        auto older = [](const std::unique_ptr<Voice>& a, const std::unique_ptr<Voice>& b) {
            if (a->state.looping != b->state.looping)
                return !a->state.looping;
            return a->sequence < b->sequence;
        };
        index = static_cast<int>(std::min_element(mVoices.begin(), mVoices.end(), older) -
                                 mVoices.begin());
        restarted = true;
    }
    Voice& voice = *mVoices[static_cast<std::size_t>(index)];
    if (voice.output)
        voice.output->Start(looping);
    // The state is set after the output starts, whether or not an output exists.
    voice.state.playing = true;
    voice.state.looping = looping;
    voice.state.startedAt = now;
    ++voice.state.starts;
    // mSequence only grows, so it orders starts across every voice.
    voice.sequence = ++mSequence;
    ++mStarts;
    if (restarted)
        ++mRestarts;
    Notify(looping ? SoundAction::PlayLooping : SoundAction::Play, index, restarted);
}

void Sound::Play() {
    Start(false);
}

void Sound::PlayLooping() {
    // This reads the flag and not Sounding; for a loop the two agree.
    const bool looping = std::any_of(mVoices.begin(), mVoices.end(), [](const auto& voice) {
        return voice->state.playing && voice->state.looping;
    });
    if (looping) {
        // A voice of -1 tells the observer that no voice was started.
        Notify(SoundAction::PlayLooping, -1, false);
        return;
    }
    Start(true);
}

void Sound::Stop() {
    for (auto& voice : mVoices) {
        if (voice->output)
            voice->output->Stop();
        voice->state.playing = false;
        // Clearing looping lets a later PlayLooping start a fresh loop.
        voice->state.looping = false;
    }
    Notify(SoundAction::Stop, -1, false);
}

void Sound::SetVolume(int volume) {
    mVolume = std::clamp(volume, 0, 100);
    const double gain = Gain();
    for (auto& voice : mVoices) {
        // Voices made later take Gain() when they are created.
        voice->state.gain = gain;
        if (voice->output)
            voice->output->SetGain(gain);
    }
    Notify(SoundAction::Volume, -1, false);
}

std::vector<SoundVoice> Sound::Voices() const {
    const double now = Microseconds();
    std::vector<SoundVoice> voices;
    voices.reserve(mVoices.size());
    for (const auto& voice : mVoices) {
        voices.push_back(voice->state);
        // The flag is recomputed, so a one-shot past its length reads as not playing even though
        // its stored flag is still set.
        voices.back().playing = Sounding(*voice, now);
    }
    return voices;
}

int Sound::PlayingVoices() const {
    const double now = Microseconds();
    return static_cast<int>(std::count_if(
        mVoices.begin(), mVoices.end(), [&](const auto& voice) { return Sounding(*voice, now); }));
}

void Sound::Notify(SoundAction action, int voice, bool restarted) const {
    if (!gObserver)
        return;
    SoundEvent event;
    event.sound = this;
    event.name = Name();
    event.action = action;
    event.voice = voice;
    event.restarted = restarted;
    event.volume = mVolume;
    // The copy keeps the callable alive if it calls SetSoundObserver while running.
    const SoundObserver observer = gObserver; // it may replace itself
    observer(event);
}

bool SoundDeviceAvailable() {
    if (gDeviceHook)
        return gDeviceHook();
    if (!QCoreApplication::instance())
        return false;
    // The static is set on the first call that reaches this line, so a device added or removed
    // later is not seen; the hook is still checked on every call.
    static const bool available = !QMediaDevices::audioOutputs().isEmpty();
    return available;
}

std::function<bool()> SetSoundDeviceHook(std::function<bool()> hook) {
    std::function<bool()> previous = std::move(gDeviceHook);
    gDeviceHook = std::move(hook);
    return previous;
}

SoundObserver SetSoundObserver(SoundObserver observer) {
    SoundObserver previous = std::move(gObserver);
    gObserver = std::move(observer);
    return previous;
}

} // namespace platform

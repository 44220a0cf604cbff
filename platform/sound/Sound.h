#pragma once

#include "platform/errors/Ref.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

class Sound;

enum class SoundKind {
    Effect, // WAV: up to four voices, so that a sound overlaps itself
    Music   // MP3: one voice
};

enum class SoundAction { Play, PlayLooping, Stop, Volume };

// One call on a sound, as observers see it.
struct SoundEvent {
    const Sound* sound = nullptr;
    QString name; // the file name
    SoundAction action = SoundAction::Play;
    int voice = -1;         // the voice started (Play, PlayLooping); -1 when none was
    bool restarted = false; // that voice was still playing and started over
    int volume = 100;       // the sound's volume after the call
};

// What one voice of a sound is doing.
struct SoundVoice {
    bool playing = false;
    bool looping = false;
    double startedAt = 0; // platform microseconds of its last start
    double gain = 1;      // linear output gain of the sound's volume
    int starts = 0;       // how often it was started, restarts included
};

// A sound loaded from a file. Every call is accepted in any state; nothing waits for a sound to
// end. A WAV voice counts as playing until its length has passed on the platform clock (a
// QSoundEffect without a device claims to play for ever, so its own state is no guide); a music
// voice plays until it ends or is stopped. Without an output device a sound is silent: it keeps
// the same voices and counts, and never touches Qt Multimedia.
class Sound final {
    struct Key {
        explicit Key() = default;
    };

public:
    static constexpr int kMaxEffectVoices = 4;

    // Null when the file is missing, not a file, or neither a PCM WAV nor an MP3 stream.
    static Ref<Sound> Open(const QString& path);
    // A sound that plays nothing, for stand-ins in tests. durationMicroseconds <= 0: a voice
    // plays until it is stopped.
    static Ref<Sound> Silent(const QString& name, SoundKind kind = SoundKind::Effect,
                             double durationMicroseconds = 100000);

    Sound(Key, QString path, SoundKind kind, double durationMicroseconds, bool silent);
    ~Sound();
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    // Starts a free voice, makes a new one while there are fewer than the kind allows, or
    // restarts the voice that started longest ago.
    void Play();
    // Like Play, looping, unless a voice already loops: that one keeps going, untouched.
    void PlayLooping();
    // Stops every voice.
    void Stop();

    // 0 to 100, clamped; logarithmic, like a volume knob. Reaches the voices playing now and
    // those made later.
    int Volume() const { return mVolume; }
    void SetVolume(int volume);

    QString Name() const;
    SoundKind Kind() const { return mKind; }
    bool IsSilent() const { return mSilent; }
    // Length of one pass; 0 when unknown.
    double DurationMicroseconds() const { return mDuration; }

    // The voices made so far, in the order they were made.
    std::vector<SoundVoice> Voices() const;
    int PlayingVoices() const;
    // Voices started by Play or PlayLooping, and how many of those cut a playing voice short.
    int Starts() const { return mStarts; }
    int Restarts() const { return mRestarts; }

private:
    struct Voice;

    int MaxVoices() const { return mKind == SoundKind::Effect ? kMaxEffectVoices : 1; }
    // Playing, and for a one-shot of known length, not past it.
    bool Sounding(const Voice& voice, double now) const;
    void Start(bool looping);
    void Notify(SoundAction action, int voice, bool restarted) const;
    double Gain() const;

    QString mPath;
    SoundKind mKind;
    double mDuration;
    bool mSilent;
    int mVolume = 100;
    int mStarts = 0;
    int mRestarts = 0;
    std::uint64_t mSequence = 0;
    std::vector<std::unique_ptr<Voice>> mVoices;
};

// Whether an audio output device exists; asked of Qt Multimedia once, on the first call.
bool SoundDeviceAvailable();
// Tests force the answer (false: every sound opened afterwards is silent); null restores the
// probe. Returns the hook it replaced.
std::function<bool()> SetSoundDeviceHook(std::function<bool()> hook);

// Sees every Play, PlayLooping, Stop and volume change of every sound; null removes it. Returns
// the observer it replaced.
using SoundObserver = std::function<void(const SoundEvent&)>;
SoundObserver SetSoundObserver(SoundObserver observer);

} // namespace platform

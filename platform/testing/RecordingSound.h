#pragma once

#include "platform/errors/Ref.h"
#include "platform/sound/Sound.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace platform::testing {

// Records every call made on every sound while it lives, so that a test sees what played, in
// order, with the voice it took. By default it also makes the sounds opened meanwhile silent, as
// they are without a device. Restores the previous observer and device answer when it ends.
class RecordingSound final {
public:
    explicit RecordingSound(bool silent = true);
    ~RecordingSound();
    RecordingSound(const RecordingSound&) = delete;
    RecordingSound& operator=(const RecordingSound&) = delete;

    const std::vector<SoundEvent>& Events() const { return mEvents; }
    // Calls of one kind on the sound with this file name (case-sensitive, as on disk).
    int Count(const QString& name, SoundAction action) const;
    // Voices started by Play and PlayLooping on that sound.
    int Starts(const QString& name) const;
    // File names of the sounds started, in order.
    QStringList Started() const;
    // The volume a sound had after its last call; -1 when it had none.
    int LastVolume(const QString& name) const;
    void Clear() { mEvents.clear(); }

    // A sound that plays nothing and has no file, for code that needs one.
    static Ref<Sound> StandIn(const QString& name, SoundKind kind = SoundKind::Effect,
                              double durationMicroseconds = 100000);
    // Writes a 16-bit PCM WAV of a quiet tone, so that OpenAsSound finds a sound there. False
    // when the file cannot be written.
    static bool WriteWav(const QString& path, int milliseconds = 20, int sampleRate = 8000,
                         int channels = 1);

private:
    std::vector<SoundEvent> mEvents;
    SoundObserver mPrevious;
    std::function<bool()> mPreviousDevice;
    bool mForcedSilent;
};

} // namespace platform::testing

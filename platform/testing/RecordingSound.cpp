/*
 * Records sound calls by installing a sound observer that appends each SoundEvent to mEvents, and,
 * when silent, a device hook that answers false. The destructor puts back both saved values. The
 * queries scan the recorded events, and WriteWav builds a complete WAV file in memory before
 * writing it in one call.
 */
#include "platform/testing/RecordingSound.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform::testing {

RecordingSound::RecordingSound(bool silent) : mForcedSilent(silent) {
    // The observer captures this, so it must not outlive the object; the destructor reinstalls the
    // observer kept here.
    mPrevious = SetSoundObserver([this](const SoundEvent& event) { mEvents.push_back(event); });
    if (silent)
        mPreviousDevice = SetSoundDeviceHook([] { return false; });
}

RecordingSound::~RecordingSound() {
    SetSoundObserver(std::move(mPrevious));
    // The device hook was replaced only when silent, so only then is the saved one put back.
    if (mForcedSilent)
        SetSoundDeviceHook(std::move(mPreviousDevice));
}

int RecordingSound::Count(const QString& name, SoundAction action) const {
    return static_cast<int>(std::count_if(mEvents.begin(), mEvents.end(), [&](const auto& e) {
        return e.name == name && e.action == action;
    }));
}

int RecordingSound::Starts(const QString& name) const {
    return static_cast<int>(std::count_if(mEvents.begin(), mEvents.end(), [&](const auto& e) {
        // Any event with a voice of 0 or more counts as a start, whatever its action.
        return e.name == name && e.voice >= 0;
    }));
}

QStringList RecordingSound::Started() const {
    QStringList names;
    for (const SoundEvent& e : mEvents) {
        if (e.voice >= 0)
            names << e.name;
    }
    return names;
}

int RecordingSound::LastVolume(const QString& name) const {
    // Scanning from the newest event means the first match is the last call on that name.
    for (auto it = mEvents.rbegin(); it != mEvents.rend(); ++it) {
        if (it->name == name)
            return it->volume;
    }
    return -1;
}

Ref<Sound> RecordingSound::StandIn(const QString& name, SoundKind kind,
                                   double durationMicroseconds) {
    return Sound::Silent(name, kind, durationMicroseconds);
}

bool RecordingSound::WriteWav(const QString& path, int milliseconds, int sampleRate, int channels) {
    // With the defaults, 8000 × 20 / 1000 gives 160 frames; 0 ms still gives 1 frame.
    const int frames = std::max(1, sampleRate * milliseconds / 1000);
    // Each sample is 2 bytes per channel, so mono defaults give 160 × 2 = 320 data bytes.
    const int blockAlign = channels * 2;
    const quint32 dataBytes = static_cast<quint32>(frames * blockAlign);
    QByteArray bytes;
    auto put32 = [&bytes](quint32 v) {
        const quint32 le = qToLittleEndian(v);
        bytes.append(reinterpret_cast<const char*>(&le), 4);
    };
    auto put16 = [&bytes](quint16 v) {
        const quint16 le = qToLittleEndian(v);
        bytes.append(reinterpret_cast<const char*>(&le), 2);
    };
    bytes.append("RIFF");
    // The RIFF size counts everything after this field: 4 for "WAVE", 24 for the fmt chunk and 8
    // for the data header make 36, plus the samples.
    put32(36 + dataBytes);
    bytes.append("WAVEfmt ");
    put32(16);
    // A 16-byte fmt chunk with format 1, uncompressed PCM.
    put16(1);
    put16(static_cast<quint16>(channels));
    put32(static_cast<quint32>(sampleRate));
    // The byte rate is sampleRate × blockAlign, e.g. 8000 × 2 = 16000.
    put32(static_cast<quint32>(sampleRate * blockAlign));
    put16(static_cast<quint16>(blockAlign));
    put16(16);
    bytes.append("data");
    put32(dataBytes);
    for (int i = 0; i < frames; ++i) {
        // A 440 Hz sine at amplitude 2000 out of 32767, with the same sample written to every
        // channel.
        const double phase = 2 * std::numbers::pi * 440.0 * i / sampleRate;
        const auto sample = static_cast<qint16>(std::lround(2000 * std::sin(phase)));
        for (int c = 0; c < channels; ++c)
            put16(static_cast<quint16>(sample));
    }
    QFile file(path);
    // True only when the file opens and every byte is written.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace platform::testing

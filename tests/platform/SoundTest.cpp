/*
 * Tests which files open as a Sound effect or as music, how plays share a small pool of voices,
 * how volume becomes gain, and how sounds behave with and without an audio device. Helpers
 * assemble RIFF/WAVE and MPEG byte streams, so each case differs from a valid file in one place.
 * The fixture installs a VirtualClock, so only At() moves time and decides when a voice has
 * finished, and its RecordingSound log is read back. The SoundDeviceTest cases skip the fixture,
 * switch the device hook, and inspect the Qt objects each voice creates.
 */
#include "platform/sound/Sound.h"
#include "platform/files/FolderItem.h"
#include "platform/testing/RecordingSound.h"
#include "platform/testing/VirtualClock.h"

#include <QAudioOutput>
#include <QCoreApplication>
#include <QFile>
#include <QMediaPlayer>
#include <QSoundEffect>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtMultimedia/qaudio.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

using namespace platform;
using platform::testing::RecordingSound;
using platform::testing::VirtualClock;

namespace {

// RIFF building blocks, so that each case states only what it changes.
QByteArray Le16(std::uint16_t v) {
    // Converts to little-endian byte order and copies the raw bytes, so the result is the same on
    // any host.
    const std::uint16_t le = qToLittleEndian(v);
    return QByteArray(reinterpret_cast<const char*>(&le), 2);
}

QByteArray Le32(std::uint32_t v) {
    const std::uint32_t le = qToLittleEndian(v);
    return QByteArray(reinterpret_cast<const char*>(&le), 4);
}

QByteArray Chunk(const char* id, const QByteArray& body) {
    // The size field counts only the body. An odd body gets one pad byte that is not counted, so
    // Chunk("LIST", "abc") takes 12 bytes but declares 3.
    QByteArray out = QByteArray(id, 4) + Le32(static_cast<std::uint32_t>(body.size())) + body;
    if (body.size() % 2)
        out.append('\0');
    return out;
}

QByteArray Format(int format, int channels, int rate, int bits) {
    // Block align and byte rate follow from the other fields. For mono 16-bit at 8000 Hz, align is
    // 2 and the byte rate is 16000.
    const int align = channels * bits / 8;
    return Chunk("fmt ", Le16(static_cast<std::uint16_t>(format)) +
                             Le16(static_cast<std::uint16_t>(channels)) +
                             Le32(static_cast<std::uint32_t>(rate)) +
                             Le32(static_cast<std::uint32_t>(rate * align)) +
                             Le16(static_cast<std::uint16_t>(align)) +
                             Le16(static_cast<std::uint16_t>(bits)));
}

QByteArray Riff(const QByteArray& chunks, const char* type = "WAVE") {
    // The RIFF size covers the four type bytes plus every chunk after them.
    return "RIFF" + Le32(static_cast<std::uint32_t>(4 + chunks.size())) + QByteArray(type, 4) +
           chunks;
}

// Milliseconds of constant PCM (8 kHz, 16-bit mono unless told).
QByteArray Pcm(int milliseconds, int channels = 1, int bits = 16, int rate = 8000) {
    // Byte count is rate/1000 × ms × channels × bytes per sample. Pcm(5) gives 8 × 5 × 1 × 2 = 80
    // bytes, and Pcm(10, 2, 8) gives 160 bytes, which is 10 ms at a byte rate of 16000.
    return QByteArray(rate / 1000 * milliseconds * channels * bits / 8, '\x10');
}

QByteArray Wav(int milliseconds) {
    return Riff(Format(1, 1, 8000, 16) + Chunk("data", Pcm(milliseconds)));
}

// One MPEG-1 layer III frame header (128 kbit/s, 44.1 kHz) and its body.
QByteArray Mp3Frame(unsigned char second = 0xFB) {
    QByteArray frame(417, '\0');
    frame[0] = '\xFF';
    frame[1] = static_cast<char>(second);
    frame[2] = '\x90';
    frame[3] = '\x64';
    return frame;
}

QByteArray Id3Tag(int bodySize) {
    QByteArray tag("ID3\x04\x00\x00", 6);
    // The tag size is split into four bytes of seven bits each, most significant first.
    tag.append(static_cast<char>((bodySize >> 21) & 0x7F));
    tag.append(static_cast<char>((bodySize >> 14) & 0x7F));
    tag.append(static_cast<char>((bodySize >> 7) & 0x7F));
    tag.append(static_cast<char>(bodySize & 0x7F));
    return tag + QByteArray(bodySize, '\0');
}

double GainOf(int volume) {
    // Maps the 0–100 volume through Qt's logarithmic-to-linear conversion, so tests can compare
    // against the exact gain a voice should carry.
    return QAudio::convertVolume(volume / 100.0, QAudio::LogarithmicVolumeScale,
                                 QAudio::LinearVolumeScale);
}

class SoundTest : public ::testing::Test {
protected:
    // clock is the last member, and all members are built before this body runs, so Install sees a
    // finished clock.
    SoundTest() { clock.Install(); }

    // Uses EXPECT rather than ASSERT because gtest's ASSERT macros can only be used in functions
    // that return void.
    QString Write(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // A 200 ms effect: long enough for the quick plays below to overlap.
    Ref<Sound> Effect() { return Sound::Open(Write(QStringLiteral("zap.wav"), Wav(200))); }

    // The clock counts microseconds, so At(40) reads back as a startedAt of 40000.
    void At(double ms) { clock.Set(ms * 1000); }

    QTemporaryDir dir;
    RecordingSound recorder; // also keeps every sound here silent
    VirtualClock clock;
};

} // namespace

TEST_F(SoundTest, OnlyReadableWavAndMp3FilesOpen) {
    struct Case {
        const char* what;
        QByteArray bytes;
        std::optional<SoundKind> kind; // nothing: the file gives null
        double durationMs;
    };
    // Durations follow from the byte rate. The cut-short case declares 128 data bytes, but
    // chopped(16) leaves 112, which gives 7 ms at 16000 bytes per second. Music durations are not
    // checked.
    const Case cases[] = {
        {"16-bit mono PCM", Wav(5), SoundKind::Effect, 5},
        {"8-bit stereo PCM", Riff(Format(1, 2, 8000, 8) + Chunk("data", Pcm(10, 2, 8))),
         SoundKind::Effect, 10},
        {"float PCM", Riff(Format(3, 1, 8000, 32) + Chunk("data", Pcm(4, 1, 32))),
         SoundKind::Effect, 4},
        {"odd-sized chunk before the data",
         Riff(Format(1, 1, 8000, 16) + Chunk("LIST", "abc") + Chunk("data", Pcm(6))),
         SoundKind::Effect, 6},
        {"data cut short: plays what is there",
         Riff(Format(1, 1, 8000, 16) + Chunk("data", Pcm(8))).chopped(16), SoundKind::Effect, 7},
        {"MP3 after an ID3 tag", Id3Tag(20) + Mp3Frame() + Mp3Frame(), SoundKind::Music, 0},
        {"bare MP3 frames", Mp3Frame() + Mp3Frame(), SoundKind::Music, 0},
        {"empty file", QByteArray(), std::nullopt, 0},
        {"text", QByteArray("just some words, not a sound at all"), std::nullopt, 0},
        {"RIFF of another type", Riff(Format(1, 1, 8000, 16) + Chunk("data", Pcm(5)), "AVI "),
         std::nullopt, 0},
        {"compressed WAV", Riff(Format(2, 1, 8000, 4) + Chunk("data", Pcm(5))), std::nullopt, 0},
        {"three channels", Riff(Format(1, 3, 8000, 16) + Chunk("data", Pcm(5, 3))), std::nullopt,
         0},
        {"no format chunk", Riff(Chunk("data", Pcm(5))), std::nullopt, 0},
        {"no data chunk", Riff(Format(1, 1, 8000, 16)), std::nullopt, 0},
        {"MPEG layer II frames", Mp3Frame(0xFD) + Mp3Frame(0xFD), std::nullopt, 0},
        {"ID3 tag over nothing", Id3Tag(20), std::nullopt, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case uses a neutral .bin name, so the file's content, not its extension, decides
        // whether it opens.
        const QString name = QStringLiteral("case%1.bin").arg(n++);
        const Ref<Sound> sound = New<FolderItem>(Write(name, c.bytes))->OpenAsSound();
        // ASSERT stops the test here, so *c.kind below is never read when a file opened although
        // no kind was expected.
        ASSERT_EQ(static_cast<bool>(sound), c.kind.has_value());
        if (!sound)
            continue;
        EXPECT_EQ(sound->Kind(), *c.kind);
        EXPECT_EQ(sound->Name(), name);
        if (c.kind == SoundKind::Effect) {
            EXPECT_NEAR(sound->DurationMicroseconds(), c.durationMs * 1000, 1);
        }
    }
}

TEST_F(SoundTest, MissingFilesAndFoldersGiveNull) {
    const auto folder = New<FolderItem>(dir.path());
    // Covers a child that does not exist, a folder opened as a sound, and an empty path.
    EXPECT_FALSE(folder->Child(QStringLiteral("nothing.wav"))->OpenAsSound());
    EXPECT_FALSE(folder->OpenAsSound());
    EXPECT_FALSE(Sound::Open(QString()));
}

TEST_F(SoundTest, WithoutADeviceSoundsAreSilentAcceptEveryCallAndMakeNoPlayers) {
    const Ref<Sound> effect = Effect();
    const Ref<Sound> music = Sound::Open(Write(QStringLiteral("song.mp3"), Mp3Frame()));
    ASSERT_TRUE(effect && music);
    for (const Ref<Sound>& sound : {effect, music}) {
        EXPECT_TRUE(sound->IsSilent());
        // With no device, every call must succeed, and the volume and voice bookkeeping still
        // update as if the sound were heard.
        EXPECT_NO_THROW({
            sound->Stop();
            sound->SetVolume(30);
            sound->Play();
            sound->PlayLooping();
            sound->Play();
            sound->Stop();
            sound->PlayLooping();
        });
        EXPECT_EQ(sound->Volume(), 30);
        EXPECT_GE(sound->PlayingVoices(), 1);
    }
    // Shows that silent sounds create none of the Qt audio objects.
    EXPECT_TRUE(qApp->findChildren<QSoundEffect*>().isEmpty());
    EXPECT_TRUE(qApp->findChildren<QMediaPlayer*>().isEmpty());
    EXPECT_TRUE(qApp->findChildren<QAudioOutput*>().isEmpty());
}

TEST_F(SoundTest, QuickPlaysOverlapInFourVoicesThenRestartTheOldest) {
    const Ref<Sound> sound = Effect();
    ASSERT_TRUE(sound);
    // Plays come at 0, 10, …, 50 ms against a 200 ms length, so none has ended. The fifth play, at
    // 40 ms, finds four busy voices and restarts voice 0, the oldest. The sixth, at 50 ms,
    // restarts voice 1.
    for (int i = 0; i < 6; ++i) {
        At(10 * i);
        sound->Play();
    }
    const std::vector<SoundVoice> voices = sound->Voices();
    ASSERT_EQ(voices.size(), 4u);
    // The fifth play cut the first voice short, the sixth the second.
    EXPECT_EQ(voices[0].starts, 2);
    EXPECT_EQ(voices[0].startedAt, 40000);
    EXPECT_EQ(voices[1].starts, 2);
    EXPECT_EQ(voices[1].startedAt, 50000);
    EXPECT_EQ(voices[2].starts, 1);
    EXPECT_EQ(voices[3].starts, 1);
    EXPECT_EQ(sound->PlayingVoices(), 4);
    EXPECT_EQ(sound->Starts(), 6);
    EXPECT_EQ(sound->Restarts(), 2);

    std::vector<std::pair<int, bool>> taken;
    for (const SoundEvent& e : recorder.Events())
        taken.emplace_back(e.voice, e.restarted);
    // The recorder gives, in order, the voice each play used and whether that play cut a voice
    // short.
    const std::vector<std::pair<int, bool>> expected{{0, false}, {1, false}, {2, false},
                                                     {3, false}, {0, true},  {1, true}};
    EXPECT_EQ(taken, expected);
}

TEST_F(SoundTest, AVoiceIsFreeOnceItsLengthHasPassed) {
    const Ref<Sound> sound = Effect();
    ASSERT_TRUE(sound);
    At(0);
    sound->Play();
    At(100);
    sound->Play(); // the first is still sounding
    // At 250 ms the first voice ended at 200 and the second is still sounding until 300, so
    // exactly one is playing.
    At(250);
    EXPECT_EQ(sound->PlayingVoices(), 1);
    sound->Play(); // takes the first voice again, which ended at 200 ms
    At(1000);
    EXPECT_EQ(sound->PlayingVoices(), 0);
    // Plays 250 ms apart each outlast the 200 ms sound, so the two existing voices are enough and
    // nothing is cut.
    for (int i = 0; i < 10; ++i) {
        At(1000 + 250 * i);
        sound->Play();
    }
    EXPECT_EQ(sound->Voices().size(), 2u);
    EXPECT_EQ(sound->Restarts(), 0);
}

TEST_F(SoundTest, PlayLoopingOnALoopingSoundKeepsItGoing) {
    const Ref<Sound> sound = Effect();
    ASSERT_TRUE(sound);
    At(0);
    sound->PlayLooping();
    At(50);
    sound->PlayLooping();
    At(10000); // far past its length: a loop never ends by itself
    sound->PlayLooping();
    std::vector<SoundVoice> voices = sound->Voices();
    ASSERT_EQ(voices.size(), 1u);
    EXPECT_TRUE(voices[0].playing && voices[0].looping);
    EXPECT_EQ(voices[0].starts, 1);
    EXPECT_EQ(voices[0].startedAt, 0);
    // All three calls reach the recorder, but only the first one starts sound.
    EXPECT_EQ(recorder.Count(QStringLiteral("zap.wav"), SoundAction::PlayLooping), 3);
    EXPECT_EQ(recorder.Starts(QStringLiteral("zap.wav")), 1);

    // A one-shot beside the loop takes a voice of its own; after Stop the loop starts afresh.
    sound->Play();
    EXPECT_EQ(sound->PlayingVoices(), 2);
    sound->Stop();
    EXPECT_EQ(sound->PlayingVoices(), 0);
    At(10010);
    sound->PlayLooping();
    voices = sound->Voices();
    // After Stop, the loop's voice counts a second start, stamped at 10010 ms.
    EXPECT_EQ(voices[0].starts, 2);
    EXPECT_EQ(voices[0].startedAt, 10010000);
}

TEST_F(SoundTest, WhenAllVoicesAreBusyAOneShotIsCutBeforeALoop) {
    const Ref<Sound> sound = Effect();
    ASSERT_TRUE(sound);
    sound->PlayLooping();
    // The loop takes voice 0 at time 0, and plays at 1, 2 and 3 ms fill voices 1–3. The play at 4
    // ms restarts voice 1, the oldest one-shot, even though the loop is older.
    for (int i = 1; i <= 4; ++i) {
        At(i);
        sound->Play();
    }
    const std::vector<SoundVoice> voices = sound->Voices();
    ASSERT_EQ(voices.size(), 4u);
    EXPECT_EQ(voices[0].starts, 1);
    EXPECT_TRUE(voices[0].looping);
    EXPECT_EQ(voices[1].starts, 2);
}

TEST_F(SoundTest, StopEndsEveryVoice) {
    const Ref<Sound> sound = Effect();
    ASSERT_TRUE(sound);
    sound->Play();
    sound->Play();
    sound->PlayLooping();
    ASSERT_EQ(sound->PlayingVoices(), 3);
    sound->Stop();
    EXPECT_EQ(sound->PlayingVoices(), 0);
    // A stopped voice is free: the next play makes no new one and cuts nothing.
    sound->Play();
    // Stop freed all three voices, so this play reuses one instead of making a fourth.
    EXPECT_EQ(sound->Voices().size(), 3u);
    EXPECT_EQ(sound->Restarts(), 0);
}

TEST_F(SoundTest, VolumeIsClampedAndReachesPresentAndLaterVoices) {
    const Ref<Sound> sound = Effect();
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->Volume(), 100);
    // Pairs of given and kept volume, checking both ends and values beyond each end.
    const std::pair<int, int> clamps[] = {{-5, 0}, {0, 0}, {55, 55}, {100, 100}, {250, 100}};
    for (auto [given, kept] : clamps) {
        sound->SetVolume(given);
        EXPECT_EQ(sound->Volume(), kept) << given;
    }

    sound->SetVolume(30);
    sound->Play();
    ASSERT_EQ(sound->Voices().size(), 1u);
    EXPECT_DOUBLE_EQ(sound->Voices()[0].gain, GainOf(30));
    // A quiet knob setting is far quieter than its share of the range.
    EXPECT_LT(sound->Voices()[0].gain, 0.3);

    // The clock never moved, so the first voice is still sounding and this play needs a second
    // voice.
    sound->SetVolume(70);
    sound->Play(); // a second voice, made after the change
    At(500);       // both have ended; the next play reuses a voice made before the change
    sound->SetVolume(80);
    // The first two plays reuse the two ended voices and the third makes a new one. Every gain
    // matching GainOf(80) shows the volume change also reached voices made at 30 and 70.
    sound->Play();
    sound->Play();
    sound->Play();
    for (const SoundVoice& voice : sound->Voices())
        EXPECT_DOUBLE_EQ(voice.gain, GainOf(80));
    EXPECT_EQ(sound->Voices().size(), 3u);
    EXPECT_EQ(recorder.LastVolume(QStringLiteral("zap.wav")), 80);
}

TEST_F(SoundTest, MusicHasOneVoiceThatPlayRestarts) {
    const Ref<Sound> music =
        Sound::Open(Write(QStringLiteral("Song1.mp3"), Id3Tag(10) + Mp3Frame()));
    ASSERT_TRUE(music);
    // Music keeps a single voice, so replaying it five seconds later restarts that voice instead
    // of adding one.
    music->Play();
    At(5000);
    music->Play();
    ASSERT_EQ(music->Voices().size(), 1u);
    EXPECT_EQ(music->Restarts(), 1);
    // The first PlayLooping restarts the voice as a loop, making three starts. The second call
    // keeps it going.
    music->PlayLooping();
    music->PlayLooping();
    EXPECT_EQ(music->Voices()[0].starts, 3);
    EXPECT_TRUE(music->Voices()[0].looping);
}

TEST_F(SoundTest, TheRecorderSeesEverySoundInOrder) {
    const Ref<Sound> zap = Effect();
    const Ref<Sound> boom = RecordingSound::StandIn(QStringLiteral("boom.wav"));
    const QString written = dir.filePath(QStringLiteral("written.wav"));
    ASSERT_TRUE(RecordingSound::WriteWav(written, 30));
    const Ref<Sound> fromHelper = Sound::Open(written);
    ASSERT_TRUE(zap && boom && fromHelper);
    EXPECT_NEAR(fromHelper->DurationMicroseconds(), 30000, 1);

    zap->Play();
    boom->SetVolume(40);
    boom->PlayLooping();
    zap->Play();
    boom->Stop();
    fromHelper->Play();
    // Lists starts only, in call order. boom's Stop and volume change appear in the other queries.
    EXPECT_EQ(recorder.Started(), QStringList({"zap.wav", "boom.wav", "zap.wav", "written.wav"}));
    EXPECT_EQ(recorder.Count(QStringLiteral("boom.wav"), SoundAction::Stop), 1);
    EXPECT_EQ(recorder.LastVolume(QStringLiteral("boom.wav")), 40);
    // A name the recorder never saw reports -1.
    EXPECT_EQ(recorder.LastVolume(QStringLiteral("never.wav")), -1);
}

TEST(SoundDeviceTest, TheHookDecidesWhetherLaterSoundsAreSilent) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.wav"));
    ASSERT_TRUE(RecordingSound::WriteWav(path));
    {
        RecordingSound silent;
        // While a RecordingSound exists, no device is reported.
        EXPECT_FALSE(SoundDeviceAvailable());
        EXPECT_TRUE(Sound::Open(path)->IsSilent());
    }
    // Set after silent has gone out of scope, so only the hook decides. It is cleared at the end
    // so later tests are not affected.
    SetSoundDeviceHook([] { return true; });
    EXPECT_TRUE(SoundDeviceAvailable());
    // Opening with a device makes no Qt object yet: voices are made when first played.
    EXPECT_FALSE(Sound::Open(path)->IsSilent());
    SetSoundDeviceHook({});
}

TEST(SoundDeviceTest, WithADeviceEachVoiceDrivesItsOwnQtPlayer) {
    QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("a.wav"));
    ASSERT_TRUE(RecordingSound::WriteWav(wav, 50));
    const QString mp3 = dir.filePath(QStringLiteral("b.mp3"));
    {
        QFile file(mp3);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Mp3Frame() + Mp3Frame());
    }
    VirtualClock clock; // the first voice may take long to make: the one-shot must not end
    clock.Install();
    // SetSoundDeviceHook returns the hook it replaces, which is restored at the end.
    const auto previous = SetSoundDeviceHook([] { return true; });
    {
        const Ref<Sound> effect = Sound::Open(wav);
        const Ref<Sound> music = Sound::Open(mp3);
        ASSERT_TRUE(effect && music);
        EXPECT_TRUE(qApp->findChildren<QSoundEffect*>().isEmpty());
        effect->SetVolume(40);
        // The one-shot is still sounding under the frozen clock, so PlayLooping takes a second
        // voice. That gives two QSoundEffect objects, both built with volume 40.
        effect->Play();
        effect->PlayLooping();
        music->PlayLooping();
        const auto effects = qApp->findChildren<QSoundEffect*>();
        ASSERT_EQ(effects.size(), 2);
        for (QSoundEffect* e : effects)
            EXPECT_FLOAT_EQ(e->volume(), static_cast<float>(GainOf(40)));
        // Changing the volume updates the effects that already exist, not only voices made later.
        effect->SetVolume(90);
        for (QSoundEffect* e : effects)
            EXPECT_FLOAT_EQ(e->volume(), static_cast<float>(GainOf(90)));
        const auto players = qApp->findChildren<QMediaPlayer*>();
        ASSERT_EQ(players.size(), 1);
        // Looping music is handed to the Qt player as infinite loops.
        EXPECT_EQ(players[0]->loops(), QMediaPlayer::Infinite);
        effect->Stop();
        music->Stop();
    }
    // Released with their sounds.
    EXPECT_TRUE(qApp->findChildren<QSoundEffect*>().isEmpty());
    EXPECT_TRUE(qApp->findChildren<QMediaPlayer*>().isEmpty());
    SetSoundDeviceHook(previous);
}

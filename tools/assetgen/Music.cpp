/*
 * Renders two looping stereo songs from code and encodes them to MP3. Each instrument (pad, pluck,
 * bass, kick, snare, hat) is synthesised as a mono sample buffer and panned into a Clip. A
 * ClipBank caches clips by kind and parameters, and LoopMix buffers sum them, wrapping any write
 * past the end back to the start. Each song fills separate LoopMix layers, mixes them into one
 * output, adds a ping-pong echo from one layer and normalises the peak. WriteSong dumps the
 * channels as raw floats to a scratch file, and ffmpeg turns that file into an MP3; WriteMusic
 * hands both songs to RunInParallel as two tasks.
 */
#include "tools/assetgen/Generators.h"

#include "tools/assetgen/MovieFfmpeg.h"
#include "tools/assetgen/SynthCore.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace assetgen {

namespace {

// One rendered note or hit, already placed in the stereo field.
struct Clip {
    // Left and right always have the same length, since both start as copies of the mono buffer.
    Samples left;
    Samples right;
};

// Scales a mono buffer by the cos and sin of one angle, so left squared plus right squared stays 1
// at every pan. The pan is clamped to -1..1 and mapped onto 0 to a quarter of kTwoPi. So -1 gives
// angle 0, which is cos 1 and sin 0, left channel only; 1 gives a quarter turn, right only; 0 sits
// halfway, with equal gains.
Clip Panned(const Samples& mono, double pan) {
    // Constant power, -1 left .. 1 right.
    const double angle = (std::clamp(pan, -1.0, 1.0) + 1.0) * kTwoPi / 8.0;
    const double left = std::cos(angle);
    const double right = std::sin(angle);
    Clip clip{mono, mono};
    for (double& s : clip.left)
        s *= left;
    for (double& s : clip.right)
        s *= right;
    return clip;
}

// A song repeats its notes, so each distinct note is rendered once and then copied into place.
class ClipBank {
public:
    // Returns a reference into the map, and std::map nodes do not move on later inserts, so
    // references from earlier calls stay valid while the bank lives. render runs only on the first
    // request for a key; a later call with the same key returns the first clip even if its render
    // would differ.
    const Clip& Get(const std::string& key, const std::function<Clip()>& render) {
        auto it = mClips.find(key);
        if (it == mClips.end())
            it = mClips.emplace(key, render()).first;
        return it->second;
    }

private:
    // Keyed by strings built with Key, so clips with equal kind and parameters are rendered once
    // and shared.
    std::map<std::string, Clip> mClips;
};

// A stereo loop. Anything that rings past the end comes round at the start, so the last bar
// leads into the first without a gap and a pad held over the seam hides the decoder's padding.
class LoopMix {
public:
    // mBeat is the whole number of samples per beat, rounded from kSampleRate * 60 / bpm, and the
    // loop holds 4 beats per bar. Each channel is therefore mBeat * 4 * bars samples long, and
    // every beat and bar starts on an exact sample.
    LoopMix(double bpm, int bars)
        : mBeat(static_cast<int>(std::lround(kSampleRate * 60.0 / bpm))),
          mLeft(static_cast<std::size_t>(mBeat) * 4 * static_cast<std::size_t>(bars), 0.0),
          mRight(mLeft.size(), 0.0) {}

    // Uses the rounded beat, so durations match the sample grid that Place uses.
    double BeatsToSeconds(double beats) const { return beats * mBeat / kSampleRate; }

    // Adds the clip, scaled by gain, starting at beat * mBeat samples taken modulo the loop
    // length, so a beat past the end lands back inside. The write index wraps to 0, so a tail that
    // overruns the loop is added at its start. A clip longer than the whole loop overlaps itself.
    void Place(const Clip& clip, double beat, double gain = 1.0) {
        const std::size_t n = mLeft.size();
        std::size_t i = static_cast<std::size_t>(std::lround(beat * mBeat)) % n;
        for (std::size_t k = 0; k < clip.left.size(); ++k) {
            mLeft[i] += clip.left[k] * gain;
            mRight[i] += clip.right[k] * gain;
            if (++i == n)
                i = 0;
        }
    }

    // A ping-pong echo of `source`, run twice round the loop so the echoes of the end reach the
    // start.
    void Echo(double delayBeats, double feedback, double mix, const LoopMix& source) {
        const std::size_t n = mLeft.size();
        // Modulo keeps the delay under the loop length; a delay of a whole number of loops becomes
        // 0.
        const std::size_t delay = static_cast<std::size_t>(std::lround(delayBeats * mBeat)) % n;
        std::vector<double> left(n, 0.0);
        std::vector<double> right(n, 0.0);
        // On the first pass, the feedback reads for i < delay come from indices near the end that
        // are still zero. The second pass reruns with those filled in, so echoes from the end of
        // the loop reach the start. Each pass overwrites left and right rather than adding to
        // them, so the result is not doubled.
        for (int pass = 0; pass < 2; ++pass)
            for (std::size_t i = 0; i < n; ++i) {
                const std::size_t from = i >= delay ? i - delay : i + n - delay;
                // Left takes the delayed right source and the delayed right echo, and right the
                // reverse, so each repeat swaps sides.
                left[i] = source.mRight[from] * mix + right[from] * feedback;
                right[i] = source.mLeft[from] * mix + left[from] * feedback;
            }
        // Only the wet echo is added. In both songs the source layer is already in this loop
        // through MixIn. source must have this loop's length, since it is indexed up to n.
        for (std::size_t i = 0; i < n; ++i) {
            mLeft[i] += left[i];
            mRight[i] += right[i];
        }
    }

    // other is indexed with this loop's length, so it must come from the same bpm and bars.
    void MixIn(const LoopMix& other) {
        for (std::size_t i = 0; i < mLeft.size(); ++i) {
            mLeft[i] += other.mLeft[i];
            mRight[i] += other.mRight[i];
        }
    }

    // Copies, left first, in the order WriteSong interleaves them.
    std::vector<Samples> Channels() const { return {mLeft, mRight}; }

private:
    // Samples per beat, rounded to a whole number.
    int mBeat;
    Samples mLeft;
    Samples mRight;
};

using Chord = std::array<int, 3>; // MIDI notes, root first

// A minor and its neighbours.
constexpr Chord kAm{57, 60, 64};
constexpr Chord kF{53, 57, 60};
constexpr Chord kC{48, 52, 55};
constexpr Chord kG{55, 59, 62};
constexpr Chord kDm{50, 53, 57};
constexpr Chord kE{52, 56, 59}; // the major dominant leads back to A minor at the loop

// Warm pad: three detuned saws spread across the field through a slowly breathing low-pass.
Clip Pad(double holdSeconds, int note) {
    // Linear attack and release in seconds; the buffer is hold + release long, so the release
    // reaches zero inside it.
    const double attack = 0.5;
    const double release = 1.4;
    const int count = SampleCount(holdSeconds + release);
    // Detune is added to the MIDI note number, so the outer voices sit 0.08 of a note below and
    // above the centre voice.
    static const double detune[3] = {-0.08, 0.0, 0.08};
    static const double pans[3] = {-0.7, 0.0, 0.7};
    Clip clip{Samples(static_cast<std::size_t>(count), 0.0),
              Samples(static_cast<std::size_t>(count), 0.0)};
    for (int v = 0; v < 3; ++v) {
        Oscillator osc;
        // The start phase depends on the voice and on the note, so the three voices, and different
        // notes, do not start in step.
        osc.Reset(0.31 * v + 0.07 * (note % 5));
        StateVariableFilter filter;
        const double hz = NoteHz(note + detune[v]);
        Samples voice(static_cast<std::size_t>(count));
        double cutoff = 700.0;
        for (int i = 0; i < count; ++i) {
            const double t = static_cast<double>(i) / kSampleRate;
            // The cutoff is recomputed only every 64 samples. It sweeps between 700 and 1150 Hz at
            // 0.15 Hz, and adding v shifts each voice's sweep.
            if (i % 64 == 0)
                cutoff = 700.0 + 450.0 * (0.5 + 0.5 * std::sin(kTwoPi * 0.15 * t + v));
            // Rises over attack, stays at 1 while t < holdSeconds, then falls linearly to 0 over
            // release and is clamped at 0.
            const double env =
                std::min(1.0, t / attack) *
                (t < holdSeconds ? 1.0 : std::max(0.0, 1.0 - (t - holdSeconds) / release));
            // Dividing by 3 keeps the sum of the three voices near the level of one.
            voice[static_cast<std::size_t>(i)] =
                filter.Process(SawWave(osc.Step(hz)), cutoff, 0.8).low * env / 3.0;
        }
        // Each voice gets its own pan of -0.7, 0 or 0.7 before it is summed into the clip.
        const Clip placed = Panned(voice, pans[v]);
        for (std::size_t i = 0; i < voice.size(); ++i) {
            clip.left[i] += placed.left[i];
            clip.right[i] += placed.right[i];
        }
    }
    return clip;
}

// Plucked note: bright at the onset, closing fast.
Samples Pluck(int note) {
    // A fixed 0.9 s length whatever the note.
    const int count = SampleCount(0.9);
    Samples out(static_cast<std::size_t>(count));
    Oscillator osc;
    StateVariableFilter filter;
    const double hz = NoteHz(note);
    for (int i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double p = osc.Step(hz);
        const double raw = 0.6 * TriangleWave(p) + 0.4 * SquareWave(p, 0.25);
        // The cutoff starts at 3800 Hz and decays toward 600 Hz with an 80 ms time constant.
        const double s = filter.Process(raw, 600.0 + 3200.0 * std::exp(-t / 0.08), 0.9).low;
        // A 3 ms attack and a 220 ms exponential decay. The last factor falls linearly to 0 over
        // the final 50 ms, so the buffer ends at zero; at t = 0.875 that factor is 0.5.
        const double env =
            std::min(1.0, t / 0.003) * std::exp(-t / 0.22) * std::min(1.0, (0.9 - t) / 0.05);
        out[static_cast<std::size_t>(i)] = s * env;
    }
    return out;
}

// Bass: saw and sub sine under a filter that snaps shut, so eighths drive rather than drone.
Samples Bass(double seconds, int note) {
    // Using 92% of the requested length leaves a short gap before the next note; a 0.25 s eighth
    // plays for 0.23 s.
    const double length = seconds * 0.92;
    const int count = SampleCount(length);
    Samples out(static_cast<std::size_t>(count));
    Oscillator saw;
    Oscillator sub;
    StateVariableFilter filter;
    const double hz = NoteHz(note);
    for (int i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        // The cutoff falls from 1620 Hz toward 220 Hz with a 60 ms time constant.
        const double cutoff = 220.0 + 1400.0 * std::exp(-t / 0.06);
        // The sub sine runs at half the pitch, an octave down, and is added unfiltered under the
        // saw.
        const double s = filter.Process(SawWave(saw.Step(hz)), cutoff, 1.1).low +
                         0.6 * SineWave(sub.Step(hz * 0.5));
        // The smallest of 1, a 4 ms rise and a 10 ms fall that reaches 0 at the end of the note.
        out[static_cast<std::size_t>(i)] = s * std::min({1.0, t / 0.004, (length - t) / 0.01});
    }
    return out;
}

Samples Kick() {
    Oscillator osc;
    const int count = SampleCount(0.35);
    Samples out(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        // The pitch drops from 155 Hz toward 45 Hz with a 30 ms time constant.
        const double hz = 45.0 + 110.0 * std::exp(-t / 0.03);
        // A 1 ms rise, a 120 ms decay and a 20 ms fade to 0 at the 0.35 s end.
        const double env =
            std::min(1.0, t / 0.001) * std::exp(-t / 0.12) * std::min(1.0, (0.35 - t) / 0.02);
        out[static_cast<std::size_t>(i)] = SineWave(osc.Step(hz)) * env;
    }
    return out;
}

// The seed picks the noise sequence, so GameSong's two snares differ in texture.
Samples Snare(std::uint64_t seed) {
    NoiseSource noise(seed);
    Oscillator tone;
    StateVariableFilter filter;
    const int count = SampleCount(0.25);
    Samples out(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        // Band-passed noise around 2200 Hz gives the rattle, over a 190 Hz sine body that dies
        // with a 40 ms time constant.
        const double rattle = filter.Process(noise.White(), 2200.0, 0.8).band * 2.0;
        const double body = SineWave(tone.Step(190.0)) * std::exp(-t / 0.04);
        const double env =
            std::min(1.0, t / 0.001) * std::exp(-t / 0.09) * std::min(1.0, (0.25 - t) / 0.02);
        out[static_cast<std::size_t>(i)] = (rattle + body * 0.7) * env;
    }
    return out;
}

Samples Hat(std::uint64_t seed) {
    NoiseSource noise(seed);
    StateVariableFilter filter;
    const int count = SampleCount(0.06);
    Samples out(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        // High-passed noise around 9000 Hz, decaying with an 18 ms time constant and faded to 0 by
        // 60 ms.
        const double s = filter.Process(noise.White(), 9000.0, 0.7).high;
        out[static_cast<std::size_t>(i)] =
            s * std::exp(-t / 0.018) * std::min(1.0, (0.06 - t) / 0.01);
    }
    return out;
}

// std::to_string prints six decimals, so note 69 at pan 0.45 gives "pluck:69.000000:0.450000".
// Values that differ only beyond the sixth decimal share one cache entry.
std::string Key(const char* kind, double a, double b = 0.0) {
    return std::string(kind) + ":" + std::to_string(a) + ":" + std::to_string(b);
}

void WriteSong(const QDir& music, const QDir& scratch, const char* name,
               const std::vector<Samples>& channels) {
    // channels must hold left and right of equal length. The raw file is a headerless stream of
    // 32-bit floats, interleaved as channels[0] then channels[1].
    const QString raw = scratch.filePath(QString::fromLatin1(name) + QStringLiteral(".f32"));
    {
        // Scoped so the file is flushed and closed before ffmpeg opens it.
        QFile file(raw);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw std::runtime_error("cannot write " + raw.toStdString());
        std::vector<float> interleaved;
        interleaved.reserve(channels[0].size() * 2);
        for (std::size_t i = 0; i < channels[0].size(); ++i) {
            interleaved.push_back(static_cast<float>(channels[0][i]));
            interleaved.push_back(static_cast<float>(channels[1][i]));
        }
        // A short write or a failed flush throws, so ffmpeg never reads a partial file.
        const auto bytes = static_cast<qint64>(interleaved.size() * sizeof(float));
        if (file.write(reinterpret_cast<const char*>(interleaved.data()), bytes) != bytes ||
            !file.flush())
            throw std::runtime_error("cannot write " + raw.toStdString());
    }
    const QString out = music.filePath(QString::fromLatin1(name));
    // The input is described as f32le at kSampleRate with 2 channels, matching the raw file. The
    // output is a 160 kbit/s MP3 at the same rate, with metadata mapping off, ID3 tags disabled
    // and the bitexact flags set.
    try {
        RunFfmpeg({QStringLiteral("-f"),
                   QStringLiteral("f32le"),
                   QStringLiteral("-ar"),
                   QString::number(kSampleRate),
                   QStringLiteral("-ac"),
                   QStringLiteral("2"),
                   QStringLiteral("-i"),
                   raw,
                   QStringLiteral("-c:a"),
                   QStringLiteral("libmp3lame"),
                   QStringLiteral("-b:a"),
                   QStringLiteral("160k"),
                   QStringLiteral("-ar"),
                   QString::number(kSampleRate),
                   QStringLiteral("-ac"),
                   QStringLiteral("2"),
                   QStringLiteral("-map_metadata"),
                   QStringLiteral("-1"),
                   QStringLiteral("-id3v2_version"),
                   QStringLiteral("0"),
                   QStringLiteral("-write_id3v1"),
                   QStringLiteral("0"),
                   QStringLiteral("-fflags"),
                   QStringLiteral("+bitexact"),
                   QStringLiteral("-flags:a"),
                   QStringLiteral("+bitexact"),
                   QStringLiteral("-f"),
                   QStringLiteral("mp3"),
                   out},
                  QString::fromLatin1(name));
    } catch (...) {
        // The scratch file is removed whether or not the encode throws, and the exception is
        // passed on.
        QFile::remove(raw);
        throw;
    }
    QFile::remove(raw);
}

// The menu theme: slow chords, a rippling arpeggio and a few bell notes, 16 bars at 84 BPM.
std::vector<Samples> OpeningTheme() {
    // Pads and arpeggio go into separate loops so that the echo can be taken from the arpeggio
    // alone.
    ClipBank bank;
    LoopMix pads(84.0, 16);
    LoopMix arps(84.0, 16);
    // Eight chords of eight beats each fill the 64 beats of 16 bars; kE comes last, next to kAm at
    // the wrap.
    static const Chord changes[8] = {kAm, kF, kC, kG, kAm, kF, kDm, kE};
    // Each pad holds for its 8 beats and then rings another 1.4 s into the next chord; the last
    // pad wraps into the first bar.
    const double hold = pads.BeatsToSeconds(8.0);
    // Plucks are cached by note and pan, because the pan is baked into the clip.
    auto pluck = [&](double beat, int note, double gain, double pan) {
        arps.Place(bank.Get(Key("pluck", note, pan), [&] { return Panned(Pluck(note), pan); }),
                   beat, gain);
    };
    for (int c = 0; c < 8; ++c) {
        const double at = c * 8.0;
        const Chord& chord = changes[c];
        // The root an octave down plus the triad an octave up; the low root gets gain 0.3 and the
        // others 0.22.
        for (int note : {chord[0] - 12, chord[0] + 12, chord[1] + 12, chord[2] + 12})
            pads.Place(bank.Get(Key("pad", note, hold), [&] { return Pad(hold, note); }), at,
                       note < chord[0] ? 0.3 : 0.22);
        // Up and down over two octaves, in eighths.
        static const int shape[8] = {0, 1, 2, 3, 4, 3, 2, 1};
        for (int step = 0; step < 16; ++step) {
            // k of 0 to 2 picks a chord tone, and k / 3 adds an octave for 3 and 4; every note is
            // then raised an octave. For kAm, k = 0 gives 69, k = 3 gives 81 and k = 4 gives 84.
            const int k = shape[step % 8];
            const int note = chord[static_cast<std::size_t>(k % 3)] + 12 * (k / 3) + 12;
            // Sixteen eighths span the chord's 8 beats, alternating between pan -0.45 and 0.45.
            pluck(at + step * 0.5, note, 0.16, step % 2 ? 0.45 : -0.45);
        }
    }
    // A bell tune over the second half.
    static const int tune[] = {76, 74, 72, 71, 72, 69, 71, 68};
    // One centred bell note every 4 beats, from beat 32 (the start of bar 17) to beat 60, each two
    // octaves above the listed number's octave... transposed up 12.
    for (int i = 0; i < 8; ++i)
        pluck(32.0 + i * 4.0, tune[i] + 12, 0.12, 0.0);
    // A fresh output loop, so the pads and arps layers stay unchanged and the echo reads a dry
    // arpeggio.
    LoopMix out(84.0, 16);
    out.MixIn(pads);
    out.MixIn(arps);
    // The echo comes 1.5 beats late, with 0.35 feedback and a 0.35 send, taken from the arpeggio
    // only.
    out.Echo(1.5, 0.35, 0.35, arps);
    std::vector<Samples> channels = out.Channels();
    // Normalised only after the echo is added, so the echo counts toward the peak.
    NormalizePeak(channels, -3.0);
    return channels;
}

// The game tune: driving eighth-note bass, four-on-the-floor drums, pads and a lead, 40 bars at
// 120 BPM. The last eight bars match the first eight, so the loop's seam keeps its level.
std::vector<Samples> GameSong() {
    // 40 bars of 4 beats at 120 BPM.
    const int barsTotal = 40;
    ClipBank bank;
    LoopMix band(120.0, barsTotal);
    LoopMix leads(120.0, barsTotal);
    static const Chord verse[4] = {kAm, kF, kC, kG};
    static const Chord bridge[4] = {kDm, kF, kAm, kE};
    // A reference into the bank's map; it stays valid through the function because the bank
    // outlives it and map nodes do not move.
    const Clip& kick = bank.Get("kick", [] { return Panned(Kick(), 0.0); });
    // Two seeded variants each of snare and hat, built directly rather than through the bank.
    const Clip snares[2] = {Panned(Snare(0x5A1), 0.1), Panned(Snare(0x5A2), 0.1)};
    const Clip hats[2] = {Panned(Hat(0x4A1), 0.35), Panned(Hat(0x4A2), 0.35)};
    // The bass note length is half a beat in seconds, and Bass plays 92% of it.
    const double eighth = band.BeatsToSeconds(0.5);
    for (int bar = 0; bar < barsTotal; ++bar) {
        // bar / 8 gives 0 to 4. Section 2 (bars 16 to 23) is the bridge, and sections 1 and 3
        // carry the lead.
        const int section = bar / 8; // A, B, bridge, B, A
        const bool isBridge = section == 2;
        // The verse changes chord every bar and the bridge every two bars. Bars 16 and 17 give 8 %
        // 4 = 0, which is kDm; bars 22 and 23 give 3, which is kE.
        const Chord& chord = isBridge ? bridge[(bar / 2) % 4] : verse[bar % 4];
        const double at = bar * 4.0;
        for (int beat = 0; beat < 4; ++beat) {
            // A kick on all four beats, reduced to beats 0 and 2 in the bridge.
            if (!isBridge || beat % 2 == 0)
                band.Place(kick, at + beat, 0.9);
            // Snares fall on beats 1 and 3, where beat / 2 picks snares[0] and then snares[1];
            // they are quieter in the bridge.
            if (beat % 2 == 1)
                band.Place(snares[beat / 2], at + beat, isBridge ? 0.25 : 0.4);
            // The first hat sounds on each beat and the second, louder one on each off-beat.
            band.Place(hats[0], at + beat, 0.14);
            band.Place(hats[1], at + beat + 0.5, 0.22);
        }
        // Four snares at beats 3, 3.25, 3.5 and 3.75 of the bar, rising in gain from 0.22 to 0.40.
        if (bar % 8 == 7) // a fill into the next section, and into the top of the loop
            for (int k = 0; k < 4; ++k)
                band.Place(snares[k % 2], at + 3.0 + k * 0.25, 0.22 + 0.06 * k);
        for (int step = 0; step < 8; ++step) {
            // The root an octave below the chord root, jumping up an octave on every fourth
            // eighth: for kAm, 45, 45, 45, 57, twice per bar.
            const int note = chord[0] - 12 + (step % 4 == 3 ? 12 : 0);
            band.Place(bank.Get(Key("bass", note), [&] { return Panned(Bass(eighth, note), 0.0); }),
                       at + step * 0.5, 0.5);
        }
        // Verse pads start every bar and hold 4 beats; bridge pads start every other bar and hold
        // 8 beats. Both play the triad an octave up.
        if (!isBridge || bar % 2 == 0) {
            const double hold = band.BeatsToSeconds(isBridge ? 8.0 : 4.0);
            for (int note : chord)
                band.Place(
                    bank.Get(Key("pad", note + 12, hold), [&] { return Pad(hold, note + 12); }), at,
                    isBridge ? 0.2 : 0.14);
        }
        if (section == 1 || section == 3) {
            for (int step = 0; step < 16; ++step) {
                // (step * 3) % 4 runs 0, 3, 2, 1 over and over. k == 3 plays the root two octaves
                // up, and the other values play chord tone k an octave up.
                const int k = (step * 3) % 4;
                const int note = k == 3 ? chord[0] + 24 : chord[static_cast<std::size_t>(k)] + 12;
                const double pan = step % 2 ? 0.5 : -0.5;
                leads.Place(
                    bank.Get(Key("pluck", note, pan), [&] { return Panned(Pluck(note), pan); }),
                    at + step * 0.25, 0.09);
            }
            // Each bar plays the four-note phrase picked by bar % 4, one note per beat, an octave
            // above the listed numbers.
            static const int line[4][4] = {
                {76, 74, 72, 74}, {72, 69, 72, 76}, {79, 76, 74, 72}, {74, 71, 74, 79}};
            for (int n = 0; n < 4; ++n) {
                const int note = line[bar % 4][n] + 12;
                leads.Place(
                    bank.Get(Key("pluck", note, 0.0), [&] { return Panned(Pluck(note), 0.0); }),
                    at + n, 0.13);
            }
        }
    }
    // As in OpeningTheme, a fresh loop keeps the leads layer dry as the echo's source.
    LoopMix out(120.0, barsTotal);
    out.MixIn(band);
    out.MixIn(leads);
    // The echo of the leads alone comes 0.75 beats late, with 0.3 feedback and a 0.3 send.
    out.Echo(0.75, 0.3, 0.3, leads);
    std::vector<Samples> channels = out.Channels();
    NormalizePeak(channels, -3.0);
    return channels;
}

} // namespace

// Both directories are turned into absolute path strings, and each task builds its own QDir values
// from them. The songs go to different file names, and their scratch files (name plus ".f32")
// differ too.
void WriteMusic(const QDir& music, const QDir& scratch) {
    const QString musicPath = music.absolutePath();
    const QString scratchPath = scratch.absolutePath();
    RunInParallel(
        {[&] { WriteSong(QDir(musicPath), QDir(scratchPath), "Opening.mp3", OpeningTheme()); },
         [&] { WriteSong(QDir(musicPath), QDir(scratchPath), "Song1.mp3", GameSong()); }});
}

} // namespace assetgen

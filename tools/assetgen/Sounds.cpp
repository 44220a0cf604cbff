/*
 * Synthesises each sound effect as a buffer of doubles at kSampleRate and writes it as a WAV file
 * into the resources folder. Most effects build a per-sample lambda and pass it to Render, which
 * calls it once per sample in time order. The oscillators, filters and noise sources captured by
 * reference therefore advance exactly one step per call. Finish then sets the peak level and fades
 * both edges. Blast is a shared recipe driven by BlastShape; it returns an unfinished buffer so
 * ShipBoom and RollingBlast can mix in more layers before finishing. FlyBy alone yields two
 * channels, normalised together, and fixed seeds make every run produce identical audio.
 */
#include "tools/assetgen/Generators.h"

#include "tools/assetgen/SynthCore.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace assetgen {

namespace {

// Renders `seconds` of mono sound sample by sample; `fn` gets the time in seconds.
Samples Render(double seconds, const std::function<double(double)>& fn) {
    // SampleCount rounds to the nearest sample, so 0.2 s gives 8820 samples.
    Samples out(static_cast<std::size_t>(SampleCount(seconds)));
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = fn(static_cast<double>(i) / kSampleRate);
    return out;
}

// Linear ramp that reaches 1 after `seconds` and then holds; with 0.002 s it reaches full level
// after about 88 samples.
double Attack(double t, double seconds) {
    return std::min(1.0, t / seconds);
}
// Exponential fall with time constant `tau`: at t = tau it is about 0.37, at 3 tau about 0.05.
double Decay(double t, double tau) {
    return std::exp(-t / tau);
}
// 1 before `start`, falling linearly to 0 at `end`.
double Release(double t, double start, double end) {
    // Needs end > start. For example, Release(0.35, 0.3, 0.4) gives 1 - 0.05 / 0.1 = 0.5.
    return t <= start ? 1.0 : std::max(0.0, 1.0 - (t - start) / (end - start));
}

// Gain is applied before the fades, and the fades only scale samples down, so the final peak never
// exceeds `peakDbfs`.
Samples Finish(Samples s, double peakDbfs) {
    NormalizePeak(s, peakDbfs);
    ApplyEdgeFades(s);
    return s;
}

Samples Zap() {
    Oscillator osc;
    NoiseSource noise(0x5400);
    StateVariableFilter filter;
    return Finish(Render(0.2,
                         [&](double t) {
                             // Pitch starts at 1900 + 260 = 2160 Hz and falls toward 260 Hz,
                             // mostly within the first 0.1 s.
                             const double hz = 1900.0 * std::exp(-t / 0.045) + 260.0;
                             const double p = osc.Step(hz);
                             const double tone = 0.6 * SquareWave(p, 0.3) + 0.4 * SawWave(p);
                             // The hiss has a 12 ms time constant, so it only colours the attack.
                             const double hiss = noise.White() * Decay(t, 0.012) * 0.6;
                             // The low-pass cut-off sweeps from 7000 Hz down to 3000 Hz at the 0.2
                             // s end.
                             const double v = filter.Process(tone + hiss, 7000.0 - t * 20000.0).low;
                             return v * Attack(t, 0.002) * Decay(t, 0.065);
                         }),
                  -12.0);
}

Samples Chirp() {
    Oscillator osc;
    return Finish(Render(0.14,
                         [&](double t) {
                             // Exponential sweep from 900 Hz at t = 0 to 2400 Hz at t = 0.14, the
                             // full length, so pitch rises by equal intervals per unit of time.
                             const double hz = 900.0 * std::pow(2400.0 / 900.0, t / 0.14);
                             const double p = osc.Step(hz);
                             // SineWave(2 * p) sounds an octave above the triangle, reusing the
                             // same phase.
                             const double v = 0.7 * TriangleWave(p) + 0.3 * SineWave(2 * p);
                             return v * Attack(t, 0.003) * Decay(t, 0.05);
                         }),
                  -15.0);
}

Samples Blip() {
    Oscillator osc;
    OnePoleLowPass lp;
    return Finish(Render(0.09,
                         [&](double t) {
                             // Two notes: 660 Hz, then 990 Hz from 45 ms on. `local` restarts the
                             // envelope for the second note.
                             const bool second = t >= 0.045;
                             const double local = second ? t - 0.045 : t;
                             // The single oscillator keeps its phase across the pitch change, so
                             // the switch causes no waveform jump.
                             const double p = osc.Step(second ? 990.0 : 660.0);
                             const double env = Attack(local, 0.002) * Decay(local, 0.025);
                             return lp.Process(SquareWave(p), 4500.0) * env;
                         }),
                  -18.0);
}

Samples FallingWhistle() {
    Oscillator osc;
    NoiseSource noise(0xB0B);
    StateVariableFilter filter;
    return Finish(Render(0.4,
                         [&](double t) {
                             // Pitch wobbles by ±2 % at 14 Hz.
                             const double vibrato = 1.0 + 0.02 * std::sin(kTwoPi * 14.0 * t);
                             // Falls exponentially from 2400 Hz to 520 Hz over the 0.4 s length,
                             // then the vibrato scales it.
                             const double hz =
                                 (2400.0 * std::pow(520.0 / 2400.0, t / 0.4)) * vibrato;
                             const double tone = SineWave(osc.Step(hz));
                             // The noise is band-passed at the current tone pitch; resonance 4
                             // narrows the band so the breath follows the whistle.
                             const double air = filter.Process(noise.White(), hz, 4.0).band * 0.25;
                             return (tone + air) * Attack(t, 0.01) * Release(t, 0.3, 0.4);
                         }),
                  -6.0);
}

Samples LockOnBeeps() {
    struct Beep {
        double start, length, hz;
    };
    // Each entry is a start time, a duration in seconds and a pitch. The entries do not overlap,
    // so at most one of them sets `v` for any sample.
    static const Beep beeps[] = {{0.0, 0.06, 1760.0},
                                 {0.15, 0.06, 1760.0},
                                 {0.27, 0.05, 1760.0},
                                 {0.36, 0.05, 1760.0},
                                 {0.44, 0.2, 2350.0}};
    Oscillator osc;
    OnePoleLowPass lp;
    return Finish(
        Render(
            0.66,
            [&](double t) {
                double v = 0.0;
                // The oscillator only steps while a beep is sounding, so its phase carries over
                // from one beep to the next.
                for (const Beep& b : beeps) {
                    const double local = t - b.start;
                    if (local < 0.0 || local > b.length)
                        continue;
                    // 4 ms linear ramps at both ends of each beep; for example, local = 0.002
                    // gives a gate of 0.5.
                    const double gate = std::min({1.0, local / 0.004, (b.length - local) / 0.004});
                    v = SquareWave(osc.Step(b.hz), 0.4) * gate;
                }
                // The low-pass runs on every sample, including silent ones, so its state settles
                // back to zero between beeps.
                return lp.Process(v, 5000.0);
            }),
        -6.0);
}

// A blast: filtered noise whose cut-off falls, a low thump, and crackle.
struct BlastShape {
    double length;
    double noiseTau;
    double cutoffStart, cutoffEnd;
    // Thump pitch glides from thumpStartHz to thumpEndHz with time constant 0.6 × thumpTau, while
    // its amplitude decays with thumpTau.
    double thumpStartHz, thumpEndHz, thumpTau, thumpLevel;
    // Scales the per-sample chance of a crackle click, which also fades with noiseTau.
    double crackle;
    std::uint64_t seed;
};

// The buffer is returned unnormalised; each caller runs Finish once all layers are mixed.
Samples Blast(const BlastShape& s) {
    NoiseSource noise(s.seed);
    StateVariableFilter filter;
    OnePoleLowPass rumble;
    Oscillator thump;
    return Render(s.length, [&](double t) {
        const double u = t / s.length;
        // Geometric glide over the length. For SoftPop, 3200 Hz falls to 250 Hz, passing sqrt(3200
        // × 250) ≈ 894 Hz halfway through.
        const double cutoff = s.cutoffStart * std::pow(s.cutoffEnd / s.cutoffStart, u);
        const double body =
            filter.Process(noise.White() * 0.7 + noise.Brown() * 0.5, cutoff, 0.9).low;
        const double low = rumble.Process(noise.Brown(), 120.0) * 2.0;
        const double hz =
            s.thumpEndHz + (s.thumpStartHz - s.thumpEndHz) * Decay(t, s.thumpTau * 0.6);
        const double boom = SineWave(thump.Step(hz)) * Decay(t, s.thumpTau) * s.thumpLevel;
        double crack = 0.0;
        // The click test draws from the same generator as White and Brown, so adding or removing
        // draws changes the whole noise stream. With HeavyBoom's 0.004 there are about 176 clicks
        // per second at the start.
        if (noise.Random().Next() < s.crackle * Decay(t, s.noiseTau))
            crack = noise.White() * 1.5;
        const double env =
            Attack(t, 0.003) * Decay(t, s.noiseTau) * Release(t, s.length * 0.8, s.length);
        // The boom is kept outside the noise decay envelope; only the final 20 % release fades it.
        return (body + low * 0.6 + crack) * env + boom * Release(t, s.length * 0.8, s.length);
    });
}

Samples SoftPop() {
    // Fields in BlastShape order: length, noiseTau, cutoff start and end, thump start and end Hz,
    // thumpTau, thumpLevel, crackle, seed.
    return Finish(Blast({0.42, 0.1, 3200.0, 250.0, 120.0, 45.0, 0.08, 0.9, 0.002, 0x50F7}), -12.0);
}

Samples HeavyBoom() {
    return Finish(Blast({1.3, 0.38, 4200.0, 140.0, 80.0, 30.0, 0.3, 1.1, 0.004, 0xB00A}), -6.0);
}

Samples ShipBoom() {
    Samples crack = Blast({1.5, 0.45, 6000.0, 180.0, 95.0, 32.0, 0.35, 1.0, 0.006, 0x5E1F});
    // A falling metallic ring: the hull coming apart.
    Oscillator ring;
    for (std::size_t i = 0; i < crack.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        // The ring falls from 710 Hz toward 90 Hz.
        const double hz = 620.0 * std::exp(-t / 0.6) + 90.0;
        crack[i] += 0.25 * TriangleWave(ring.Step(hz)) * Decay(t, 0.35) * Attack(t, 0.02);
    }
    return Finish(crack, -6.0);
}

Samples RollingBlast() {
    const double length = 3.0;
    // Zero-filled so the staggered hits can be summed into it.
    Samples out(static_cast<std::size_t>(SampleCount(length)), 0.0);
    struct Hit {
        double at, level, tau;
    };
    static const Hit hits[] = {
        {0.0, 1.0, 0.5}, {0.35, 0.8, 0.45}, {0.8, 0.9, 0.6}, {1.3, 0.6, 0.5}, {1.75, 0.5, 0.7}};
    // The seed is incremented per hit, so each of the five blasts gets its own noise.
    std::uint64_t seed = 0x3A7;
    for (const Hit& h : hits) {
        Samples boom =
            Blast({length - h.at, h.tau, 5000.0, 120.0, 70.0, 28.0, 0.35, 1.2, 0.005, seed++});
        const std::size_t offset = static_cast<std::size_t>(SampleCount(h.at));
        // Both lengths are rounded separately, so offset + boom.size() can exceed out.size() by
        // one; the bound drops that overhang.
        for (std::size_t i = 0; i < boom.size() && offset + i < out.size(); ++i)
            out[offset + i] += boom[i] * h.level;
    }
    // The long tail of the wreck rumbling away.
    NoiseSource noise(0x7A11);
    OnePoleLowPass lp;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        // The rumble fades in over 0.3 s and fades out linearly from 1.0 s to the end.
        out[i] += lp.Process(noise.Brown(), 90.0) * 2.5 * Attack(t, 0.3) * Release(t, 1.0, length);
    }
    return Finish(out, -6.0);
}

Samples RisingShimmer() {
    Oscillator voices[5];
    // Ratios around 1.0 give a ±0.6 % chorus; 2.003 is a slightly sharp octave and 1.5 is a fifth.
    static const double detune[5] = {1.0, 1.006, 0.994, 2.003, 1.5};
    static const double level[5] = {1.0, 0.8, 0.8, 0.35, 0.3};
    return Finish(Render(0.7,
                         [&](double t) {
                             // Rises two octaves, from 300 Hz to 1200 Hz, over 0.7 s.
                             const double base = 300.0 * std::pow(4.0, t / 0.7);
                             double v = 0.0;
                             for (int i = 0; i < 5; ++i)
                                 v += level[i] * SineWave(voices[i].Step(base * detune[i]));
                             // Amplitude swings between 0.5 and 1.0 at 18 Hz.
                             const double tremolo = 0.75 + 0.25 * std::sin(kTwoPi * 18.0 * t);
                             return v * tremolo * Attack(t, 0.12) * Release(t, 0.5, 0.7);
                         }),
                  -6.0);
}

Samples Ping() {
    Oscillator carrier;
    Oscillator modulator;
    return Finish(Render(0.25,
                         [&](double t) {
                             // The modulation index starts at 3 and decays with a 40 ms time
                             // constant, so a bright attack settles toward a plain sine.
                             const double index = 3.0 * Decay(t, 0.04);
                             // Modulator at 1.41 × the carrier, an inharmonic ratio that gives a
                             // metallic edge.
                             const double m = SineWave(modulator.Step(1400.0 * 1.41));
                             const double p = carrier.Step(1400.0);
                             // Phase modulation: the modulator is added, in radians, to the
                             // carrier's phase.
                             return std::sin(kTwoPi * p + index * m) * Attack(t, 0.001) *
                                    Decay(t, 0.07);
                         }),
                  -6.0);
}

// Bell-like note: a few inharmonic partials that die away at different rates.
double Bell(double t, double hz) {
    // Negative t is silent, so callers delay a note by passing t minus its start time.
    if (t < 0.0)
        return 0.0;
    // Partials at 1, 2.76 and 5.4 × hz; the higher ones die faster (0.25, 0.08, 0.04 s). Phase is
    // hz × t because pitch is constant.
    return (SineWave(hz * t) * Decay(t, 0.25) + 0.4 * SineWave(hz * 2.76 * t) * Decay(t, 0.08) +
            0.2 * SineWave(hz * 5.4 * t) * Decay(t, 0.04)) *
           Attack(t, 0.002);
}

// Soft organ-ish note for chords and arpeggios.
double Tone(double t, double hz, double length) {
    if (t < 0.0 || t > length)
        return 0.0;
    // 6 ms attack, then a 20 ms linear fade ending at `length`.
    const double env = Attack(t, 0.006) * std::min(1.0, (length - t) / 0.02);
    return (SineWave(hz * t) + 0.35 * SineWave(2.0 * hz * t) + 0.15 * TriangleWave(3.0 * hz * t)) *
           env;
}

Samples SavedChord() {
    // MIDI notes: a root, major third, fifth and octave.
    static const double notes[] = {72, 76, 79, 84};
    return Finish(Render(1.0,
                         [&](double t) {
                             double v = 0.0;
                             for (int i = 0; i < 4; ++i) {
                                 // Notes enter 60 ms apart, as a strum.
                                 const double local = t - i * 0.06;
                                 // `max` keeps the decay at 1 before a note starts; Tone already
                                 // returns 0 there.
                                 v += Tone(local, NoteHz(notes[i]), 1.0) *
                                      Decay(std::max(0.0, local), 0.5);
                             }
                             return v * Release(t, 0.8, 1.0);
                         }),
                  -6.0);
}

Samples Chime() {
    return Finish(Render(0.35,
                         [&](double t) {
                             // The second bell enters 70 ms later, seven semitones up, at 0.8
                             // level.
                             return (Bell(t, NoteHz(88)) + 0.8 * Bell(t - 0.07, NoteHz(95))) *
                                    Release(t, 0.25, 0.35);
                         }),
                  -6.0);
}

Samples RisingArpeggio() {
    static const double notes[] = {84, 88, 91, 96};
    OnePoleLowPass lp;
    return Finish(Render(0.42,
                         [&](double t) {
                             double v = 0.0;
                             for (int i = 0; i < 4; ++i) {
                                 const double local = t - i * 0.07;
                                 // Each note lasts 140 ms and starts 70 ms after the previous one,
                                 // so neighbouring notes overlap by half.
                                 if (local < 0.0 || local > 0.14)
                                     continue;
                                 const double hz = NoteHz(notes[i]);
                                 v += (0.6 * SquareWave(hz * local) + 0.4 * SineWave(hz * local)) *
                                      Decay(local, 0.06) * Attack(local, 0.003);
                             }
                             // A bell on note 103 enters at 210 ms and bypasses the low-pass.
                             return lp.Process(v, 6000.0) + 0.3 * Bell(t - 0.21, NoteHz(103));
                         }),
                  -6.0);
}

Samples FallingNotes() {
    return Finish(Render(0.42,
                         [&](double t) {
                             // Note 79 for the first 0.18 s, then note 72.
                             const bool second = t >= 0.18;
                             const double local = second ? t - 0.18 : t;
                             const double note = second ? 72.0 : 79.0;
                             // The second note sags by up to 0.6 semitone over 0.24 s; at local =
                             // 0.12 the sag is 0.3 semitone.
                             const double droop = second ? -0.6 * local / 0.24 : 0.0;
                             const double hz = NoteHz(note + droop);
                             const double length = second ? 0.24 : 0.17;
                             return TriangleWave(hz * local) * Attack(local, 0.004) *
                                    std::min(1.0, (length - local) / 0.02) *
                                    Decay(local, second ? 0.2 : 0.3);
                         }),
                  -6.0);
}

Samples Klaxon() {
    Oscillator osc;
    StateVariableFilter filter;
    return Finish(
        Render(1.0,
               [&](double t) {
                   // Eight 125 ms segments alternate between 880 Hz (even) and 660 Hz (odd).
                   const int segment = static_cast<int>(t / 0.125);
                   const double local = t - segment * 0.125;
                   const double hz =
                       (segment % 2 ? 660.0 : 880.0) * (1.0 - 0.03 * Decay(local, 0.015));
                   const double v = SawWave(osc.Step(hz));
                   // 5 ms ramps at each segment edge avoid clicks at the pitch switches.
                   const double gate = std::min({1.0, local / 0.005, (0.125 - local) / 0.005});
                   // A band-pass at 1800 Hz with resonance 1.6 gives the saw a horn-like tone.
                   return filter.Process(v, 1800.0, 1.6).band * gate;
               }),
        -6.0);
}

std::vector<Samples> FlyBy() {
    const double length = 4.0;
    const double pass = 1.6; // closest approach, in step with the splash movie
    const double speed = 180.0;
    const double height = 25.0;
    const double sound = 343.0;
    NoiseSource noise(0xF1B7);
    StateVariableFilter filter;
    Oscillator engine;
    Oscillator whine;
    Samples left(static_cast<std::size_t>(SampleCount(length)));
    Samples right(left.size());
    for (std::size_t i = 0; i < left.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        // Position along the flight path in metres; negative before the closest approach, positive
        // after it.
        const double x = speed * (t - pass);
        const double distance = std::hypot(x, height);
        const double approach = -speed * x / distance; // > 0 while closing in
        // The closing speed is scaled by 0.9. At t = 0, x = -288 and the factor is about 343 /
        // 181.6 ≈ 1.89; it drops below 1 once the source recedes.
        const double doppler = sound / (sound - approach * 0.9);
        // 1 when directly overhead (distance = height). At twice the height it is 1 / (1 + 4 ×
        // 0.35) ≈ 0.42.
        const double loud = 1.0 / (1.0 + (distance / height) * (distance / height) * 0.35);
        const double rush =
            filter.Process(noise.White(), 900.0 * doppler + 2500.0 * loud, 1.2).band;
        const double hum = 0.45 * SawWave(engine.Step(95.0 * doppler)) +
                           0.2 * SineWave(whine.Step(1250.0 * doppler));
        const double v = (rush * 1.4 + hum * 0.6) * loud * Release(t, 3.3, length);
        // Pan goes from 0 (left) to 1 (right) as x passes zero, eased by tanh over roughly ±60 m.
        const double pan = 0.5 + 0.5 * std::tanh(x / 60.0);
        // Equal-power panning: at pan 0.5 both channels get cos(π/4) ≈ 0.707.
        left[i] = v * std::cos(pan * kTwoPi / 4.0);
        right[i] = v * std::sin(pan * kTwoPi / 4.0);
    }
    std::vector<Samples> channels{left, right};
    // One shared gain for both channels keeps the left–right balance.
    NormalizePeak(channels, -6.0);
    for (Samples& c : channels)
        ApplyEdgeFades(c);
    return channels;
}

} // namespace

void WriteSounds(const QDir& resources) {
    // Wraps a mono buffer as a single-channel list for WriteWav.
    auto mono = [&](const char* name, Samples s) {
        WriteWav(resources.filePath(QString::fromLatin1(name)), {std::move(s)});
    };
    mono("Shoot1.wav", Zap());
    mono("shoot8.WAV", Chirp());
    mono("newenemy.wav", Blip());
    mono("sbluebomb.WAV", FallingWhistle());
    mono("heat seeker.wav", LockOnBeeps());
    mono("softexplode.wav", SoftPop());
    mono("enemyexplode2.wav", HeavyBoom());
    mono("shipexplode.wav", ShipBoom());
    mono("smothershipexplode.wav", RollingBlast());
    mono("raiseshields.wav", RisingShimmer());
    mono("HitShield.wav", Ping());
    mono("LastShieldSurvives.wav", SavedChord());
    mono("NewBonus.wav", Chime());
    mono("GotBonus.wav", RisingArpeggio());
    mono("MissedBonus.wav", FallingNotes());
    mono("WarningAlarm.wav", Klaxon());
    // The only two-channel file; it passes FlyBy's channel pair as is.
    WriteWav(resources.filePath(QStringLiteral("sshipflyby.wav")), FlyBy());
}

} // namespace assetgen

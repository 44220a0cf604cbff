#pragma once

#include "tools/assetgen/SynthRandom.h"

#include <QString>

#include <cmath>
#include <numbers>
#include <vector>

// Audio building blocks for the effect sounds and the music: oscillators, filters, envelopes and
// a 16-bit PCM WAV writer. Everything is plain arithmetic on doubles, so a seed fixes the sound.
namespace assetgen {

inline constexpr int kSampleRate = 44100;
inline constexpr double kTwoPi = 2.0 * std::numbers::pi;

using Samples = std::vector<double>;

inline int SampleCount(double seconds) {
    return static_cast<int>(std::lround(seconds * kSampleRate));
}
inline double DbToGain(double db) {
    return std::pow(10.0, db / 20.0);
}
// Equal-tempered pitch of a MIDI note number (69 = A 440 Hz).
inline double NoteHz(double note) {
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

// Waveforms of a phase counted in cycles.
inline double SineWave(double phase) {
    return std::sin(kTwoPi * phase);
}
inline double SawWave(double phase) {
    return 2.0 * (phase - std::floor(phase)) - 1.0;
}
inline double SquareWave(double phase, double duty = 0.5) {
    return (phase - std::floor(phase)) < duty ? 1.0 : -1.0;
}
inline double TriangleWave(double phase) {
    const double p = phase - std::floor(phase);
    return p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p;
}

// A phase accumulator: call Step with the current frequency once per sample.
class Oscillator {
public:
    double Step(double hz) {
        const double phase = mPhase;
        mPhase += hz / kSampleRate;
        mPhase -= std::floor(mPhase);
        return phase;
    }
    void Reset(double phase = 0.0) { mPhase = phase; }

private:
    double mPhase = 0.0;
};

// Two-pole state-variable filter (Chamberlin, oversampled twice for stable high cut-offs).
class StateVariableFilter {
public:
    struct Output {
        double low, band, high;
    };
    Output Process(double input, double cutoffHz, double resonance = 0.7);

private:
    double mLow = 0.0;
    double mBand = 0.0;
};

class OnePoleLowPass {
public:
    double Process(double input, double cutoffHz) {
        const double a = 1.0 - std::exp(-kTwoPi * cutoffHz / kSampleRate);
        mState += (input - mState) * a;
        return mState;
    }

private:
    double mState = 0.0;
};

// Seeded white and brown noise.
class NoiseSource {
public:
    explicit NoiseSource(std::uint64_t seed) : mRandom(seed) {}
    double White() { return mRandom.Signed(); }
    double Brown() {
        mBrown = (mBrown + 0.02 * mRandom.Signed()) * 0.998;
        return mBrown * 3.5;
    }
    SynthRandom& Random() { return mRandom; }

private:
    SynthRandom mRandom;
    double mBrown = 0.0;
};

// Linear fade-in and fade-out at both ends, so that no sound starts or stops with a click.
void ApplyEdgeFades(Samples& samples, double seconds = 0.005);
// Scales so that the loudest sample sits at `peakDbfs`.
void NormalizePeak(Samples& samples, double peakDbfs);
void NormalizePeak(std::vector<Samples>& channels, double peakDbfs);
double PeakOf(const Samples& samples);

// 16-bit PCM WAV, 44.1 kHz, one channel per entry (all the same length); raises on failure.
void WriteWav(const QString& path, const std::vector<Samples>& channels);

} // namespace assetgen

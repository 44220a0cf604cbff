/*
 * Implements the out-of-line synth helpers: the filter step, peak normalisation, edge fades and
 * the 16-bit PCM WAV writer. Sounds are rendered as doubles, normalised, faded, then quantised and
 * interleaved frame by frame into one little-endian file buffer that is written in a single call.
 */
#include "tools/assetgen/SynthCore.h"

#include <QFile>

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace assetgen {

// Two filter passes per sample, so the coefficient uses twice the sample rate: 1000 Hz gives x ≈
// 0.0356 and f ≈ 0.0712.
StateVariableFilter::Output StateVariableFilter::Process(double input, double cutoffHz,
                                                         double resonance) {
    // 2 sin(x) by its series: x stays below 0.38 here, where three terms are exact to 1e-5.
    const double x =
        std::numbers::pi * std::clamp(cutoffHz, 10.0, kSampleRate * 0.24) / (2.0 * kSampleRate);
    const double x2 = x * x;
    const double f = 2.0 * x * (1.0 - x2 / 6.0 * (1.0 - x2 / 20.0));
    // For example, the default resonance 0.7 gives damping ≈ 1.43 and resonance 4 gives 0.25;
    // anything at or below 0.5 gives 2.
    const double damping = std::clamp(1.0 / std::max(resonance, 0.5), 0.05, 2.0);
    double high = 0.0;
    // The same input is fed to both passes; `high` comes from the second pass.
    for (int pass = 0; pass < 2; ++pass) {
        mLow += f * mBand;
        high = input - mLow - damping * mBand;
        mBand += f * high;
    }
    return {mLow, mBand, high};
}

void ApplyEdgeFades(Samples& samples, double seconds) {
    // With the default 5 ms this is 221 samples. It is capped at half the buffer so the two fades
    // never cross, and a buffer of fewer than 2 samples is left alone.
    const int n = std::min(static_cast<int>(samples.size()) / 2, SampleCount(seconds));
    for (int i = 0; i < n; ++i) {
        // Gain runs from 0 toward 1, so the first and last samples become exactly 0.
        const double g = static_cast<double>(i) / n;
        samples[static_cast<std::size_t>(i)] *= g;
        samples[samples.size() - 1 - static_cast<std::size_t>(i)] *= g;
    }
}

double PeakOf(const Samples& samples) {
    double peak = 0.0;
    for (double s : samples)
        peak = std::max(peak, std::abs(s));
    return peak;
}

void NormalizePeak(Samples& samples, double peakDbfs) {
    const double peak = PeakOf(samples);
    // An empty or silent buffer is left as it is, which also avoids dividing by zero.
    if (peak <= 0.0)
        return;
    const double gain = DbToGain(peakDbfs) / peak;
    for (double& s : samples)
        s *= gain;
}

void NormalizePeak(std::vector<Samples>& channels, double peakDbfs) {
    double peak = 0.0;
    for (const Samples& c : channels)
        peak = std::max(peak, PeakOf(c));
    if (peak <= 0.0)
        return;
    const double gain = DbToGain(peakDbfs) / peak;
    for (Samples& c : channels)
        for (double& s : c)
            s *= gain;
}

void WriteWav(const QString& path, const std::vector<Samples>& channels) {
    if (channels.empty())
        throw std::logic_error("a sound needs a channel");
    // The frame count comes from the first channel; every other channel must be at least that
    // long.
    const std::size_t frames = channels.front().size();
    const auto channelCount = static_cast<std::uint16_t>(channels.size());
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(frames * channelCount * 2);
    QByteArray out;
    out.reserve(static_cast<qsizetype>(44 + dataBytes));
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.append(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto u16 = [&](std::uint16_t v) {
        out.append(static_cast<char>(v & 0xFF));
        out.append(static_cast<char>(v >> 8));
    };
    out.append("RIFF");
    // RIFF size is the file length minus 8: 36 header bytes after this field plus the data.
    u32(36 + dataBytes);
    out.append("WAVEfmt ");
    u32(16);
    u16(1); // PCM
    u16(channelCount);
    u32(kSampleRate);
    u32(kSampleRate * channelCount * 2);
    u16(static_cast<std::uint16_t>(channelCount * 2));
    u16(16);
    out.append("data");
    u32(dataBytes);
    for (std::size_t i = 0; i < frames; ++i)
        for (const Samples& c : channels) {
            // Clamped, then scaled so -1 maps to -32767 rather than -32768.
            const double v = std::clamp(c[i], -1.0, 1.0) * 32767.0;
            // Casting through int16 keeps the two's-complement bits for the little-endian write.
            u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v))));
        }
    QFile file(path);
    // Throws if the file fails to open, is written short, or fails to flush.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(out) != out.size() ||
        !file.flush())
        throw std::runtime_error("cannot write " + path.toStdString());
}

} // namespace assetgen

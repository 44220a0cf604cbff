/*
 * Supplies deterministic random numbers and 2D noise for the asset generator. Each SynthRandom
 * method draws from NextBits, so every call advances one shared state, and the order of calls
 * fixes the values returned. HashCell, ValueNoise and FractalNoise keep no state: the same
 * coordinates and seed always give the same value. ValueNoise interpolates hashed lattice corners,
 * and FractalNoise sums octaves of it. Clamp01 and SmoothStep are shaping helpers.
 */
#pragma once

#include <cmath>
#include <cstdint>

// The generator's own random numbers and noise. The standard distributions differ between
// library versions, so everything here is spelled out: one seed gives the same art everywhere.
namespace assetgen {

class SynthRandom {
public:
    explicit SynthRandom(std::uint64_t seed)
        : mState(seed * 0x9E3779B97F4A7C15ull + 0x1234567ull) {}

    std::uint64_t NextBits() {
        // splitmix64
        std::uint64_t z = (mState += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    double Next() { return static_cast<double>(NextBits() >> 11) * (1.0 / 9007199254740992.0); }
    double Range(double low, double high) { return low + (high - low) * Next(); }
    // Truncation gives an integer in [0, n) for positive n.
    int Below(int n) { return static_cast<int>(Next() * n); }
    // Uniform in [-1, 1).
    double Signed() { return Next() * 2.0 - 1.0; }

private:
    std::uint64_t mState;
};

inline std::uint32_t HashCell(std::int64_t x, std::int64_t y, std::uint32_t seed) {
    std::uint64_t h = static_cast<std::uint64_t>(x) * 0x8DA6B343ull ^
                      static_cast<std::uint64_t>(y) * 0xD8163841ull ^ seed * 0xCB1AB31Full;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    // Only the low 32 bits of the mixed value are kept.
    return static_cast<std::uint32_t>(h);
}

// Smooth value noise in [0, 1] on a unit lattice.
inline double ValueNoise(double x, double y, std::uint32_t seed) {
    const double fx = std::floor(x);
    const double fy = std::floor(y);
    const auto ix = static_cast<std::int64_t>(fx);
    const auto iy = static_cast<std::int64_t>(fy);
    double tx = x - fx;
    double ty = y - fy;
    // Smoothstep easing flattens the slope at cell edges; for example, tx = 0.25 becomes 0.15625.
    tx = tx * tx * (3.0 - 2.0 * tx);
    ty = ty * ty * (3.0 - 2.0 * ty);
    auto corner = [&](std::int64_t cx, std::int64_t cy) {
        // Maps the 32-bit hash to [0, 1].
        return HashCell(cx, cy, seed) * (1.0 / 4294967295.0);
    };
    const double a = corner(ix, iy);
    const double b = corner(ix + 1, iy);
    const double c = corner(ix, iy + 1);
    const double d = corner(ix + 1, iy + 1);
    // Bilinear blend: interpolate along x on the lower and upper rows, then between the two rows
    // along y.
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

// Fractal sum of value noise, normalised to [0, 1].
inline double FractalNoise(double x, double y, std::uint32_t seed, int octaves) {
    double sum = 0.0;
    double weight = 1.0;
    double total = 0.0;
    for (int o = 0; o < octaves; ++o) {
        // Each octave gets its own seed, offset by 101 per octave.
        sum += ValueNoise(x, y, seed + static_cast<std::uint32_t>(o) * 101u) * weight;
        total += weight;
        weight *= 0.5;
        // A factor of 2.03 rather than exactly 2 keeps octave lattices from lining up.
        x *= 2.03;
        y *= 2.03;
    }
    // Needs octaves of at least 1, since `total` is the divisor.
    return sum / total;
}

inline double Clamp01(double v) {
    return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v);
}

inline double SmoothStep(double edge0, double edge1, double v) {
    const double t = Clamp01((v - edge0) / (edge1 - edge0));
    // For example, SmoothStep(0, 1, 0.25) = 0.0625 × 2.5 = 0.15625.
    return t * t * (3.0 - 2.0 * t);
}

} // namespace assetgen

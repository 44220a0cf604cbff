#pragma once

#include <cstdint>
#include <random>
#include <source_location>
#include <string>
#include <vector>

namespace platform {

// A generator the game makes and keeps. The mapping from raw 64-bit draws to ranges is our own,
// so a seed gives the same numbers whatever standard library the program is built with.
class Random final {
public:
    // Seeded from the system's entropy, or, after UseTestSeed, from the test seed and the order
    // in which generators are made.
    Random();
    // A fixed stream, for tools and tests that want one outside the test-seed order.
    explicit Random(std::uint64_t seed);

    // A whole number from lo to hi, both included. hi < lo gives lo (and still uses one draw).
    int InRange(int lo, int hi, std::source_location site = std::source_location::current());
    // A number in [0, 1).
    double Number(std::source_location site = std::source_location::current());

    // Every Random made afterwards, and the Rnd() stream from now on, derive from seed.
    static void UseTestSeed(std::uint64_t seed);
    static void ClearTestSeed();

    enum class DrawKind { InRange, Number, Rnd };
    struct Draw {
        DrawKind kind;
        std::string site; // "file:line"
        int lo = 0;
        int hi = 0;
        double result = 0;
    };
    // Records every draw from now until StopDrawLog; the log starts empty.
    static void StartDrawLog();
    static void StopDrawLog();
    static const std::vector<Draw>& DrawLog();

private:
    friend double Rnd(std::source_location site);
    std::uint64_t Below(std::uint64_t span);

    std::mt19937_64 mEngine;
};

// A number in [0, 1) from the program's own uniform stream, separate from every Random.
double Rnd(std::source_location site = std::source_location::current());

} // namespace platform

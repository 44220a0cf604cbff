/*
 * Hands out 64-bit Mersenne Twister streams and maps their raw draws to ranges with its own
 * arithmetic. Normally each generator, and the shared Rnd stream, is seeded from
 * std::random_device. Once a test seed is set, each seed is a splitmix64 hash of the test seed and
 * a stream number: Rnd uses 0, and each new Random takes the next count. Every draw goes through
 * Log, which appends to a shared list only between StartDrawLog and StopDrawLog.
 */
#include "platform/input/Random.h"

#include <optional>

namespace platform {
namespace {

struct SeedState {
    std::optional<std::uint64_t> testSeed;
    std::uint64_t made = 0; // generators made since the test seed was set
    bool logging = false;
    std::vector<Random::Draw> log;
};

SeedState& State() {
    static SeedState state;
    return state;
}

// splitmix64: spreads (seed, index) pairs that differ in one bit over the whole seed space.
std::uint64_t Mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

std::uint64_t EntropySeed() {
    std::random_device device;
    // random_device returns an unsigned int, so two reads are combined to fill 64 bits.
    return (std::uint64_t(device()) << 32) ^ device();
}

// Stream 0 is Rnd's; generators count from 1.
std::uint64_t SeedFor(std::uint64_t stream) {
    auto& state = State();
    if (!state.testSeed)
        return EntropySeed();
    // The test seed is mixed before the stream number is folded in, and then mixed again, so
    // neighbouring streams get unrelated seeds.
    return Mix(Mix(*state.testSeed) ^ stream);
}

std::string SiteText(const std::source_location& site) {
    return std::string(site.file_name()) + ":" + std::to_string(site.line());
}

void Log(Random::DrawKind kind, const std::source_location& site, int lo, int hi, double result) {
    auto& state = State();
    if (state.logging)
        state.log.push_back({kind, SiteText(site), lo, hi, result});
}

double UnitInterval(std::uint64_t raw) {
    // The top 53 bits fill a double's mantissa exactly; the result never reaches 1.
    return static_cast<double>(raw >> 11) * 0x1.0p-53;
}

Random& RndStream() {
    // Built on first use: from stream 0 if a test seed is already set, and from entropy otherwise.
    // UseTestSeed later replaces it by assignment.
    static Random stream = [] {
        auto& state = State();
        return state.testSeed ? Random(SeedFor(0)) : Random();
    }();
    return stream;
}

} // namespace

Random::Random() {
    auto& state = State();
    mEngine.seed(state.testSeed ? SeedFor(++state.made) : EntropySeed());
}

Random::Random(std::uint64_t seed) : mEngine(seed) {}

std::uint64_t Random::Below(std::uint64_t span) {
    // Rejection below 2^64 mod span leaves a range that span divides, so every result is
    // equally likely.
    const std::uint64_t floor = (0 - span) % span;
    std::uint64_t raw;
    do {
        raw = mEngine();
    } while (raw < floor);
    return raw % span;
}

int Random::InRange(int lo, int hi, std::source_location site) {
    int result = lo;
    if (hi < lo) {
        // Drawing even for an empty range keeps every later draw in the same position in the
        // stream.
        mEngine();
    } else {
        // Widening to 64 bits before subtracting keeps InRange(INT_MIN, INT_MAX) from overflowing;
        // its span is 2^32.
        const auto span = static_cast<std::uint64_t>(std::int64_t(hi) - std::int64_t(lo)) + 1;
        result = static_cast<int>(std::int64_t(lo) + static_cast<std::int64_t>(Below(span)));
    }
    Log(DrawKind::InRange, site, lo, hi, result);
    return result;
}

double Random::Number(std::source_location site) {
    const double result = UnitInterval(mEngine());
    Log(DrawKind::Number, site, 0, 1, result);
    return result;
}

void Random::UseTestSeed(std::uint64_t seed) {
    auto& state = State();
    state.testSeed = seed;
    // Resetting the count gives the generators made after this call streams 1, 2 and so on, in
    // order.
    state.made = 0;
    RndStream() = Random(SeedFor(0));
}

void Random::ClearTestSeed() {
    auto& state = State();
    // Rnd keeps its current stream; only Random objects made later go back to entropy.
    state.testSeed.reset();
    state.made = 0;
}

void Random::StartDrawLog() {
    auto& state = State();
    // Starting clears the old log; stopping keeps it for DrawLog to read.
    state.log.clear();
    state.logging = true;
}

void Random::StopDrawLog() {
    State().logging = false;
}

const std::vector<Random::Draw>& Random::DrawLog() {
    return State().log;
}

double Rnd(std::source_location site) {
    const double result = UnitInterval(RndStream().mEngine());
    Log(Random::DrawKind::Rnd, site, 0, 1, result);
    return result;
}

} // namespace platform

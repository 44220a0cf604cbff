/*
 * Tests for the platform clock and random generators. The clock tests install a VirtualClock, set
 * its time in microseconds, and check Ticks and Microseconds against expected whole values. The
 * Random tests seed generators through the global test seed or a constructor seed, then compare
 * drawn sequences, value ranges and the draw log. The test seed and the draw log are shared static
 * state, so the order in which generators are created matters under a seed. The tests that set a
 * seed clear it again before they finish.
 */
#include "platform/input/Clock.h"
#include "platform/input/Random.h"
#include "platform/testing/VirtualClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <vector>

using namespace platform;
namespace pt = platform::testing;

// Ticks are sixtieths of a second, rounded down from the microsecond time. For example, 16666 µs
// gives 16666·60/1e6 = 0.99996, which is 0 ticks, while 16667 µs gives 1.00002, which is 1 tick,
// and 33334 µs gives 2.00004, which is 2 ticks.
TEST(Clock, TicksAreWholeSixtiethsOfTheVirtualTime) {
    struct Case {
        double us;
        int32_t ticks;
        double microseconds;
    };
    const Case cases[] = {
        {0, 0, 0},
        {16666, 0, 16666},
        {16667, 1, 16667},
        {16666.9, 0, 16666}, // a fractional virtual time reads as whole microseconds
        {33333, 1, 33333},
        {33334, 2, 33334},
        {1e6, 60, 1e6},
        {3600e6, 216000, 3600e6},
        {1e15, INT32_MAX, 1e15}, // far beyond the counter's range: held at its top
    };
    // While installed, Ticks and Microseconds read the virtual time. Uninstall must run at the
    // end, or the next test's check that the clock is real fails.
    pt::VirtualClock clock;
    clock.Install();
    EXPECT_TRUE(ClockIsVirtual());
    for (const auto& c : cases) {
        clock.Set(c.us);
        EXPECT_EQ(Ticks(), c.ticks) << c.us;
        EXPECT_EQ(Microseconds(), c.microseconds) << c.us;
    }
    clock.Uninstall();
    EXPECT_FALSE(ClockIsVirtual());
}

TEST(Clock, RealClockIsWholeAndMonotonic) {
    // This test depends on no virtual clock being left installed by an earlier test.
    ASSERT_FALSE(ClockIsVirtual());
    double last = Microseconds();
    int32_t lastTicks = Ticks();
    for (int i = 0; i < 1000; ++i) {
        const double now = Microseconds();
        const int32_t ticks = Ticks();
        // Even the real clock must give whole microseconds, and neither reading may go backwards
        // over 1000 rapid samples.
        EXPECT_EQ(now, std::floor(now));
        EXPECT_GE(now, last);
        EXPECT_GE(ticks, lastTicks);
        last = now;
        lastTicks = ticks;
    }
}

namespace {

// Each round records one draw of each kind, so the interleaving of instance draws and global Rnd
// draws is part of what two Draws compare on.
struct Draws {
    std::vector<int> ranges;
    std::vector<double> numbers;
    std::vector<double> rnd;
    bool operator==(const Draws&) const = default;
};

// Takes 50 rounds of InRange, Number and the global Rnd. The defaulted == then compares all three
// vectors element by element.
Draws DrawFrom(Random& r) {
    Draws d;
    for (int i = 0; i < 50; ++i) {
        d.ranges.push_back(r.InRange(-1000, 1000));
        d.numbers.push_back(r.Number());
        d.rnd.push_back(Rnd());
    }
    return d;
}

} // namespace

// A test seed fixes every generator made afterwards, by the order they are made, and Rnd.
TEST(Random, SameSeedGivesTheSameSequences) {
    // After reseeding, firstAgain and laterAgain are both created before either one draws, yet
    // they still match first and later. This shows a generator's stream is fixed by its creation
    // order, not by when it draws.
    Random::UseTestSeed(42);
    Random first;
    const Draws firstDraws = DrawFrom(first);
    Random later;
    const Draws laterDraws = DrawFrom(later);

    Random::UseTestSeed(42);
    Random firstAgain;
    Random laterAgain;
    EXPECT_EQ(DrawFrom(firstAgain), firstDraws);
    EXPECT_EQ(DrawFrom(laterAgain), laterDraws);
    EXPECT_NE(firstDraws.ranges, laterDraws.ranges) << "generators share a stream";

    Random::UseTestSeed(43);
    Random otherSeed;
    EXPECT_NE(DrawFrom(otherSeed).ranges, firstDraws.ranges);
    Random::ClearTestSeed();

    // Once the seed is cleared, two fresh generators are expected to give different ranges.
    Random unseededA, unseededB;
    EXPECT_NE(DrawFrom(unseededA).ranges, DrawFrom(unseededB).ranges);
}

TEST(Random, InRangeCoversBothEndsAndNothingElse) {
    // 100000 draws over five values expect 20000 each. The binomial spread is sqrt(100000·0.2·0.8)
    // ≈ 126, so the tolerance of 1000 is wide.
    Random::UseTestSeed(7);
    Random r;
    std::map<int, int> counts;
    for (int i = 0; i < 100000; ++i)
        ++counts[r.InRange(-2, 2)];
    // Exactly five keys, with -2 the smallest and 2 the largest, shows that both inclusive ends
    // appear and nothing outside them does.
    ASSERT_EQ(counts.size(), 5u);
    EXPECT_EQ(counts.begin()->first, -2);
    EXPECT_EQ(counts.rbegin()->first, 2);
    for (const auto& [value, count] : counts)
        EXPECT_NEAR(count, 20000, 1000) << value; // about 7 standard deviations
    Random::ClearTestSeed();
}

TEST(Random, DegenerateAndExtremeRanges) {
    struct Case {
        int lo, hi, expected;
    };
    // When hi is below lo the result is lo: 0..-1 gives 0 and 10..-10 gives 10. A single-value
    // range returns that value, even at INT_MIN.
    const Case cases[] = {{5, 5, 5}, {0, -1, 0}, {10, -10, 10}, {INT_MIN, INT_MIN, INT_MIN}};
    for (const auto& c : cases) {
        // Each call uses exactly one draw: a twin that draws once stays in step.
        Random r(99), twin(99);
        EXPECT_EQ(r.InRange(c.lo, c.hi), c.expected);
        twin.Number();
        EXPECT_EQ(r.Number(), twin.Number()) << c.lo << ".." << c.hi;
    }
    // The full int span holds 2^32 values, more than an int can count. Across 64 draws both signs
    // must still appear.
    Random wide(5);
    bool negative = false, positive = false;
    for (int i = 0; i < 64; ++i) {
        const int v = wide.InRange(INT_MIN, INT_MAX);
        negative = negative || v < 0;
        positive = positive || v > 0;
    }
    EXPECT_TRUE(negative && positive);
}

TEST(Random, NumbersStayBelowOne) {
    Random r(1);
    // lo starts at 1 and hi at 0 so the first draws replace both. Instance and global draws are
    // range-checked together, but only the instance draws feed the mean, which must be near 0.5.
    double lo = 1, hi = 0, sum = 0;
    constexpr int kCount = 100000;
    for (int i = 0; i < kCount; ++i) {
        const double a = r.Number();
        const double b = Rnd();
        lo = std::min({lo, a, b});
        hi = std::max({hi, a, b});
        sum += a;
    }
    EXPECT_GE(lo, 0.0);
    EXPECT_LT(hi, 1.0);
    EXPECT_NEAR(sum / kCount, 0.5, 0.01);
}

TEST(Random, DrawLogRecordsSiteBoundsAndResult) {
    Random r(3);
    // Only draws between StartDrawLog and StopDrawLog are recorded, in call order. That gives
    // exactly three entries, so the later InRange(1, 2) must not appear.
    Random::StartDrawLog();
    const int v = r.InRange(1, 100);
    // The logged site must name this file and the line of the InRange call directly above, so
    // these two lines must stay adjacent.
    const int line = __LINE__ - 1;
    const double n = r.Number();
    const double g = Rnd();
    Random::StopDrawLog();
    r.InRange(1, 2); // not logged

    const auto& log = Random::DrawLog();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].kind, Random::DrawKind::InRange);
    EXPECT_NE(log[0].site.find("ClockRandomTest.cpp:" + std::to_string(line)), std::string::npos)
        << log[0].site;
    EXPECT_EQ(log[0].lo, 1);
    EXPECT_EQ(log[0].hi, 100);
    EXPECT_EQ(log[0].result, v);
    EXPECT_EQ(log[1].kind, Random::DrawKind::Number);
    EXPECT_EQ(log[1].result, n);
    EXPECT_EQ(log[2].kind, Random::DrawKind::Rnd);
    EXPECT_EQ(log[2].result, g);
}

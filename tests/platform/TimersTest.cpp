/*
 * Checks when Timer actions fire, on the test harness's virtual clock and on the real clock run by
 * the Qt event loop. A timer takes a period in milliseconds and a mode: 0 stops it, 1 fires it
 * once, 2 repeats it. Each virtual-clock case arms a timer at time 0, moves the harness forward
 * with RunFor to each step's time, then compares the microsecond timestamps its action recorded.
 * Further tests cover failures from actions, the order of ties, leaving the TimerQueue on
 * destruction, and firing inside nested Qt loops.
 */
#include "platform/errors/Dispatch.h"
#include "platform/input/Clock.h"
#include "platform/testing/Harness.h"
#include "platform/threads/Thread.h"
#include "platform/timers/Timer.h"
#include "platform/timers/TimerQueue.h"

#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace platform;
namespace pt = platform::testing;

namespace {

// Periods are in milliseconds but Microseconds() and harness times are in microseconds.
constexpr double kMs = 1000.0;

// For example, Every(100000, 100000, 3) gives {100000, 200000, 300000}.
std::vector<double> Every(double first, double step, int count) {
    std::vector<double> times;
    for (int i = 0; i < count; ++i)
        times.push_back(first + step * i);
    return times;
}

struct Step {
    double at; // µs
    std::function<void(Timer&, pt::Harness&)> act;
};

// Returning true from the handler lets actions keep failing repeatedly; the fatal hook turns a
// fatal failure into a test failure, and the destructor clears both so later tests start without
// them.
struct FailureRecorder {
    std::vector<Failure> delivered;
    FailureRecorder() {
        SetFailureHandler([this](const Failure& f) {
            delivered.push_back(f);
            return true;
        });
        SetFatalFailureHook([](const Failure&) { ADD_FAILURE() << "fatal failure"; });
    }
    ~FailureRecorder() {
        SetFailureHandler({});
        SetFatalFailureHook({});
    }
};

} // namespace

// Each case arms a timer at 0, applies its steps at their times, and expects its actions at
// exactly these platform times.
TEST(Timers, FireAtTheirTimesOnTheVirtualClock) {
    struct Case {
        const char* name;
        int period;
        int mode;
        std::vector<Step> steps;
        double runFor;
        std::vector<double> expected;
        // Called with the 1-based number of actions so far, after that action's time and mode are
        // recorded.
        std::function<void(Timer&, int)> inAction = {};
    };
    const auto setMode = [](int m) { return [m](Timer& t, pt::Harness&) { t.SetMode(m); }; };
    const auto setPeriod = [](int p) { return [p](Timer& t, pt::Harness&) { t.SetPeriod(p); }; };
    // Periods under 16 ms fire every 16 ms: 1000 ms gives 62 actions at 16, 32, up to 992 ms.
    // Setting the mode or period restarts the count from that moment: mode 1 again at 3000 ms
    // fires at 7000 ms. A new period of 300 ms set at 250 ms gives 550 and 850 ms. A clock jump to
    // 450 ms fires once there, then resumes every 100 ms, with no catch-up actions.
    const Case cases[] = {
        {"repeating 100 ms over 1 s", 100, 2, {}, 1000 * kMs, Every(100 * kMs, 100 * kMs, 10)},
        {"repeating 1 ms comes every 16 ms", 1, 2, {}, 1000 * kMs, Every(16 * kMs, 16 * kMs, 62)},
        {"repeating 10 ms comes every 16 ms", 10, 2, {}, 100 * kMs, Every(16 * kMs, 16 * kMs, 6)},
        {"single 4000 ms", 4000, 1, {}, 20000 * kMs, {4000 * kMs}},
        {"single again at 3000 ms", 4000, 1, {{3000 * kMs, setMode(1)}}, 20000 * kMs, {7000 * kMs}},
        {"period 7000 set at 1000 ms",
         4000,
         1,
         {{1000 * kMs, setPeriod(7000)}},
         20000 * kMs,
         {8000 * kMs}},
        {"mode 0 at 500 ms", 4000, 1, {{500 * kMs, setMode(0)}}, 20000 * kMs, {}},
        {"retired at 500 ms stays off",
         4000,
         1,
         {{500 * kMs, [](Timer& t, pt::Harness&) { t.Retire(); }},
          {600 * kMs, setMode(2)},
          {700 * kMs, setPeriod(50)}},
         20000 * kMs,
         {}},
        {"single 1 ms", 1, 1, {}, 1000 * kMs, {1 * kMs}},
        {"single 0 ms fires at once", 0, 1, {}, 1000 * kMs, {0}},
        {"same mode again restarts the count",
         100,
         2,
         {{150 * kMs, setMode(2)}},
         1000 * kMs,
         {100 * kMs, 250 * kMs, 350 * kMs, 450 * kMs, 550 * kMs, 650 * kMs, 750 * kMs, 850 * kMs,
          950 * kMs}},
        {"new period restarts a repeating timer",
         100,
         2,
         {{250 * kMs, setPeriod(300)}},
         1000 * kMs,
         {100 * kMs, 200 * kMs, 550 * kMs, 850 * kMs}},
        {"period of a stopped timer does not start it",
         100,
         0,
         {{10 * kMs, setPeriod(5)}},
         1000 * kMs,
         {}},
        {"late repeating timer does not catch up",
         100,
         2,
         {{50 * kMs, [](Timer&, pt::Harness& h) { h.Clock().Set(450 * kMs); }}},
         800 * kMs,
         {450 * kMs, 550 * kMs, 650 * kMs, 750 * kMs}},
        {"action stops its own timer",
         100,
         2,
         {},
         1000 * kMs,
         {100 * kMs, 200 * kMs, 300 * kMs},
         [](Timer& t, int n) {
             // The third action sets mode 0, so nothing fires after 300 ms.
             if (n == 3)
                 t.SetMode(0);
         }},
        {"single action re-arms itself",
         250,
         1,
         {},
         1000 * kMs,
         {250 * kMs, 500 * kMs},
         [](Timer& t, int n) {
             // Only the first action re-arms, so there is one more action, 250 ms later.
             if (n == 1)
                 t.SetMode(1);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pt::Harness harness;
        Timer timer;
        std::vector<double> fired;
        std::vector<int> modeInside;
        timer.OnAction = [&] {
            fired.push_back(Microseconds());
            modeInside.push_back(timer.Mode());
            if (c.inAction)
                c.inAction(timer, int(fired.size()));
        };
        timer.SetPeriod(c.period);
        timer.SetMode(c.mode);
        for (const auto& step : c.steps) {
            // RunFor takes a duration, so subtracting Now() reaches the step's absolute time.
            harness.RunFor(step.at - harness.Now());
            step.act(timer, harness);
        }
        harness.RunFor(c.runFor - harness.Now());
        EXPECT_EQ(fired, c.expected);
        // A single timer already reads mode 0 inside its own action and a repeating one reads 2;
        // the next check relies on that for single timers whose action leaves the mode alone.
        for (int mode : modeInside)
            EXPECT_TRUE(mode == 0 || mode == 2) << mode;
        if (c.mode == 1 && !c.inAction) {
            EXPECT_EQ(modeInside, std::vector<int>(c.expected.size(), 0));
        }
    }
}

TEST(Timers, RaisingActionIsReportedEachTimeAndKeepsItsMode) {
    FailureRecorder recorder;
    pt::Harness harness;
    Timer timer;
    int actions = 0;
    timer.OnAction = [&] {
        ++actions;
        throw NilObjectException();
    };
    timer.SetPeriod(100);
    timer.SetMode(2);
    harness.RunFor(1000 * kMs);
    // 100 ms over 1 s gives ten actions, each throwing and each reported, while the timer stays in
    // mode 2.
    EXPECT_EQ(actions, 10);
    ASSERT_EQ(recorder.delivered.size(), 10u);
    for (const auto& f : recorder.delivered)
        EXPECT_EQ(f.kind, FailureKind::NilObject);
    EXPECT_EQ(timer.Mode(), 2);

    Timer single;
    single.OnAction = [] { throw OutOfBoundsException(); };
    single.SetPeriod(5);
    single.SetMode(1);
    harness.RunFor(1000 * kMs);
    // During the second second the repeating timer adds ten more reports and the single timer adds
    // one: 10 + 10 + 1.
    EXPECT_EQ(recorder.delivered.size(), 20u + 1u);
}

// Equal due times fire in the order the timers were made, not the order they were armed.
TEST(Timers, TiesFireInCreationOrder) {
    pt::Harness harness;
    std::vector<char> order;
    Timer first, second, third;
    first.OnAction = [&] { order.push_back('a'); };
    second.OnAction = [&] { order.push_back('b'); };
    third.OnAction = [&] { order.push_back('c'); };
    // third and second are armed at 0 for 100 ms; first is armed at 50 ms for 50 ms. All three
    // fall due at 100 ms, and they fire in declaration order even though they were armed in
    // reverse.
    third.SetPeriod(100);
    third.SetMode(1);
    second.SetPeriod(100);
    second.SetMode(1);
    harness.RunFor(50 * kMs);
    first.SetPeriod(50);
    first.SetMode(1);
    harness.RunFor(100 * kMs);
    EXPECT_EQ(order, (std::vector<char>{'a', 'b', 'c'}));
}

// Timers live in windows: destroying an armed one takes it out of the queue.
TEST(Timers, DestroyedTimerLeavesTheQueue) {
    pt::Harness harness;
    auto& queue = TimerQueue::Instance();
    const std::size_t before = queue.Size();
    int actions = 0;
    {
        Timer doomed;
        doomed.OnAction = [&] { ++actions; };
        doomed.SetPeriod(10);
        doomed.SetMode(2);
        // At 10 ms the timer fires every 16 ms, so in 35 ms it acts at 16 and 32 ms; no actions
        // come after it is destroyed.
        harness.RunFor(35 * kMs);
        EXPECT_EQ(queue.Size(), before + 1);
    }
    EXPECT_EQ(queue.Size(), before);
    harness.RunFor(1000 * kMs);
    EXPECT_EQ(actions, 2);
}

// VirtualClock::Advance alone fires each entry at its own time.
TEST(Timers, VirtualClockAdvanceFiresOnTheWay) {
    // The clock starts at 1000 µs, so a 20 ms repeating timer fires at 21000, 41000 and 61000
    // while Advance moves through 70 ms.
    pt::VirtualClock clock(1000);
    clock.Install();
    std::vector<double> fired;
    Timer timer;
    timer.OnAction = [&] { fired.push_back(Microseconds()); };
    timer.SetPeriod(20);
    timer.SetMode(2);
    clock.Advance(70 * kMs);
    EXPECT_EQ(fired, (std::vector<double>{21000, 41000, 61000}));
    EXPECT_EQ(Microseconds(), 71000);
    // Uninstalling brings back the real clock, which the real-clock tests assert is in use.
    clock.Uninstall();
    EXPECT_FALSE(ClockIsVirtual());
}

// On the real clock the Qt event loop drives the queue; nothing fires early.
TEST(Timers, RealClockTimersNeverFireEarly) {
    ASSERT_FALSE(ClockIsVirtual());
    Timer repeating, single;
    std::vector<double> repeats, singles;
    repeating.OnAction = [&] { repeats.push_back(Microseconds()); };
    single.OnAction = [&] { singles.push_back(Microseconds()); };
    const double armedAt = Microseconds();
    repeating.SetPeriod(20);
    repeating.SetMode(2);
    single.SetPeriod(30);
    single.SetMode(1);

    QEventLoop loop;
    QTimer poll;
    // The 1 ms poll ends the loop after five repeats; the 3 s single shot ends it if they never
    // come.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (repeats.size() >= 5)
            loop.quit();
    });
    poll.start(1);
    QTimer::singleShot(3000, &loop, &QEventLoop::quit);
    loop.exec();

    ASSERT_GE(repeats.size(), 5u);
    for (std::size_t k = 0; k < repeats.size(); ++k)
        EXPECT_GE(repeats[k] - armedAt, 20000.0 * double(k + 1));
    ASSERT_EQ(singles.size(), 1u);
    EXPECT_GE(singles[0] - armedAt, 30000.0);
}

// An action that runs a modal loop: timers and threads go on inside it.
TEST(Timers, QueueKeepsRunningInsideANestedLoop) {
    ASSERT_FALSE(ClockIsVirtual());
    Timer opener, ticker;
    int ticksInside = 0, slicesInside = 0;
    bool insideModal = false;
    int slices = 0;
    bool stop = false;
    auto worker = pt::StartThread([&] {
        while (!stop) {
            ++slices;
            if (insideModal)
                ++slicesInside;
            Thread::YieldUntil(Microseconds() + 2000);
        }
    });
    ticker.OnAction = [&] {
        if (insideModal)
            ++ticksInside;
    };
    ticker.SetPeriod(16);
    ticker.SetMode(2);
    // The single 5 ms timer runs a modal loop that lasts until the ticker and the worker have each
    // run three times inside it, or at most 3 s.
    opener.OnAction = [&] {
        insideModal = true;
        QEventLoop modal;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &modal, [&] {
            if (ticksInside >= 3 && slicesInside >= 3)
                modal.quit();
        });
        poll.start(1);
        QTimer::singleShot(3000, &modal, &QEventLoop::quit);
        modal.exec();
        insideModal = false;
    };
    opener.SetPeriod(5);
    opener.SetMode(1);

    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        // The outer loop quits only after the modal loop has returned and cleared insideModal.
        if (ticksInside >= 3 && slicesInside >= 3 && !insideModal)
            loop.quit();
    });
    poll.start(1);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();

    EXPECT_GE(ticksInside, 3);
    EXPECT_GE(slicesInside, 3);
    stop = true;
    worker->Kill();
    // More slices than slicesInside shows that the worker also ran outside the modal loop.
    EXPECT_GT(slices, slicesInside);
}

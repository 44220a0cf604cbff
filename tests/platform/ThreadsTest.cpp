#include "platform/errors/Array.h"
#include "platform/errors/Dispatch.h"
#include "platform/errors/Ref.h"
#include "platform/input/Clock.h"
#include "platform/testing/Harness.h"
#include "platform/threads/Scheduler.h"
#include "platform/threads/Thread.h"
#include "platform/timers/Timer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

using namespace platform;
namespace pt = platform::testing;

namespace {

using State = Thread::ThreadState;

struct FailureRecorder {
    std::vector<Failure> delivered;
    std::vector<bool> deliveredInFiber;

    FailureRecorder() {
        SetFailureHandler([this](const Failure& f) {
            delivered.push_back(f);
            deliveredInFiber.push_back(Thread::InFiber());
            return true;
        });
        SetFatalFailureHook([](const Failure& f) {
            ADD_FAILURE() << "fatal failure: " << f.message.toStdString();
        });
    }
    ~FailureRecorder() {
        SetFailureHandler({});
        SetFatalFailureHook({});
    }
};

// Counts its own destruction: proves that a stack unwound.
struct Guard {
    int* destroyed;
    ~Guard() { ++*destroyed; }
};

void PostToLoop(std::function<void()> fn) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(fn), Qt::QueuedConnection);
}

// Runs the real event loop (real clock) until done() holds or the time runs out.
bool RunRealLoopUntil(const std::function<bool()>& done, int timeoutMs) {
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    poll.start();
    if (!done())
        loop.exec();
    return done();
}

} // namespace

// A thread yields deep inside its calls; posted events run in between; every frame finds its
// locals as it left them.
TEST(Threads, YieldDeepInsideCallsKeepsLocalsAndLetsEventsRun) {
    struct Case {
        const char* name;
        std::function<void()> wait; // how the innermost frame gives up control
        bool resumeFromEvent;       // the posted event must Resume the thread
    };
    const Case cases[] = {
        {"Yield", [] { Thread::Yield(); }, false},
        {"YieldUntil", [] { Thread::YieldUntil(Microseconds() + 2000); }, false},
        {"Sleep", [] { Thread::Current()->Sleep(3); }, false},
        {"Suspend from inside", [] { Thread::Current()->Suspend(); }, true},
    };
    constexpr int kDepth = 50;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pt::Harness harness;
        std::vector<std::string> log;
        bool eventInFiber = true;
        bool sawItself = false;
        int mismatches = 0;
        long total = 0;
        Thread* self = nullptr;

        std::function<long(int)> dive = [&](int depth) -> long {
            const std::string label = "frame " + std::to_string(depth);
            const long local = depth * 7L + 3;
            long below = 0;
            if (depth == kDepth) {
                self = Thread::Current();
                PostToLoop([&] {
                    log.push_back("event");
                    eventInFiber = Thread::InFiber();
                    if (c.resumeFromEvent)
                        self->Resume();
                });
                log.push_back("wait");
                c.wait();
                log.push_back("resumed");
            } else {
                below = dive(depth + 1);
            }
            if (label != "frame " + std::to_string(depth) || local != depth * 7L + 3)
                ++mismatches;
            return below + local;
        };
        auto thread = pt::StartThread([&] {
            sawItself = Thread::InFiber() && Thread::Current() != nullptr;
            total = dive(1);
        });
        harness.RunFor(10000);

        EXPECT_EQ(log, (std::vector<std::string>{"wait", "event", "resumed"}));
        EXPECT_FALSE(eventInFiber);
        EXPECT_TRUE(sawItself);
        EXPECT_EQ(self, thread.Get());
        EXPECT_EQ(mismatches, 0);
        EXPECT_EQ(total, 7L * kDepth * (kDepth + 1) / 2 + 3L * kDepth);
        EXPECT_EQ(thread->State(), State::Finished);
        EXPECT_FALSE(Thread::InFiber());
    }
}

// A thread suspended at whatever yield it reached makes no progress until Resume, and then goes
// on from exactly there.
TEST(Threads, SuspendHoldsAThreadAtItsYieldUntilResume) {
    struct Case {
        const char* name;
        int timerPeriodMs; // suspend from a timer action...
        int atYield;       // ...or from the main context at this yield
    };
    const Case cases[] = {
        {"timer 1 ms", 1, 0},    {"timer 7 ms", 7, 0},      {"timer 16 ms", 16, 0},
        {"timer 40 ms", 40, 0},  {"first yield", 0, 1},     {"second yield", 0, 2},
        {"plain yield 9", 0, 9}, {"timed yield 10", 0, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pt::Harness harness;
        std::vector<int> steps;
        Ref<Thread> thread = pt::StartThread([&] {
            for (int i = 1;; ++i) {
                steps.push_back(i);
                // Odd steps yield inside work, even ones wait on the clock.
                if (i % 2)
                    Thread::Yield();
                else
                    Thread::YieldUntil(Microseconds() + 3000);
            }
        });
        int parkedAt = -1;
        const auto park = [&] {
            parkedAt = steps.empty() ? 0 : steps.back();
            thread->Suspend();
        };
        Timer timer;
        if (c.timerPeriodMs > 0) {
            timer.OnAction = park;
            timer.SetPeriod(c.timerPeriodMs);
            timer.SetMode(1);
        } else {
            harness.AtYield(c.atYield, park);
        }
        harness.RunFor(100000);
        ASSERT_GE(parkedAt, 0);
        if (c.atYield > 0) {
            EXPECT_EQ(parkedAt, c.atYield);
        }
        EXPECT_EQ(thread->State(), State::Suspended);

        const auto before = steps;
        harness.RunFor(1000000);
        EXPECT_EQ(steps, before) << "progress while suspended";

        thread->Resume();
        harness.RunFor(20000);
        ASSERT_GT(steps.size(), before.size());
        EXPECT_EQ(steps[before.size()], parkedAt + 1);
        for (std::size_t i = 0; i < steps.size(); ++i)
            ASSERT_EQ(steps[i], int(i) + 1) << "a step was skipped or repeated";
        thread->Kill();
    }
}

// A deadline that passes while the thread is suspended is simply past on Resume.
TEST(Threads, DeadlinePassedWhileSuspendedIsPastOnResume) {
    pt::Harness harness;
    double resumedAt = -1;
    Ref<Thread> thread = pt::StartThread([&] {
        Thread::YieldUntil(Microseconds() + 5000);
        resumedAt = Microseconds();
    });
    harness.RunFor(1000);
    thread->Suspend();
    harness.RunFor(20000);
    EXPECT_EQ(resumedAt, -1);
    EXPECT_EQ(thread->State(), State::Suspended);
    thread->Resume();
    harness.RunFor(0);
    EXPECT_EQ(resumedAt, 21000);
}

// An exception abandons the body and ends its thread; the failure reaches the handler once, from
// the event loop after the pass, while the other threads go on.
TEST(Threads, FailingBodyEndsItsThreadAndIsReportedAfterThePass) {
    struct Case {
        const char* name;
        std::function<void()> raise;
        FailureKind kind;
    };
    const Case cases[] = {
        {"nil object",
         [] {
             Ref<Guard> none;
             none->destroyed = nullptr;
         },
         FailureKind::NilObject},
        {"out of bounds",
         [] {
             Array<int> items(2);
             items(2) = 1;
         },
         FailureKind::OutOfBounds},
        {"standard exception", [] { throw std::runtime_error("broken"); }, FailureKind::Other},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FailureRecorder recorder;
        pt::Harness harness;
        std::vector<std::string> log;
        int unwound = 0;
        bool ranPastTheThrow = false;

        std::function<void(int)> descend = [&](int depth) {
            Guard guard{&unwound};
            if (depth == 3) {
                log.push_back("raise");
                c.raise();
                ranPastTheThrow = true;
            } else {
                descend(depth + 1);
            }
        };
        auto failing = pt::StartThread([&] {
            Thread::Yield();
            descend(1);
            ranPastTheThrow = true;
        });
        int otherSteps = 0;
        auto other = pt::StartThread([&] {
            for (;;) {
                log.push_back("other " + std::to_string(++otherSteps));
                if (recorder.delivered.size() == 1)
                    log.push_back("other saw the failure");
                if (otherSteps % 2)
                    Thread::Yield();
                else
                    Thread::YieldUntil(Microseconds() + 1000);
            }
        });
        SetFailureHandler([&](const Failure& f) {
            log.push_back("failure");
            recorder.delivered.push_back(f);
            recorder.deliveredInFiber.push_back(Thread::InFiber());
            return true;
        });

        harness.RunFor(10000);

        ASSERT_EQ(recorder.delivered.size(), 1u);
        EXPECT_EQ(recorder.delivered[0].kind, c.kind);
        EXPECT_FALSE(recorder.deliveredInFiber[0]);
        EXPECT_FALSE(ranPastTheThrow);
        EXPECT_EQ(unwound, 3);
        EXPECT_EQ(failing->State(), State::Finished);
        EXPECT_NE(other->State(), State::Finished);
        EXPECT_GT(otherSteps, 5);
        // Round 2 runs the failing body to its throw and then the other thread; the report
        // comes after that round.
        const std::vector<std::string> start(log.begin(), log.begin() + 4);
        EXPECT_EQ(start, (std::vector<std::string>{"other 1", "raise", "other 2", "failure"}));
        EXPECT_NE(std::find(log.begin(), log.end(), "other saw the failure"), log.end());
        other->Kill();
    }
}

// Every way a thread can end early destroys its fiber from the main context: the stack unwinds
// (destructors run), no more of the body runs, and game code never sees an exception.
TEST(Threads, EndingAnUnfinishedThreadUnwindsItsStack) {
    enum class Way { KillWaiting, KillSuspended, KillItself, KillFromOtherThread, Shutdown };
    struct Case {
        const char* name;
        Way way;
    };
    const Case cases[] = {
        {"Kill while it waits", Way::KillWaiting},
        {"Kill while suspended", Way::KillSuspended},
        {"Kill from inside", Way::KillItself},
        {"Kill from another thread", Way::KillFromOtherThread},
        {"ShutdownThreads", Way::Shutdown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pt::Harness harness;
        int unwound = 0;
        bool caught = false;
        bool ranOn = false;
        bool unwoundInFiber = false;
        int slices = 0;

        struct Probe {
            int* count;
            bool* inFiber;
            ~Probe() {
                ++*count;
                *inFiber = Thread::InFiber();
                Thread::Yield(); // does nothing on an unwinding stack
            }
        };
        std::weak_ptr<Thread> watched;
        {
            Ref<Thread> victim = pt::StartThread([&] {
                Probe probe{&unwound, &unwoundInFiber};
                try {
                    for (;;) {
                        ++slices;
                        if (c.way == Way::KillItself && slices == 3)
                            Thread::Current()->Kill();
                        Thread::YieldUntil(Microseconds() + 1000);
                    }
                } catch (const std::exception&) {
                    caught = true;
                }
                ranOn = true;
            });
            watched = victim.Shared();
            harness.RunFor(5500);
            ASSERT_EQ(unwound, c.way == Way::KillItself ? 1 : 0);

            switch (c.way) {
            case Way::KillWaiting:
                victim->Kill();
                break;
            case Way::KillSuspended:
                victim->Suspend();
                harness.RunFor(5000);
                victim->Kill();
                break;
            case Way::KillItself:
                break;
            case Way::KillFromOtherThread: {
                auto killer = pt::StartThread([victim] { victim->Kill(); });
                harness.RunFor(0);
                EXPECT_EQ(killer->State(), State::Finished);
                break;
            }
            case Way::Shutdown:
                ShutdownThreads();
                break;
            }
            EXPECT_EQ(unwound, 1);
            EXPECT_TRUE(unwoundInFiber);
            EXPECT_EQ(victim->State(), State::Finished);
            const int slicesAtEnd = slices;
            harness.RunFor(10000);
            EXPECT_EQ(slices, slicesAtEnd);
        }
        if (c.way == Way::Shutdown) {
            // No slice runs after shutdown, not even of a thread run afterwards.
            bool ran = false;
            auto late = pt::StartThread([&] { ran = true; });
            harness.RunFor(1000);
            EXPECT_FALSE(ran);
            Scheduler::Instance().Restart();
        }
        EXPECT_FALSE(caught);
        EXPECT_FALSE(ranOn);
        EXPECT_TRUE(watched.expired()) << "the scheduler still holds the thread";
        EXPECT_EQ(Scheduler::Instance().Count(), 0u);
    }
}

// Threads that never ran or never got a slice have nothing to unwind and run nothing.
TEST(Threads, ThreadsThatNeverRanRunNothingWhenEnded) {
    pt::Harness harness;
    bool ran = false;
    std::weak_ptr<Thread> neverRun;
    {
        auto thread = New<pt::FunctionThread>([&] { ran = true; });
        neverRun = thread.Shared();
        EXPECT_EQ(thread->State(), State::NotStarted);
    }
    EXPECT_TRUE(neverRun.expired());

    auto killedEarly = pt::StartThread([&] { ran = true; });
    killedEarly->Kill();
    EXPECT_EQ(killedEarly->State(), State::Finished);
    killedEarly->Run();
    harness.RunFor(1000);
    EXPECT_FALSE(ran);
    EXPECT_EQ(killedEarly.UseCount(), 1);
}

TEST(Threads, RunTwiceRunsOneBody) {
    pt::Harness harness;
    int bodies = 0;
    auto thread = New<pt::FunctionThread>([&] {
        ++bodies;
        Thread::Yield();
    });
    thread->Run();
    thread->Run();
    EXPECT_EQ(thread->State(), State::Running);
    harness.RunFor(1000);
    thread->Run();
    harness.RunFor(1000);
    EXPECT_EQ(bodies, 1);
    EXPECT_EQ(thread->State(), State::Finished);
}

// Yield from the main context gives each runnable thread one slice and skips the others.
TEST(Threads, MainContextYieldRunsOneSliceOfEachRunnableThread) {
    pt::Harness harness;
    int a = 0, b = 0, suspended = 0, sleeping = 0;
    const auto counter = [](int& n) {
        return [&n] {
            for (;;) {
                ++n;
                Thread::Yield();
            }
        };
    };
    auto threadA = pt::StartThread(counter(a));
    auto threadB = pt::StartThread(counter(b));
    auto threadC = pt::StartThread(counter(suspended));
    threadC->Suspend();
    auto threadD = pt::StartThread([&] {
        for (;;) {
            ++sleeping;
            Thread::YieldUntil(Microseconds() + 1000000);
        }
    });
    Thread::Yield();
    EXPECT_EQ(std::vector<int>({a, b, suspended, sleeping}), std::vector<int>({1, 1, 0, 1}));
    Thread::Yield();
    EXPECT_EQ(std::vector<int>({a, b, suspended, sleeping}), std::vector<int>({2, 2, 0, 1}));

    // The same from a timer action, which runs in the main context.
    Timer timer;
    timer.OnAction = [] { Thread::Yield(); };
    timer.SetPeriod(1);
    timer.SetMode(1);
    harness.Clock().Advance(1000);
    EXPECT_EQ(std::vector<int>({a, b, suspended, sleeping}), std::vector<int>({3, 3, 0, 1}));

    for (auto* t : {threadA.Get(), threadB.Get(), threadC.Get(), threadD.Get()})
        t->Kill();
}

// YieldUntil yields at least once and resumes exactly once, at the deadline.
TEST(Threads, YieldUntilResumesOnceAtTheDeadline) {
    struct Case {
        const char* name;
        double offset;     // deadline relative to the start
        double expectedAt; // resume time relative to the start
        bool sleep;        // Sleep(offset / 1000) instead
    };
    const Case cases[] = {
        {"one frame", 16251, 16251, false},
        {"one microsecond", 1, 1, false},
        {"now", 0, 0, false},
        {"past", -500, 0, false},
        {"Sleep 20 ms", 20000, 20000, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pt::Harness harness(123456);
        double start = -1, resumedAt = -1;
        auto thread = pt::StartThread([&] {
            start = Microseconds();
            if (c.sleep)
                Thread::Current()->Sleep(int(c.offset / 1000));
            else
                Thread::YieldUntil(start + c.offset);
            resumedAt = Microseconds();
        });
        harness.RunFor(100000);
        EXPECT_EQ(start, 123456);
        EXPECT_EQ(resumedAt - start, c.expectedAt);
        // One slice up to the wait, one after it.
        EXPECT_EQ(harness.Slices(), 2);
        EXPECT_EQ(harness.Yields(), 1);
    }
}

// The game's frame pacing: each frame lasts 16251 µs of platform time and costs one resume.
TEST(Threads, FramePacingOnTheVirtualClock) {
    pt::Harness harness;
    std::vector<double> frameStarts;
    auto thread = pt::StartThread([&] {
        for (int frame = 0; frame < 60; ++frame) {
            const double start = Microseconds();
            frameStarts.push_back(start);
            while (Microseconds() - start <= 16250.0)
                Thread::YieldUntil(start + 16251.0);
        }
    });
    harness.RunFor(2000000);
    ASSERT_EQ(frameStarts.size(), 60u);
    for (std::size_t i = 0; i < frameStarts.size(); ++i)
        EXPECT_EQ(frameStarts[i], 16251.0 * double(i));
    EXPECT_EQ(harness.Slices(), 61);
    EXPECT_EQ(thread->State(), State::Finished);
}

// On the real clock, driven by the Qt event loop: a paced frame never ends early.
TEST(Threads, FramePacingOnTheRealClockNeverWakesEarly) {
    ASSERT_FALSE(ClockIsVirtual());
    std::vector<double> frameLengths;
    bool done = false;
    auto thread = pt::StartThread([&] {
        for (int frame = 0; frame < 8; ++frame) {
            const double start = Microseconds();
            while (Microseconds() - start <= 16250.0)
                Thread::YieldUntil(start + 16251.0);
            frameLengths.push_back(Microseconds() - start);
        }
        done = true;
    });
    ASSERT_TRUE(RunRealLoopUntil([&] { return done; }, 5000));
    ASSERT_EQ(frameLengths.size(), 8u);
    for (double length : frameLengths)
        EXPECT_GE(length, 16251.0);
}

// A Qt call that processes events inside a body must not re-enter the scheduler: no other
// thread, no timer action and not the body itself run until the body yields.
TEST(Threads, ProcessingEventsInsideABodyDoesNotReenter) {
    ASSERT_FALSE(ClockIsVirtual());
    int depth = 0, deepest = 0, bSlices = 0, bDuringA = 0, timerInFiber = 0, timerActions = 0;
    int eventsInA = 0;
    bool stop = false;
    auto threadA = pt::StartThread([&] {
        while (!stop) {
            ++depth;
            deepest = std::max(deepest, depth);
            const int bBefore = bSlices;
            PostToLoop([&] { ++eventsInA; });
            QElapsedTimer busy;
            busy.start();
            while (busy.elapsed() < 3)
                QCoreApplication::processEvents();
            bDuringA += bSlices - bBefore;
            --depth;
            Thread::Yield();
        }
    });
    auto threadB = pt::StartThread([&] {
        while (!stop) {
            ++bSlices;
            Thread::Yield();
        }
    });
    // Main-context yields from a timer resume A while the pump is armed for the runnable B.
    Timer yielder;
    yielder.OnAction = [] { Thread::Yield(); };
    yielder.SetPeriod(20);
    yielder.SetMode(2);
    Timer watcher;
    watcher.OnAction = [&] {
        ++timerActions;
        timerInFiber += Thread::InFiber() ? 1 : 0;
    };
    watcher.SetPeriod(1);
    watcher.SetMode(2);

    RunRealLoopUntil([] { return false; }, 300);
    stop = true;
    RunRealLoopUntil(
        [&] { return threadA->State() == State::Finished && threadB->State() == State::Finished; },
        2000);

    EXPECT_GT(eventsInA, 0) << "the body did process events";
    EXPECT_EQ(deepest, 1);
    EXPECT_EQ(bDuringA, 0);
    EXPECT_GT(bSlices, 0);
    EXPECT_GT(timerActions, 0);
    EXPECT_EQ(timerInFiber, 0);
    EXPECT_EQ(threadA->State(), State::Finished);
    EXPECT_EQ(threadB->State(), State::Finished);
}

// The harness fails a test whose thread keeps yielding without ever waiting on the clock.
TEST(Threads, HarnessFailsWhenAThreadNeverWaits) {
    pt::Harness harness;
    harness.SetStallLimit(1000);
    auto spinner = pt::StartThread([] {
        for (;;)
            Thread::Yield();
    });
    ::testing::TestPartResultArray failures;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        harness.RunFor(1000000);
    }
    ASSERT_EQ(failures.size(), 1);
    EXPECT_NE(std::string(failures.GetTestPartResult(0).message()).find("never waits"),
              std::string::npos);
    EXPECT_EQ(harness.Now(), 0);
    spinner->Kill();

    // Work that yields a lot but waits each frame is fine.
    auto worker = pt::StartThread([] {
        for (;;) {
            const double start = Microseconds();
            for (int i = 0; i < 900; ++i)
                Thread::Yield();
            Thread::YieldUntil(start + 16251);
        }
    });
    harness.RunFor(200000);
    EXPECT_EQ(harness.Now(), 200000);
    worker->Kill();
}

// With every yield an event point, a posted event and a due timer run between two threads'
// slices of one round; without it they wait for the round to end.
TEST(Threads, EveryYieldCanBeAnEventPoint) {
    for (const bool eventPoints : {false, true}) {
        SCOPED_TRACE(eventPoints ? "every yield" : "between rounds");
        pt::Harness harness;
        harness.EveryYieldProcessesEvents(eventPoints);
        std::vector<std::string> log;
        Timer timer;
        timer.OnAction = [&] { log.push_back("timer"); };
        auto first = pt::StartThread([&] {
            log.push_back("first");
            PostToLoop([&] { log.push_back("event"); });
            timer.SetPeriod(0);
            timer.SetMode(1);
            Thread::Yield();
        });
        auto second = pt::StartThread([&] {
            log.push_back("second");
            Thread::Yield();
        });
        harness.RunFor(0);
        const std::vector<std::string> expected =
            eventPoints ? std::vector<std::string>{"first", "event", "timer", "second"}
                        : std::vector<std::string>{"first", "second", "event", "timer"};
        EXPECT_EQ(log, expected);
    }
}

TEST(Threads, HarnessRunUntilStopsWhenDone) {
    pt::Harness harness(500);
    int actions = 0;
    Timer timer;
    timer.OnAction = [&] { ++actions; };
    timer.SetPeriod(100);
    timer.SetMode(2);
    EXPECT_TRUE(harness.RunUntil([&] { return actions == 3; }, 1000000));
    EXPECT_EQ(harness.Now(), 300500);
    EXPECT_FALSE(harness.RunUntil([] { return false; }, 50000));
    EXPECT_EQ(harness.Now(), 350500);
    EXPECT_EQ(actions, 3);
}

// Sleep called from another context keeps the thread at its yield for that long.
TEST(Threads, SleepFromOutsideHoldsTheThread) {
    pt::Harness harness;
    std::vector<double> steps;
    auto thread = pt::StartThread([&] {
        for (;;) {
            steps.push_back(Microseconds());
            Thread::YieldUntil(Microseconds() + 1000);
        }
    });
    harness.RunFor(2000);
    thread->Sleep(10);
    EXPECT_EQ(thread->State(), State::Sleeping);
    harness.RunFor(20000);
    EXPECT_EQ(steps, (std::vector<double>{0, 1000, 2000, 12000, 13000, 14000, 15000, 16000, 17000,
                                          18000, 19000, 20000, 21000, 22000}));
    thread->Kill();
}

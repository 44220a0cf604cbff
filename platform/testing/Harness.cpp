/*
 * Runs tests deterministically on a virtual clock. Each Step delivers posted Qt events, fires due
 * timers and runs one scheduler round, and Run moves the clock only after a step finds nothing to
 * do. The scheduler's slice observer counts slices and yields; a yield triggers the AtYield
 * actions scheduled for it and can also deliver events between slices. The destructor clears that
 * observer, kills the remaining threads and uninstalls a clock the harness installed itself.
 */
#include "platform/testing/Harness.h"

#include "platform/errors/Exceptions.h"
#include "platform/threads/Scheduler.h"
#include "platform/timers/TimerQueue.h"

#include <QCoreApplication>
#include <QEvent>

#include <gtest/gtest.h>

namespace platform::testing {
namespace {

// Counts what one round of event processing delivered. Real-time Qt timers (cursor blink and
// the like) do not count: they would keep virtual time from moving.
class EventCounter final : public QObject {
public:
    int delivered = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::Timer && event->type() != QEvent::ZeroTimerEvent)
            ++delivered;
        // The filter returns false, so every event still reaches its target; it is only counted.
        return false;
    }
};

} // namespace

Ref<FunctionThread> StartThread(std::function<void()> body) {
    auto thread = New<FunctionThread>(std::move(body));
    thread->Run();
    return thread;
}

Harness::Harness(double startMicroseconds) {
    // A clock that is already installed is shared; only one the harness made itself is uninstalled
    // at the end.
    mClock = VirtualClock::Current();
    if (!mClock) {
        mOwnClock = std::make_unique<VirtualClock>(startMicroseconds);
        mOwnClock->Install();
        mClock = mOwnClock.get();
    }
    // This captures the harness, so the destructor clears the observer before it kills any thread.
    Scheduler::Instance().SetSliceObserver([this](Thread&, bool yielded) {
        ++mSlices;
        if (yielded)
            OnYield();
    });
}

Harness::~Harness() {
    auto& scheduler = Scheduler::Instance();
    scheduler.SetSliceObserver({});
    scheduler.KillAll();
    scheduler.Restart();
    scheduler.DiscardPendingFailures();
    if (mOwnClock)
        mOwnClock->Uninstall();
}

void Harness::OnYield() {
    ++mYields;
    const auto found = mAtYield.find(mYields);
    if (found != mAtYield.end()) {
        // The actions are taken out and erased before they run, so an action may call AtYield
        // without invalidating this entry.
        const auto actions = std::move(found->second);
        mAtYield.erase(found);
        for (const auto& action : actions)
            action();
    }
    if (mEventsAtYields) {
        ProcessEvents();
        TimerQueue::Instance().FireDue(Now());
    }
}

void Harness::AtYield(std::int64_t n, std::function<void()> fn) {
    mAtYield[n].push_back(std::move(fn));
}

bool Harness::ProcessEvents() {
    auto* app = QCoreApplication::instance();
    if (!app)
        return false;
    EventCounter counter;
    app->installEventFilter(&counter);
    // This is sent explicitly because processEvents alone does not deliver deferred deletes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    app->removeEventFilter(&counter);
    return counter.delivered > 0;
}

Harness::Outcome Harness::Step() {
    bool busy = ProcessEvents();
    // Each call comes before "|| busy", so short-circuiting never skips a timer or a round.
    busy = TimerQueue::Instance().FireDue(Now()) > 0 || busy;
    busy = Scheduler::Instance().RunRound() > 0 || busy;
    if (!busy)
        return Outcome::Idle;
    // Busy rounds count toward the limit until the clock moves, which resets the count.
    if (++mStalledRounds >= mStallLimit) {
        ADD_FAILURE() << "The virtual clock stood still for " << mStalledRounds << " rounds at "
                      << Now() << " us: a thread never waits.";
        return Outcome::Stalled;
    }
    return Outcome::Busy;
}

bool Harness::Run(double end, const std::function<bool()>& done) {
    auto& queue = TimerQueue::Instance();
    mStalledRounds = 0;
    for (;;) {
        const Outcome outcome = Step();
        // done is checked after every step, even a stalled one.
        if (done && done())
            return true;
        if (outcome == Outcome::Stalled)
            return false;
        if (outcome == Outcome::Busy)
            continue;
        // When idle, the clock jumps to the next due entry if it falls by end. Example: at 0 with
        // end 1000, an entry due at 300 moves the clock to 300; an entry due at 5000 moves it to
        // 1000, and the next idle round returns false.
        const double next = queue.NextDue();
        if (next <= end) {
            if (next > Now()) {
                mClock->Set(next);
                mStalledRounds = 0;
            }
            continue;
        }
        if (Now() >= end)
            return false;
        mClock->Set(end);
        mStalledRounds = 0;
    }
}

void Harness::RunFor(double microseconds) {
    Run(Now() + microseconds, {});
}

bool Harness::RunUntil(const std::function<bool()>& done, double limitMicroseconds) {
    // A condition that already holds returns at once, before any step.
    if (done())
        return true;
    return Run(Now() + limitMicroseconds, done);
}

int RefusedInGameThread(const std::vector<std::function<void()>>& calls) {
    // The harness destructor kills the thread if it has not finished within the run.
    Harness harness;
    int refusals = 0;
    StartThread([&] {
        for (const auto& call : calls) {
            try {
                call();
            } catch (const PlatformUsageError&) {
                ++refusals;
            }
        }
    });
    // This is 1000 microseconds of virtual time.
    harness.RunFor(1000);
    return refusals;
}

} // namespace platform::testing

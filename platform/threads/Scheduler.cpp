#include "platform/threads/Scheduler.h"

#include "platform/errors/Dispatch.h"
#include "platform/input/Clock.h"
#include "platform/threads/FiberState.h"
#include "platform/timers/TimerQueue.h"

#include <QCoreApplication>

#include <boost/context/protected_fixedsize_stack.hpp>

#include <algorithm>

namespace platform {
namespace {

Thread* gRunning = nullptr;

// A pass ends after this much platform time so that handlers wait at most about a millisecond.
constexpr double kPassMicroseconds = 1000;
// Qt calls made from a fiber crash on smaller stacks.
constexpr std::size_t kSmallestStack = std::size_t(256) << 10;

// Some library code (Qt's string hashing among it) returns with the upper halves of the AVX
// registers in use, and until something clears them every SSE instruction pays for the mixed
// state: sin and cos took about 15 times as long. The event loop runs such code between slices,
// so each slice starts clear. Code built for AVX clears them itself and needs nothing here.
void ClearUpperVectorState() {
#if defined(__x86_64__) && !defined(__AVX__) && (defined(__GNUC__) || defined(__clang__))
    static const bool hasAvx = __builtin_cpu_supports("avx");
    if (hasAvx)
        __asm__ volatile("vzeroupper");
#endif
}

} // namespace

Scheduler& Scheduler::Instance() {
    static Scheduler scheduler;
    return scheduler;
}

Scheduler::Scheduler() {
    // The queue is made first, so it outlives the scheduler at exit.
    TimerQueue::Instance().SetFiberHooks({
        [] { return gRunning != nullptr; },
        [this] { return AnyRunnable(); },
        [this] { RunPass(); },
    });
}

Scheduler::~Scheduler() {
    TimerQueue::Instance().SetFiberHooks({});
    if (!gRunning)
        KillAll();
}

Thread* Scheduler::Running() {
    return gRunning;
}

void Scheduler::SetSliceObserver(std::function<void(Thread&, bool)> observer) {
    mSliceObserver = std::move(observer);
}

void Scheduler::PostFailure(const Failure& failure) {
    auto* app = QCoreApplication::instance();
    if (!app) {
        ReportFailure(failure);
        return;
    }
    // Reported from the event loop, after the pass: the handler may open a modal box.
    mPendingFailures.push_back(failure);
    if (mPendingFailures.size() == 1)
        QMetaObject::invokeMethod(
            app, [this] { DeliverFailures(); }, Qt::QueuedConnection);
}

void Scheduler::DeliverFailures() {
    std::vector<Failure> failures;
    failures.swap(mPendingFailures);
    for (const auto& failure : failures)
        ReportFailure(failure);
}

void Scheduler::Add(std::shared_ptr<Thread> thread) {
    mThreads.push_back(std::move(thread));
    TimerQueue::Instance().Rearm();
}

bool Scheduler::Runnable(const Thread& thread) const {
    const auto& f = *thread.mFiber;
    return f.runRequested && !f.finished && !f.killRequested && !f.suspended && !f.waiting &&
           &thread != gRunning;
}

bool Scheduler::AnyRunnable() const {
    if (mShutdown)
        return false;
    return std::any_of(mThreads.begin(), mThreads.end(),
                       [this](const auto& t) { return Runnable(*t); });
}

std::size_t Scheduler::Count() const {
    return std::count_if(mThreads.begin(), mThreads.end(),
                         [](const auto& t) { return !t->mFiber->finished; });
}

void Scheduler::RunPass() {
    if (gRunning || mShutdown)
        return;
    const double start = Microseconds();
    ++mIterating;
    for (;;) {
        Thread* next = nullptr;
        const std::size_t n = mThreads.size();
        for (std::size_t k = 0; k < n && !next; ++k) {
            const std::size_t i = (mCursor + k) % n;
            if (Runnable(*mThreads[i])) {
                next = mThreads[i].get();
                mCursor = i + 1;
            }
        }
        if (!next)
            break;
        ResumeSlice(*next);
        if (mShutdown || Microseconds() - start >= kPassMicroseconds)
            break;
    }
    --mIterating;
    Compact();
}

int Scheduler::RunRound() {
    if (gRunning || mShutdown)
        return 0;
    std::vector<std::shared_ptr<Thread>> round;
    for (const auto& t : mThreads)
        if (Runnable(*t))
            round.push_back(t);
    int ran = 0;
    ++mIterating;
    for (const auto& t : round) {
        if (mShutdown)
            break;
        if (!Runnable(*t))
            continue;
        ResumeSlice(*t);
        ++ran;
    }
    --mIterating;
    Compact();
    TimerQueue::Instance().Rearm();
    return ran;
}

void Scheduler::ResumeSlice(Thread& thread) {
    if (gRunning)
        return;
    auto& f = *thread.mFiber;
    if (f.finished)
        return;
    const auto keep = thread.shared_from_this();
    if (!f.started) {
        // Made at the first slice, never earlier: a fiber destroyed before its first entry
        // would run its body.
        f.started = true;
        const std::size_t size = std::max(thread.StackSize, kSmallestStack);
        try {
            f.context = boost::context::fiber(
                std::allocator_arg, boost::context::protected_fixedsize_stack(size),
                [&thread](boost::context::fiber&& main) { return Body(thread, std::move(main)); });
        } catch (const std::exception&) {
            // No stack to be had: the thread ends before its body, like one that failed.
            f.finished = true;
            PostFailure(CurrentFailure());
            Compact();
            return;
        }
    }
    gRunning = &thread;
    ClearUpperVectorState();
    f.context = std::move(f.context).resume();
    gRunning = nullptr;

    bool yielded = false;
    if (!f.context) {
        f.context = {}; // the body has returned: give its stack back now
        f.finished = true;
        if (f.failure) {
            const Failure failure = *f.failure;
            f.failure.reset();
            PostFailure(failure);
        }
        Compact();
    } else if (f.killRequested) {
        Destroy(thread);
    } else {
        yielded = true;
    }
    ReapKilled();
    if (mSliceObserver)
        mSliceObserver(thread, yielded);
}

boost::context::fiber Scheduler::Body(Thread& thread, boost::context::fiber&& main) {
    auto& f = *thread.mFiber;
    f.main = std::move(main);
    std::optional<Failure> failure;
    try {
        thread.Event_Run();
    } catch (const boost::context::detail::forced_unwind&) {
        throw; // destroyed from the main context: let the stack unwind
    } catch (...) {
        failure = CurrentFailure();
    }
    f.failure = std::move(failure);
    return std::move(f.main);
}

void Scheduler::SwitchToMain() {
    auto& f = *gRunning->mFiber;
    f.main = std::move(f.main).resume();
}

void Scheduler::DestroyFiber(Thread& thread) {
    auto& f = *thread.mFiber;
    if (f.wakeToken != 0)
        TimerQueue::Instance().Cancel(f.wakeToken);
    f.wakeToken = 0;
    f.waiting = false;
    f.finished = true;
    f.failure.reset();
    if (!f.context)
        return;
    // Resuming with a forced unwind runs the destructors on the fiber's stack, as on its own.
    f.unwinding = true;
    Thread* const outer = gRunning;
    gRunning = &thread;
    { boost::context::fiber doomed = std::move(f.context); }
    gRunning = outer;
    f.unwinding = false;
}

void Scheduler::Destroy(Thread& thread) {
    const auto keep = thread.weak_from_this().lock();
    DestroyFiber(thread);
    Compact();
}

void Scheduler::RequestKill(Thread& thread) {
    thread.mFiber->killRequested = true;
    mKillsPending = true;
}

void Scheduler::ReapKilled() {
    if (!mKillsPending || gRunning)
        return;
    mKillsPending = false;
    const auto snapshot = mThreads;
    for (const auto& t : snapshot)
        if (t->mFiber->killRequested && !t->mFiber->finished)
            Destroy(*t);
}

void Scheduler::Compact() {
    if (mIterating > 0 || gRunning)
        return;
    // Dropping a thread may run its destructor, which may run other threads: take the finished
    // ones out first and let them go after the list is consistent again.
    std::vector<std::shared_ptr<Thread>> ended;
    auto it = std::stable_partition(mThreads.begin(), mThreads.end(),
                                    [](const auto& t) { return !t->mFiber->finished; });
    std::move(it, mThreads.end(), std::back_inserter(ended));
    mThreads.erase(it, mThreads.end());
    if (mCursor > mThreads.size())
        mCursor = 0;
}

void Scheduler::Wait(Thread& thread, double deadline) {
    auto& f = *thread.mFiber;
    auto& queue = TimerQueue::Instance();
    if (f.wakeToken != 0)
        queue.Cancel(f.wakeToken);
    f.wakeToken = 0;
    f.waiting = false;
    if (!(deadline > Microseconds()))
        return;
    f.waiting = true;
    std::weak_ptr<Thread> weak = thread.weak_from_this();
    f.wakeToken = queue.Schedule(deadline, queue.NextOrder(), [weak] {
        if (const auto t = weak.lock()) {
            t->mFiber->waiting = false;
            t->mFiber->wakeToken = 0;
        }
    });
}

void Scheduler::KillAll() {
    if (gRunning) {
        for (const auto& t : mThreads)
            RequestKill(*t);
        return;
    }
    // Until none is left: an unwinding stack may run further threads.
    const auto unfinished = [this] {
        return std::any_of(mThreads.begin(), mThreads.end(),
                           [](const auto& t) { return !t->mFiber->finished; });
    };
    while (unfinished()) {
        const auto snapshot = mThreads;
        for (const auto& t : snapshot)
            DestroyFiber(*t);
    }
    Compact();
    mKillsPending = false;
    mCursor = 0;
}

void Scheduler::Shutdown() {
    mShutdown = true;
    KillAll();
}

void Scheduler::Restart() {
    mShutdown = false;
}

} // namespace platform

/*
 * Thread methods change flags in the Fiber record and hand the rest to Scheduler. From inside its
 * own fiber a thread acts by switching to the main context. From outside, it asks the scheduler to
 * add, wait on or destroy it. Changes that can make a thread runnable call Rearm so the pump
 * notices them.
 */
#include "platform/threads/Thread.h"

#include "platform/input/Clock.h"
#include "platform/threads/FiberState.h"
#include "platform/threads/Scheduler.h"
#include "platform/timers/TimerQueue.h"

namespace platform {

Thread::Thread() : mFiber(std::make_unique<Fiber>()) {}

Thread::~Thread() {
    // The scheduler holds every started thread until its fiber is gone, so this is reached with
    // a live fiber only when the program ends without ShutdownThreads.
    if (mFiber && mFiber->context && !Scheduler::Running()) {
        // The fiber is flagged as unwinding while doomed goes out of scope at the block's end and
        // unwinds its stack.
        mFiber->unwinding = true;
        boost::context::fiber doomed = std::move(mFiber->context);
    }
    if (mFiber && mFiber->wakeToken != 0)
        TimerQueue::Instance().Cancel(mFiber->wakeToken);
}

void Thread::Run() {
    auto& f = *mFiber;
    auto& scheduler = Scheduler::Instance();
    // Run on a thread already requested, already ended, or after Shutdown does nothing.
    if (f.runRequested || f.finished || scheduler.mShutdown)
        return;
    auto self = weak_from_this().lock();
    // An object not owned by a shared_ptr has no weak reference to lock.
    if (!self)
        throw PlatformUsageError(QStringLiteral("A thread must be made with New before Run."));
    f.runRequested = true;
    scheduler.Add(std::move(self));
}

void Thread::Suspend() {
    auto& f = *mFiber;
    if (f.finished)
        return;
    f.suspended = true;
    // During an unwind only the flag is set; no switch is made.
    if (Scheduler::Running() == this && !f.unwinding)
        Scheduler::SwitchToMain();
}

void Thread::Resume() {
    if (!mFiber->suspended)
        return;
    mFiber->suspended = false;
    TimerQueue::Instance().Rearm();
}

void Thread::Sleep(int ms) {
    // Example: ms 5 at time 1000 µs gives a deadline of 6000.
    const double deadline = Microseconds() + ms * 1000.0;
    if (Scheduler::Running() == this) {
        YieldUntil(deadline);
        return;
    }
    // Another context puts this thread to sleep: it stays at its yield until the deadline.
    if (!mFiber->finished && !mFiber->killRequested)
        Scheduler::Instance().Wait(*this, deadline);
}

void Thread::Kill() {
    auto& f = *mFiber;
    if (f.finished || f.killRequested)
        return;
    auto& scheduler = Scheduler::Instance();
    // A thread never entered has no fiber, so Destroy only cancels any wake-up and compacts the
    // list.
    if (!f.started) {
        f.finished = true;
        scheduler.Destroy(*this);
        return;
    }
    if (Scheduler::Running() == this) {
        if (f.unwinding)
            return;
        // A stack cannot unwind itself: the main context destroys it on return.
        f.killRequested = true;
        // ResumeSlice sees killRequested and calls Destroy, which unwinds this stack from the main
        // context.
        Scheduler::SwitchToMain();
        return; // not reached
    }
    if (Scheduler::Running()) {
        // Only the main context may destroy a fiber, so the kill waits for ReapKilled after the
        // current slice.
        scheduler.RequestKill(*this);
        return;
    }
    scheduler.Destroy(*this);
}

Thread::ThreadState Thread::State() const {
    const auto& f = *mFiber;
    // A requested kill reads as Finished before the stack has unwound. Finished takes precedence
    // over Suspended, and Suspended over Sleeping.
    if (f.finished || f.killRequested)
        return ThreadState::Finished;
    if (!f.runRequested)
        return ThreadState::NotStarted;
    if (f.suspended)
        return ThreadState::Suspended;
    if (f.waiting)
        return ThreadState::Sleeping;
    return ThreadState::Running;
}

void Thread::Yield() {
    Thread* const running = Scheduler::Running();
    if (!running) {
        Scheduler::Instance().RunRound();
        return;
    }
    if (!running->mFiber->unwinding)
        Scheduler::SwitchToMain();
}

void Thread::YieldUntil(double deadlineMicroseconds) {
    Thread* const running = Scheduler::Running();
    if (!running) {
        Scheduler::Instance().RunRound();
        return;
    }
    // During an unwind this returns at once, with no wait and no switch.
    if (running->mFiber->unwinding)
        return;
    // The thread stays unrunnable until its wake-up entry clears waiting. With a deadline already
    // passed, Wait sets nothing and the thread just yields once.
    Scheduler::Instance().Wait(*running, deadlineMicroseconds);
    Scheduler::SwitchToMain();
}

bool Thread::InFiber() {
    return Scheduler::Running() != nullptr;
}

Thread* Thread::Current() {
    return Scheduler::Running();
}

void ShutdownThreads() {
    Scheduler::Instance().Shutdown();
}

} // namespace platform

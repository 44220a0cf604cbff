#pragma once

#include "platform/errors/Exceptions.h"
#include "platform/threads/Thread.h"

#include <boost/context/fiber.hpp>

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

// Runs the game's threads as fibers on the GUI thread. Only the main context resumes a fiber
// and a fiber always switches back to it, so at most one fiber stack is live below the main one.
// On the real clock the timer queue's pump calls RunPass from the event loop; on a virtual clock
// the test harness calls RunRound.
class Scheduler final {
public:
    static Scheduler& Instance();
    ~Scheduler();

    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Resumes runnable fibers round-robin until 1 ms of platform time has passed or none can
    // run. Does nothing inside a fiber (a Qt call there may process the pump's event).
    void RunPass();
    // One slice of each fiber that is runnable when called. Returns how many ran.
    int RunRound();
    bool AnyRunnable() const;
    // Threads run and not yet ended.
    std::size_t Count() const;

    // Destroys every fiber from the main context (their stacks unwind) and drops the threads.
    void KillAll();
    // KillAll, and no slice runs afterwards.
    void Shutdown();
    // For tests: lets threads run again after Shutdown.
    void Restart();

    // Called in the main context after every slice; yielded is false when the thread ended.
    void SetSliceObserver(std::function<void(Thread&, bool yielded)> observer);

    // Failures that ended thread bodies wait for a posted event; tests drop what is left.
    void DiscardPendingFailures() { mPendingFailures.clear(); }

    static Thread* Running();

private:
    friend class Thread;
    Scheduler();

    void Add(std::shared_ptr<Thread> thread);
    bool Runnable(const Thread& thread) const;
    void ResumeSlice(Thread& thread);
    void Destroy(Thread& thread);
    void ReapKilled();
    void Compact();
    void Wait(Thread& thread, double deadline);
    void RequestKill(Thread& thread);

    static void SwitchToMain();
    static boost::context::fiber Body(Thread& thread, boost::context::fiber&& main);
    static void DestroyFiber(Thread& thread);

    std::vector<std::shared_ptr<Thread>> mThreads;
    std::size_t mCursor = 0;
    int mIterating = 0; // passes and rounds on the stack: removal waits for Compact
    bool mShutdown = false;
    bool mKillsPending = false;
    void PostFailure(const Failure& failure);
    void DeliverFailures();

    std::function<void(Thread&, bool)> mSliceObserver;
    std::vector<Failure> mPendingFailures;
};

} // namespace platform

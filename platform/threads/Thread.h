#pragma once

#include "platform/errors/Ref.h"

#include <cstddef>
#include <memory>

namespace platform {

// A cooperative game thread: a fiber on the GUI thread, resumed only from the main context.
// Create with New<T>(); the scheduler holds a reference until the body ends.
class Thread : public std::enable_shared_from_this<Thread> {
public:
    enum class ThreadState { NotStarted, Running, Suspended, Sleeping, Finished };

    Thread();
    virtual ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    void Run();         // runnable from the next scheduler slice; again does nothing
    void Suspend();     // parks at the yield it reached (at once when called from inside)
    void Resume();
    void Sleep(int ms); // from inside the thread: waits without spinning; from elsewhere:
                        // keeps the thread at its yield for ms
    void Kill();        // destroys the fiber from the main context; its stack unwinds

    ThreadState State() const;

    int Priority = 5; // kept, without effect
    std::size_t StackSize = std::size_t(1) << 20;

    // From a fiber: back to the event loop. From the main context: one slice of each runnable
    // fiber that is not on the stack.
    static void Yield();
    // From a fiber: yields at least once and is not resumed before Microseconds() >= deadline.
    static void YieldUntil(double deadlineMicroseconds);
    static bool InFiber();
    static Thread* Current();

protected:
    virtual void Event_Run() = 0;

private:
    friend class Scheduler;
    struct Fiber;
    std::unique_ptr<Fiber> mFiber;
};

// Ends every fiber at shutdown: no slice runs afterwards, and each stack unwinds without game
// code seeing an exception.
void ShutdownThreads();

} // namespace platform

#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <tuple>
#include <unordered_map>

namespace platform {

// The one queue on the platform clock: window timers and fiber wake-ups, fired in the main
// context in due order, ties by the order their owners were made. On the real clock the Qt
// event loop drives it (and the fiber scheduler) through one wake-up: at once while a
// fiber can run, else a single shot at the earliest entry, so an idle program sleeps. The wake-up
// is a timerfd watched by the loop, precise to microseconds (Qt's timers round to milliseconds,
// which would stretch every paced frame); a precise QTimer stands in where there is none.
// On a virtual clock nothing fires by itself: the test harness calls FireDue.
class TimerQueue final {
public:
    static TimerQueue& Instance();

    TimerQueue(const TimerQueue&) = delete;
    TimerQueue& operator=(const TimerQueue&) = delete;

    // A fresh tie-breaking rank; a timer takes one when it is made, a wake-up when it is asked.
    std::uint64_t NextOrder() { return ++mLastOrder; }

    // Runs action in the main context once the platform clock reads due or later. The returned
    // token is never 0.
    std::uint64_t Schedule(double due, std::uint64_t order, std::function<void()> action);
    void Cancel(std::uint64_t token);

    bool Empty() const { return mEntries.empty(); }
    std::size_t Size() const { return mEntries.size(); }
    // Due time of the earliest entry; +infinity when there is none.
    double NextDue() const;

    // Fires, in order, the entries that are due at now and were queued before this call (an
    // action that queues something due at once does not loop here). Returns how many fired.
    int FireDue(double now);

    // How the fiber scheduler joins the loop (the timers module cannot see it).
    struct FiberHooks {
        std::function<bool()> inFiber;     // code runs on a fiber stack: fire nothing
        std::function<bool()> anyRunnable; // keep the loop turning without delay
        std::function<void()> runPass;     // one scheduler pass, main context
    };
    void SetFiberHooks(FiberHooks hooks);

    // Makes sure the event loop wakes in time for the earliest work. Cheap when it already will;
    // call after anything that may have made work due sooner.
    void Rearm();

private:
    TimerQueue();
    ~TimerQueue();
    struct Pump;

    using Key = std::tuple<double, std::uint64_t, std::uint64_t>; // due, order, token

    void Tick();
    void Arm(double wakeAt, double now);
    void StopPump();
    bool InFiber() const { return mHooks.inFiber && mHooks.inFiber(); }

    std::map<Key, std::function<void()>> mEntries;
    std::unordered_map<std::uint64_t, Key> mKeys;
    std::uint64_t mLastOrder = 0;
    std::uint64_t mLastToken = 0;

    FiberHooks mHooks;
    std::unique_ptr<Pump> mPump;
};

} // namespace platform

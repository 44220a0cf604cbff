#include "platform/timers/TimerQueue.h"

#include "platform/errors/Dispatch.h"
#include "platform/input/Clock.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <sys/timerfd.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>

namespace platform {
namespace {

constexpr double kNever = std::numeric_limits<double>::infinity();

} // namespace

struct TimerQueue::Pump {
    int fd = -1;
    QPointer<QSocketNotifier> notifier; // watches fd; goes with the application object
    QPointer<QTimer> timer;             // where there is no timerfd
    bool armed = false;
    double wakeAt = 0; // platform µs the armed pump fires at

    ~Pump() {
        if (fd >= 0)
            ::close(fd);
    }

    void Drain() const {
        std::uint64_t expirations = 0;
        while (::read(fd, &expirations, sizeof expirations) > 0) {
        }
    }
};

TimerQueue::TimerQueue() : mPump(std::make_unique<Pump>()) {}

TimerQueue::~TimerQueue() = default;

TimerQueue& TimerQueue::Instance() {
    static TimerQueue queue;
    return queue;
}

std::uint64_t TimerQueue::Schedule(double due, std::uint64_t order, std::function<void()> action) {
    if (std::isnan(due))
        due = 0;
    const std::uint64_t token = ++mLastToken;
    const Key key{due, order, token};
    mEntries.emplace(key, std::move(action));
    mKeys.emplace(token, key);
    Rearm();
    return token;
}

void TimerQueue::Cancel(std::uint64_t token) {
    const auto found = mKeys.find(token);
    if (found == mKeys.end())
        return;
    mEntries.erase(found->second);
    mKeys.erase(found);
}

double TimerQueue::NextDue() const {
    return mEntries.empty() ? kNever : std::get<0>(mEntries.begin()->first);
}

int TimerQueue::FireDue(double now) {
    if (InFiber())
        return 0;
    const std::uint64_t newest = mLastToken;
    int fired = 0;
    for (;;) {
        auto it = mEntries.begin();
        while (it != mEntries.end() && std::get<0>(it->first) <= now &&
               std::get<2>(it->first) > newest)
            ++it;
        if (it == mEntries.end() || std::get<0>(it->first) > now)
            break;
        auto action = std::move(it->second);
        mKeys.erase(std::get<2>(it->first));
        mEntries.erase(it);
        ++fired;
        // The action may open a modal loop; the rest of the queue must keep running inside it.
        Rearm();
        Dispatch(action);
    }
    return fired;
}

void TimerQueue::SetFiberHooks(FiberHooks hooks) {
    mHooks = std::move(hooks);
}

void TimerQueue::Rearm() {
    if (ClockIsVirtual() || !QCoreApplication::instance()) {
        StopPump();
        return;
    }
    // The code that resumed the fiber re-arms once it is back in the main context.
    if (InFiber())
        return;
    const double now = Microseconds();
    const double wakeAt = (mHooks.anyRunnable && mHooks.anyRunnable()) ? now : NextDue();
    if (wakeAt == kNever)
        return; // an armed pump then wakes once for nothing, which is cheaper than stopping it
    if (mPump->armed && mPump->wakeAt <= wakeAt)
        return;
    Arm(wakeAt, now);
}

void TimerQueue::Arm(double wakeAt, double now) {
    auto& pump = *mPump;
    auto* app = QCoreApplication::instance();
    if (!pump.notifier && !pump.timer) {
        if (pump.fd < 0)
            pump.fd = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
        // Parent-owned: the watcher goes with the application object.
        if (pump.fd >= 0) {
            pump.notifier = new QSocketNotifier(pump.fd, QSocketNotifier::Read, app);
            QObject::connect(pump.notifier, &QSocketNotifier::activated, pump.notifier, [this] {
                mPump->Drain();
                mPump->armed = false;
                Tick();
            });
        } else {
            pump.timer = new QTimer(app);
            pump.timer->setSingleShot(true);
            pump.timer->setTimerType(Qt::PreciseTimer);
            QObject::connect(pump.timer, &QTimer::timeout, pump.timer, [this] {
                mPump->armed = false;
                Tick();
            });
        }
    }
    const double delay = wakeAt > now ? std::ceil(wakeAt - now) : 0;
    if (pump.notifier) {
        // steady_clock is CLOCK_MONOTONIC; a deadline already past expires at once.
        const auto at = std::chrono::steady_clock::now().time_since_epoch() +
                        std::chrono::microseconds(static_cast<std::int64_t>(std::min(delay, 1e15)));
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(at).count();
        itimerspec due{};
        due.it_value.tv_sec = static_cast<time_t>(ns / 1000000000);
        due.it_value.tv_nsec = static_cast<long>(ns % 1000000000);
        if (due.it_value.tv_sec == 0 && due.it_value.tv_nsec == 0)
            due.it_value.tv_nsec = 1; // zero would disarm
        ::timerfd_settime(pump.fd, TFD_TIMER_ABSTIME, &due, nullptr);
    } else {
        const double ms = std::ceil(delay / 1000.0);
        pump.timer->start(static_cast<int>(std::min(ms, double(std::numeric_limits<int>::max()))));
    }
    pump.armed = true;
    pump.wakeAt = now + delay;
}

void TimerQueue::StopPump() {
    auto& pump = *mPump;
    if (!pump.armed)
        return;
    pump.armed = false;
    if (pump.notifier) {
        const itimerspec off{};
        ::timerfd_settime(pump.fd, 0, &off, nullptr);
        pump.Drain();
    } else if (pump.timer) {
        pump.timer->stop();
    }
}

void TimerQueue::Tick() {
    if (ClockIsVirtual() || InFiber())
        return;
    FireDue(Microseconds());
    if (mHooks.runPass)
        mHooks.runPass();
    // Start from scratch: whatever the tick armed on the way may be earlier than needed.
    StopPump();
    Rearm();
}

} // namespace platform

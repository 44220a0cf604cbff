// Frame pacing on the real clock: a paced game thread must sleep between frames, not spin.
#include "platform/input/Clock.h"
#include "platform/testing/Harness.h"
#include "platform/threads/Thread.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>

using namespace platform;

namespace {

// Sums the process's user and system CPU time so far, in seconds; every thread counts, the event
// loop's included.
double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// About two seconds of frames, as the game paces them.
void PacedFiberCpuShare(benchmark::State& state) {
    // 123 frames of about 16.25 ms each come to about 2 s of wall time.
    constexpr int kFrames = 123;
    for (auto _ : state) {
        QEventLoop loop;
        int frames = 0;
        const double cpuBefore = CpuSeconds();
        const auto wallBefore = std::chrono::steady_clock::now();
        auto thread = platform::testing::StartThread([&] {
            for (; frames < kFrames; ++frames) {
                const double start = Microseconds();
                // Each frame lasts until more than 16250 µs have passed, yielding with a wake time
                // just beyond; spinning instead would show up in cpu_share.
                while (Microseconds() - start <= 16250.0)
                    Thread::YieldUntil(start + 16251.0);
            }
            // Queued, so the quit is delivered to the loop's thread and taken up by the running
            // exec.
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        // Blocks the main thread until that quit arrives, so the wall and CPU spans cover the
        // whole run.
        loop.exec();
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
        const double cpu = CpuSeconds() - cpuBefore;
        state.SetIterationTime(wall);
        // CPU seconds per wall second: 0.2 s of CPU over 2 s gives 0.1.
        state.counters["cpu_share"] = cpu / wall;
        state.counters["frames_per_s"] = frames / wall;
    }
}
BENCHMARK(PacedFiberCpuShare)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Yields inside work: a scheduler pass switches stacks without a turn of the event loop.
void YieldsInsideWork(benchmark::State& state) {
    const auto count = state.range(0);
    for (auto _ : state) {
        QEventLoop loop;
        auto thread = platform::testing::StartThread([&] {
            for (std::int64_t i = 0; i < count; ++i)
                Thread::Yield();
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        loop.exec();
    }
    // Items are yields, so the rate reads as yields per second.
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(YieldsInsideWork)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // The application must exist before the benchmarks create their QEventLoops.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

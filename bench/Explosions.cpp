// 40 explosions set off in one frame and stepped to their end at 60 frames a second of virtual
// time; reports the heaviest frame (target: under 2 ms) and the mean. Two loads: a made-up heavy
// description of 400 model particles per explosion, and the generated bundle's own effect files,
// models and sprite sheets ($KORVANE_BUNDLE_DIR, or the build's Korvane folder).
#include "assets/Assets.h"
#include "assets/Media.h"
#include "core/Module1.h"
#include "effects/fxClass.h"
#include "objects/ShipObject.h"
#include "platform/app/Window.h"
#include "platform/files/FolderItem.h"
#include "platform/gl/View.h"
#include "platform/scene/Group3D.h"
#include "platform/testing/Harness.h"
#include "platform/testing/TestApplication.h"
#include "platform/testing/VirtualClock.h"
#include "platform/threads/Thread.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

using namespace platform;

namespace {

struct Host : Window {
    Host() : Window({.width = 200, .height = 200, .visible = false}) {}
};

// A heavy description: a sprite-less model cloud of 200 spinning particles and two more lines.
const char* kHeavy = "Name=core,ModelSrc=FX_BLUE.3DMF,QtyParticles=200,RandomOrientation=1,"
                     "Lifetime=1.5\r\n"
                     "Name=debris,ModelSrc=FX_BLUE.3DMF,QtyParticles=120,Drag=5,Lifetime=2\r\n"
                     "Name=sparks,ModelSrc=FX_BLUE.3DMF,QtyParticles=80,Lifetime=1\r\n";

QString BundleFolder() {
    if (!qEnvironmentVariableIsEmpty("KORVANE_BUNDLE_DIR"))
        return qEnvironmentVariable("KORVANE_BUNDLE_DIR");
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../Korvane");
}

// The game's view, ship and clock around one benchmark, with the Resources folder of bundle.
class Stage {
public:
    explicit Stage(const QString& bundle) {
        Assets::ResetCaches();
        Assets::SetExecutableLookup(
            [bundle] { return New<FolderItem>(bundle + QStringLiteral("/bin/korvane")); });
        clock.Install();
        host = New<Host>();
        Module1::GlobalView = New<View>(*host, ControlLayout{.width = 200, .height = 200});
        Module1::mShip = New<ShipObject>();
        Module1::mShip->Constructor();
        Module1::GameIsUp = true;
    }
    ~Stage() {
        Module1::ResetAll();
        host.Reset();
        Assets::SetExecutableLookup({});
        Assets::ResetCaches();
        clock.Uninstall();
    }
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    // Sets off 40 explosions of the types in turn, then runs frames until all have ended.
    void Run(benchmark::State& state, const std::vector<int32_t>& types) {
        for (auto _ : state) {
            double worst = 0;
            double total = 0;
            double setOff = 0;
            int frames = 0;
            bool running = true;
            // The frames run on a game thread, as in the game: the explosions yield between their
            // clouds, and each slice of a game thread starts with clean vector registers.
            auto runner = platform::testing::StartThread([&] {
                for (bool first = true; running; first = false) {
                    const auto start = std::chrono::steady_clock::now();
                    if (first) {
                        for (int i = 0; i < 40; ++i) {
                            auto fx = New<fxClass>();
                            fx->Constructor(i, -i,
                                            types[static_cast<std::size_t>(i) % types.size()]);
                            Module1::mFXArray.Append(fx);
                        }
                        setOff = std::chrono::duration<double, std::milli>(
                                     std::chrono::steady_clock::now() - start)
                                     .count();
                    }
                    for (int i = Module1::mFXArray.Ubound(); i >= 0; --i) {
                        Module1::mFXArray[i]->Animate();
                        if (!Module1::mFXArray[i]->isalive) {
                            Module1::mFXArray[i]->Destructor();
                            Module1::mFXArray.Remove(i);
                        }
                    }
                    running = !Module1::mFXArray.Empty();
                    const double ms = std::chrono::duration<double, std::milli>(
                                          std::chrono::steady_clock::now() - start)
                                          .count();
                    worst = std::max(worst, ms);
                    total += ms;
                    ++frames;
                    clock.Advance(16250);
                }
            });
            while (runner->State() != platform::Thread::ThreadState::Finished)
                platform::Thread::Yield();
            state.SetIterationTime(total / 1000.0);
            state.counters["worst_frame_ms"] = worst;
            state.counters["mean_frame_ms"] = total / frames;
            state.counters["set_off_ms"] = setOff;
            state.counters["frames"] = frames;
        }
    }

private:
    platform::testing::WindowScope scope;
    platform::testing::VirtualClock clock{1e6};
    Ref<Host> host;
};

void FortyHeavyExplosions(benchmark::State& state) {
    QTemporaryDir root;
    QDir(root.path()).mkpath(QStringLiteral("Resources"));
    const auto write = [&](const char* file, const QByteArray& text) {
        QFile f(root.path() + QStringLiteral("/Resources/") + QLatin1String(file));
        f.open(QIODevice::WriteOnly);
        f.write(text);
    };
    write("FX_blue.3DMF", "3DMetafile ( 1 6 Stream toc> )\nTriMesh (\n 1 0 0 0 3 0\n 0 1 2\n"
                          " 0 0 0  1 0 0  0 1 0\n 0 0 0 1 1 0 False\n)\n");
    for (const char* file : {"ShipExplosion.txt", "Exp_MotherShip.txt", "MiniBossExplosion.txt"})
        write(file, kHeavy);
    Stage stage(root.path());
    stage.Run(state, {100, 8, 113});
}
BENCHMARK(FortyHeavyExplosions)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void FortyBundleExplosions(benchmark::State& state) {
    const QString bundle = BundleFolder();
    if (!QFileInfo::exists(bundle + QStringLiteral("/Resources/ShipExplosion.txt"))) {
        state.SkipWithError("no generated bundle; build korvane_assets or set KORVANE_BUNDLE_DIR");
        return;
    }
    Stage stage(bundle);
    // The sprite sets, cut as at start-up.
    Module1::PreLoadFXPictures();
    stage.Run(state, {100, 8, 113, 1, 2, 3, 5, 6, 7, 13, 106});
}
BENCHMARK(FortyBundleExplosions)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// One frame of the main game without its pacing, on the heaviest scenes of the real game window
// and thread: the level-11 formation under 14 bullets and a burst, 40 explosions at once, and the
// release flood of the sixth cycle on levels 15 and 16. Each frame is timed alone (the scene is
// topped up between frames, untimed). Simulation only, on the renderer-free view (target under
// 0.8 ms a frame), and, with an X display, simulation and render on Mesa llvmpipe with the view
// at 800 x 600 (target under 8 ms). Uses the generated bundle ($KORVANE_BUNDLE_DIR, or the
// build's Korvane folder). Run the render half under xvfb-run -a.
#include "assets/Assets.h"
#include "assets/Media.h"
#include "core/MenuBar1.h"
#include "core/Module1.h"
#include "effects/fxClass.h"
#include "game/GameThread.h"
#include "objects/EnemyShipClass.h"
#include "objects/MotherShipClass.h"
#include "objects/ShipBulletObject.h"
#include "objects/ShipObject.h"
#include "platform/app/Runtime.h"
#include "platform/app/Windows.h"
#include "platform/files/FolderItem.h"
#include "platform/gl/SceneRenderer.h"
#include "platform/gl/View.h"
#include "platform/input/Keyboard.h"
#include "platform/input/Random.h"
#include "platform/scene/Group3D.h"
#include "platform/testing/Harness.h"
#include "platform/testing/TestApplication.h"
#include "platform/testing/VirtualClock.h"
#include "platform/threads/Thread.h"
#include "tests/support/QuietGame.h"
#include "windows/Window1.h"

#include <QApplication>
#include <QFileInfo>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

using namespace platform;

namespace {

constexpr int Space = 49;
bool gDisplay = false;

QString GeneratedBundle() {
    if (!qEnvironmentVariableIsEmpty("KORVANE_BUNDLE_DIR"))
        return qEnvironmentVariable("KORVANE_BUNDLE_DIR");
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../Korvane");
}

// The real main game window with its thread held still: the benchmark runs the frames itself,
// from the main context, on a virtual clock that moves one frame's time after each.
class Stage {
public:
    explicit Stage(bool render) {
        platform::OverrideBundleFolder(GeneratedBundle());
        Assets::ResetCaches();
        clock.Install();
        platform::Random::UseTestSeed(11);
        sim::PrepareQuietGame();
        View::ForceRendererFree(!render);

        window = Windows::Get<Window1>();
        engine = window->myGameEngine;
        engine->Suspend(); // its own loop never runs
        if (render) {
            // The view keeps its margins to the window's sides: 800 x 600 of view.
            window->SetWidth(44 + 800 + 43);
            window->SetHeight(80 + 600);
            ready =
                QTest::qWaitForWindowExposed(window->TopLevel()) && !window->View.RendererFree();
        } else {
            ready = window->View.RendererFree();
        }
        ready = ready && engine->TakeScene();
    }
    ~Stage() {
        Keyboard::SetKeyDown(Space, false);
        window->Close();
        window.Reset();
        engine.Reset();
        testing::WindowScope::ReturnToLoop();
        Windows::DisposeAll();
        Effects::SetGameOverScene({});
        Stage::Reset();
    }
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    static void Reset() {
        Module1::ResetAll();
        MenuBar1::Release();
        Assets::ResetCaches();
        platform::OverrideBundleFolder(QString());
        platform::Random::ClearTestSeed();
        View::ForceRendererFree(false);
    }

    // Runs frames, each after the untimed top-up, and reports the mean and the worst. The frame
    // runs on a fiber of its own, as in the game, so its yields cost their context switches.
    void Measure(benchmark::State& state, const std::function<void(int frame)>& topUp) {
        if (!ready) {
            state.SkipWithError(gDisplay ? "no game view" : "no OpenGL view (needs an X display)");
            return;
        }
        bool go = false;
        bool done = false;
        bool stop = false;
        auto runner = testing::StartThread([&] {
            while (!stop) {
                if (go) {
                    go = false;
                    engine->RunFrame();
                    done = true;
                }
                Thread::Yield();
            }
        });
        double worst = 0;
        double total = 0;
        int frames = 0;
        const RenderCounters before = TotalRenderCounters();
        for (auto _ : state) {
            topUp(frames);
            Module1::mShip->DeathCounter = 1000000; // the ship is never lost
            Module1::mEnemiesSent = 0;              // nor is the level (its scene would wait)
            const auto start = std::chrono::steady_clock::now();
            done = false;
            go = true;
            while (!done)
                Thread::Yield();
            window->View.Finish();
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            state.SetIterationTime(seconds);
            worst = std::max(worst, seconds * 1e3);
            total += seconds * 1e3;
            ++frames;
            clock.Advance(16251);
        }
        stop = true;
        while (runner->State() != Thread::ThreadState::Finished)
            Thread::Yield();
        state.counters["worst_frame_ms"] = worst;
        state.counters["mean_frame_ms"] = frames ? total / frames : 0;
        state.counters["enemies"] = engine->mEnemyShips.Count();
        state.counters["bullets"] = Module1::mBullets.Count();
        state.counters["explosions"] = Module1::mFXArray.Count();
        state.counters["scene_objects"] = window->View.Objects()->Count();
        if (!window->View.RendererFree()) {
            state.counters["view_width"] = window->View.Widget()->width();
            state.counters["view_height"] = window->View.Widget()->height();
            state.counters["draw_calls"] = window->View.LastDrawCalls();
            // Pictures and meshes are sent once: the frames should add none.
            const RenderCounters after = TotalRenderCounters();
            state.counters["picture_uploads"] =
                double(after.pictureUploads - before.pictureUploads);
            state.counters["mesh_uploads"] = double(after.meshUploads - before.meshUploads);
            // $KORVANE_BENCH_SHOTS names a folder for each scene's last frame, to look at.
            const QString shots = qEnvironmentVariable("KORVANE_BENCH_SHOTS");
            if (!shots.isEmpty())
                window->View.Snapshot().save(shots + QLatin1Char('/') + QLatin1String(scene) +
                                             QStringLiteral(".png"));
        }
    }

    const char* scene = "scene"; // names the saved frame
    testing::WindowScope scope;
    testing::VirtualClock clock{1e6};
    Ref<Window1> window;
    Ref<GameThread> engine;
    bool ready = false;
};

// Bullets in flight up to the count, spread over the field above the ship.
void TopUpBullets(int count) {
    for (int i = Module1::mBullets.Count(); i < count; ++i) {
        Module1::mShip->CreateNewBullet(1);
        platform::Vector3D& at =
            Module1::mBullets(Module1::mBullets.Ubound())->mObject3D->Position();
        at.X = -180 + 25 * (i % 15);
        at.Y = -120 + 13 * (i % 17);
    }
}

void Formation(benchmark::State& state, bool render) {
    Stage game(render);
    game.scene = "Formation";
    if (!game.ready) {
        game.Measure(state, {});
        return;
    }
    Module1::myLevel = 10;
    game.window->NextLevel(); // level 11: 32 invaders
    game.Measure(state, [&](int frame) {
        if (game.engine->mEnemyShips.Count() < 32 || Module1::myLevel != 11) {
            Module1::myLevel = 10;
            game.window->NextLevel();
        }
        Module1::mMotherShip->HitCount = 125;
        TopUpBullets(14);
        // A fresh press every other frame fires a burst on top of the 14.
        Module1::specialbulletcount = 1;
        Keyboard::SetKeyDown(Space, frame % 2 == 0);
    });
}

void FortyExplosions(benchmark::State& state, bool render) {
    Stage game(render);
    game.scene = "FortyExplosions";
    static const int32_t types[] = {100, 8, 113, 1, 2, 3, 5, 6, 7, 13, 106};
    int next = 0;
    game.Measure(state, [&](int) {
        while (Module1::mFXArray.Count() < 40) {
            auto fx = New<fxClass>();
            const int i = next++;
            fx->Constructor(-150 + (i * 37) % 300, -100 + (i * 53) % 200,
                            types[static_cast<std::size_t>(i) % std::size(types)]);
            Module1::mFXArray.Append(fx);
        }
    });
}

// The sixth cycle (five completed): both levels release about once a frame.
void LateFlood(benchmark::State& state, bool render, int32_t level) {
    Stage game(render);
    game.scene = level == 15 ? "Flood15" : "Flood16";
    if (!game.ready) {
        game.Measure(state, {});
        return;
    }
    Module1::gamecompletedcount = 5;
    Module1::myLevel = level - 1;
    game.window->NextLevel();
    // The flood builds up before the frames are timed.
    for (int i = 0; i < 600; ++i) {
        Module1::mShip->DeathCounter = 1000000;
        Module1::mEnemiesSent = 0;
        game.engine->RunFrame();
        game.clock.Advance(16251);
    }
    game.Measure(state, [&](int) {
        Module1::myLevel = level;
        Module1::mMotherShip->HitCount = 125;
        Module1::mMotherShip->mObject3D->Visible(true);
        TopUpBullets(14);
    });
}

void FormationSim(benchmark::State& state) {
    Formation(state, false);
}
void FortyExplosionsSim(benchmark::State& state) {
    FortyExplosions(state, false);
}
void Flood15Sim(benchmark::State& state) {
    LateFlood(state, false, 15);
}
void Flood16Sim(benchmark::State& state) {
    LateFlood(state, false, 16);
}
void FormationRender(benchmark::State& state) {
    Formation(state, true);
}
void FortyExplosionsRender(benchmark::State& state) {
    FortyExplosions(state, true);
}
void Flood15Render(benchmark::State& state) {
    LateFlood(state, true, 15);
}
void Flood16Render(benchmark::State& state) {
    LateFlood(state, true, 16);
}

} // namespace

BENCHMARK(FormationSim)->Iterations(600)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(FortyExplosionsSim)->Iterations(600)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(Flood15Sim)->Iterations(600)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(Flood16Sim)->Iterations(600)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(FormationRender)->Iterations(300)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(FortyExplosionsRender)->Iterations(300)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Flood15Render)->Iterations(300)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Flood16Render)->Iterations(300)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    gDisplay = !qEnvironmentVariableIsEmpty("DISPLAY");
    if (gDisplay) {
        qputenv("QT_QPA_PLATFORM", "xcb");
        platform::ConfigureOpenGL(); // as the runtime sets up the program
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    if (!QFileInfo::exists(GeneratedBundle() + QStringLiteral("/Resources/ShipExplosion.txt"))) {
        std::fprintf(stderr,
                     "no generated bundle: build korvane_assets or set KORVANE_BUNDLE_DIR\n");
        return 77;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    platform::KeepLibrariesMapped(); // for the leak check of a sanitizer build
    return 0;
}

// The renderer on Mesa llvmpipe: a game-sized scene of 2,000 objects in an 800 x 600 view.
// Needs an X display: run under xvfb-run -a.
#include "platform/app/Runtime.h"
#include "platform/app/Window.h"
#include "platform/gl/RenderList.h"
#include "platform/gl/SceneRenderer.h"
#include "platform/gl/View.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Picture.h"
#include "platform/model3dmf/Mesh.h"
#include "platform/scene/Group3D.h"
#include "platform/scene/Object3D.h"
#include "platform/scene/ViewProjection.h"

#include <QApplication>
#include <QTest>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <numbers>

using namespace platform;

namespace {

// A lit sphere of about 2 * rings * segments triangles, like a small game model.
std::shared_ptr<const Mesh> Sphere(int rings, int segments, std::array<float, 4> color) {
    auto mesh = std::make_shared<Mesh>();
    const auto point = [](int ring, int segment, int rings, int segments) {
        const double theta = std::numbers::pi * ring / rings;
        const double phi = 2 * std::numbers::pi * segment / segments;
        return std::array<float, 3>{float(std::sin(theta) * std::cos(phi)), float(std::cos(theta)),
                                    float(std::sin(theta) * std::sin(phi))};
    };
    const auto add = [&](std::array<float, 3> p) {
        MeshVertex v;
        v.position = p;
        v.normal = p;
        v.color = color;
        mesh->vertices.push_back(v);
    };
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const auto a = point(r, s, rings, segments), b = point(r + 1, s, rings, segments);
            const auto c = point(r + 1, s + 1, rings, segments),
                       d = point(r, s + 1, rings, segments);
            for (const auto& p : {a, d, c, a, c, b})
                add(p);
        }
    mesh->boxMin = {-1, -1, -1};
    mesh->boxMax = {1, 1, 1};
    return mesh;
}

Ref<Picture> Spark(int size, QColor color) {
    auto picture = New<Picture>(size, size);
    picture->Graphics()->SetForeColor(color);
    picture->Graphics()->FillRect(size / 4, size / 4, size / 2, size / 2);
    picture->SetTransparent(1);
    return picture;
}

// A heavy frame of the main game grown to 2,000 objects, within the model budgets (up to 400
// triangles an enemy, 48 a bullet or particle): the camera at z 50 with a 90-degree lens looks
// at the play plane at z -150 (about +-236 x +-200 units in sight), the star field behind it,
// explosion sprites (64-pixel frames) among the enemies.
class Field final : public Window {
public:
    // count objects in the proportions of the 2,000: half stars, 5 % enemies, 20 % bullets and
    // debris, a quarter explosion sprites.
    explicit Field(int count)
        : Window({.title = QStringLiteral("bench"), .width = 800, .height = 600}) {
        view.Camera()->Position().Z = 50;
        const auto star = Sphere(3, 6, {1, 1, 1, 1});            // 36 triangles
        const auto debris = Sphere(4, 6, {0.7f, 0.7f, 0.6f, 1}); // 48
        const std::shared_ptr<const Mesh> enemies[] = {Sphere(10, 16, {1, 0.3f, 0.2f, 1}),
                                                       Sphere(8, 20, {0.2f, 1, 0.3f, 1}),
                                                       Sphere(12, 12, {0.4f, 0.5f, 1, 1})};
        const Ref<Picture> frames[] = {Spark(64, Qt::yellow), Spark(64, QColor(255, 128, 0)),
                                       Spark(64, Qt::white)};
        for (int k = 0; k < count; ++k) {
            const int i = k * 2000 / count; // the object's place in the 2,000 mix
            auto object = New<Object3D>();
            const double x = std::fmod(i * 37.0, 472) - 236, y = std::fmod(i * 53.0, 400) - 200;
            if (i < 1000) { // stars and star-shaped sparks
                object->AddShapeMesh(star);
                object->Position() = {x, y, -250 - std::fmod(i * 7.0, 50)};
                object->Scale(1.5);
                object->Unlit(true);
            } else if (i < 1100) { // enemies
                object->AddShapeMesh(enemies[i % 3]);
                object->Position() = {x, y, -150};
                object->Scale(8);
                object->Yaw(i * 0.3);
            } else if (i < 1500) { // bullets and debris
                object->AddShapeMesh(debris);
                object->Position() = {x, y, -150 + std::fmod(i, 5.0)};
                object->Scale(2);
            } else { // explosion particles
                object->AddShapePicture(frames[i % 3], 0.3);
                object->Position() = {x, y, -150 + std::fmod(i, 10.0)};
            }
            view.Objects()->Append(object);
        }
    }

    View view{*this,
              {.width = 800, .height = 600},
              {.hither = 5, .yon = 400, .fieldOfView = 90, .skyColor = Qt::black}};
};

// A frame of the field with range(0) objects: Update (which presents), glFinish, and with
// range(1) a loop turn after it (the full cost of a shown frame).
void RenderField(benchmark::State& state) {
    const bool loopTurn = state.range(1) != 0;
    auto field = New<Field>(int(state.range(0)));
    field->Show();
    if (!QTest::qWaitForWindowExposed(field->TopLevel()) || field->view.RendererFree()) {
        state.SkipWithError("no OpenGL view (needs an X display)");
        return;
    }
    field->view.Update(); // uploads
    field->view.Finish();
    const RenderCounters before = TotalRenderCounters();
    for (auto _ : state) {
        field->view.Update();
        if (loopTurn)
            QCoreApplication::processEvents();
        field->view.Finish();
    }
    const RenderCounters after = TotalRenderCounters();
    const double frames = double(after.frames - before.frames);
    state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["draw_calls_per_frame"] = double(after.drawCalls - before.drawCalls) / frames;
    state.SetLabel(loopTurn ? "update and loop turn" : "update only");
    field->Close();
}
BENCHMARK(RenderField)
    ->Args({2000, 1})
    ->Args({2000, 0})
    ->Args({400, 1})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->UseRealTime();

// The CPU side of a render: walking the scene and filling the instance buffer.
void BuildRenderList(benchmark::State& state) {
    auto field = New<Field>(2000);
    RenderList list;
    const ViewProjection projection =
        ViewProjection::Make(*field->view.Camera(), 90, 5, 400, 800, 600);
    for (auto _ : state) {
        list.Build(*field->view.Objects(), projection);
        benchmark::DoNotOptimize(list.Instances().data());
    }
    state.SetItemsProcessed(state.iterations() * 2000);
    field->Close();
}
BENCHMARK(BuildRenderList)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "bench_RenderScene needs an X display: run it under xvfb-run -a\n");
        return 77;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    platform::ConfigureOpenGL(); // as the runtime sets up the program
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    platform::KeepLibrariesMapped(); // for the leak check of a sanitizer build
    return 0;
}

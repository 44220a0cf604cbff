// Model parsing: the game reads its 48 model texts (up to about 1500 triangles each) at start-up,
// which should take milliseconds in all.
#include "platform/model3dmf/Reader.h"

#include <QString>

#include <benchmark/benchmark.h>

#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

using namespace platform;

namespace {

// Four decimals, about what the asset generator writes for models of this size.
void Append(std::string& out, double v) {
    char buffer[32];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 4);
    out.append(buffer, result.ptr);
    out += ' ';
}

// A sphere of about the given number of triangles as one TriMesh, wound outward, with a normal
// and a colour per triangle, laid out as the asset generator writes models. The seed varies the
// numbers so that texts differ.
QString SphereModel(int triangles, int seed) {
    const int segments = std::max(3, static_cast<int>(std::sqrt(triangles / 2.0)));
    const int rings = std::max(2, triangles / (2 * segments));
    const double radius = 10 + seed;
    std::string points, faces, normals, colours;
    int pointCount = 0, faceCount = 0;
    auto point = [&](int ring, int segment) { return ring * segments + segment % segments; };
    for (int r = 0; r <= rings; ++r) {
        const double phi = M_PI * r / rings;
        for (int s = 0; s < segments; ++s) {
            const double theta = 2 * M_PI * s / segments;
            Append(points, radius * std::sin(phi) * std::cos(theta));
            Append(points, radius * std::sin(phi) * std::sin(theta));
            Append(points, radius * std::cos(phi));
            points += '\n';
            ++pointCount;
        }
    }
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            const int a = point(r, s), b = point(r + 1, s), c = point(r + 1, s + 1),
                      d = point(r, s + 1);
            for (const auto& t : {std::array{a, b, c}, std::array{a, c, d}}) {
                for (int i : t)
                    faces += std::to_string(i) + ' ';
                faces += '\n';
                const double phi = M_PI * (r + 0.5) / rings;
                const double theta = 2 * M_PI * (s + 0.5) / segments;
                Append(normals, std::sin(phi) * std::cos(theta));
                Append(normals, std::sin(phi) * std::sin(theta));
                Append(normals, std::cos(phi));
                normals += '\n';
                Append(colours, 0.5 + 0.5 * std::cos(phi));
                Append(colours, 0.25);
                Append(colours, 0.75);
                colours += '\n';
                ++faceCount;
            }
        }
    }
    std::string text =
        "3DMetafile ( 1 6 Stream toc> )\n# generated sphere\n"
        "BeginGroup ( DisplayGroup ( ) )\nTranslate ( 0 0 1 )\nContainer (\nTriMesh (\n";
    text += std::to_string(faceCount) + " 2 0 0 " + std::to_string(pointCount) + " 0\n";
    text += faces + points;
    Append(text, -radius);
    Append(text, -radius);
    Append(text, -radius);
    Append(text, radius);
    Append(text, radius);
    Append(text, radius);
    text += "False\n)\nAttributeArray ( 3 0 0 0 0\n" + normals + ")\nAttributeArray ( 5 0 0 1 0\n" +
            colours + ")\n)\nEndGroup ( )\n";
    return QString::fromStdString(text);
}

void ParseOneModel(benchmark::State& state) {
    const QString text = SphereModel(static_cast<int>(state.range(0)), 0);
    int triangles = 0;
    for (auto _ : state) {
        const auto mesh = Read3DMF(text);
        triangles = mesh->TriangleCount();
        benchmark::DoNotOptimize(mesh);
    }
    state.counters["triangles"] = triangles;
    state.counters["bytes"] = static_cast<double>(text.size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * text.size());
}
BENCHMARK(ParseOneModel)->Arg(400)->Arg(1500)->Arg(20000)->Unit(benchmark::kMicrosecond);

// What start-up pays: 48 distinct texts of the largest size, each parsed once.
void ParseTheGamesModels(benchmark::State& state) {
    std::vector<QString> texts;
    for (int i = 0; i < 48; ++i)
        texts.push_back(SphereModel(1500, i));
    for (auto _ : state) {
        MeshCache::Clear();
        for (const QString& text : texts)
            benchmark::DoNotOptimize(MeshCache::Get(text));
    }
    MeshCache::Clear();
}
BENCHMARK(ParseTheGamesModels)->Unit(benchmark::kMillisecond);

// Later requests for a model already read: a hash of the text, no parse.
void CachedModel(benchmark::State& state) {
    const QString text = SphereModel(1500, 0);
    MeshCache::Get(text);
    const QString copy = QString::fromStdString(text.toStdString()); // not shared with the key
    for (auto _ : state)
        benchmark::DoNotOptimize(MeshCache::Get(copy));
    MeshCache::Clear();
}
BENCHMARK(CachedModel)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

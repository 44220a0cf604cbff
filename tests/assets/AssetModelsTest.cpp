// The generator's models and effect descriptions, checked on its real output: names, the game's
// reader, sizes in the game's units, budgets, closed outward surfaces, the effect line format
// and its limits, and that two runs give the same bytes.
#include "platform/model3dmf/Reader.h"
#include "tools/assetgen/Generators.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <map>
#include <numbers>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

using Vec = std::array<double, 3>;

// Axis-aligned bounds grown one point at a time. It starts inverted (min huge, max tiny), so the
// first Add sets both ends. An empty Box reports negative sizes rather than zero.
struct Box {
    Vec min{1e300, 1e300, 1e300};
    Vec max{-1e300, -1e300, -1e300};

    // Widens each axis on its own, so the result bounds every point added so far in any order.
    void Add(const Vec& p) {
        for (int i = 0; i < 3; ++i) {
            min[i] = std::min(min[i], p[i]);
            max[i] = std::max(max[i], p[i]);
        }
    }
    // Extent along one axis: 0 for x, 1 for y (height), 2 for z (depth).
    double Size(int axis) const { return max[axis] - min[axis]; }
    // Midpoint of the box on an axis. The tests compare it with 0 to check that a model is centred
    // on the origin.
    double Centre(int axis) const { return (max[axis] + min[axis]) / 2; }
    // Longest of the three extents; the tests use it to scale tolerances to the model's size.
    double Largest() const { return std::max({Size(0), Size(1), Size(2)}); }
    // Shortest of the three extents; the flatness check compares it with Largest.
    double Smallest() const { return std::min({Size(0), Size(1), Size(2)}); }
};

// Turns a point about the X axis by a radians, leaving x unchanged. For example, a = pi/2 takes
// (0, 1, 0) to (0, 0, 1). BoxOf uses it to apply a model's pitch.
Vec TurnX(const Vec& p, double a) {
    return {p[0], p[1] * std::cos(a) - p[2] * std::sin(a), p[1] * std::sin(a) + p[2] * std::cos(a)};
}

// Turns a point about the Y axis by a radians, leaving y unchanged. For example, a = pi/2 takes
// (1, 0, 0) to (0, 0, -1). The diver-frame test uses it to rebuild each frame from the base model.
Vec TurnY(const Vec& p, double a) {
    return {p[0] * std::cos(a) + p[2] * std::sin(a), p[1],
            -p[0] * std::sin(a) + p[2] * std::cos(a)};
}

// Widens the first three position components to doubles so they can be boxed, compared and used as
// exact map keys.
Vec Position(const platform::MeshVertex& v) {
    return {v.position[0], v.position[1], v.position[2]};
}

// Returns an empty array when the file cannot be opened, so a missing file shows up later as empty
// content or a byte mismatch, not as an error here.
QByteArray ReadBytes(const QDir& dir, const QString& name) {
    QFile f(dir.filePath(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Runs both writers once into a folder kept for the whole suite.
class GeneratedAssets : public ::testing::Test {
protected:
    // Runs once before the first test of the suite. Every GeneratedAssets test then reads the same
    // written files, so no test may change them. The folder is kept on the heap because it must
    // outlive each single test object.
    static void SetUpTestSuite() {
        sFolder = new QTemporaryDir();
        ASSERT_TRUE(sFolder->isValid());
        const QDir dir(sFolder->path());
        // Models are written first, then effects, into the same folder; the name test expects both
        // sets side by side.
        assetgen::WriteModels(dir);
        assetgen::WriteEffects(dir);
    }
    // Deleting the QTemporaryDir removes the folder and everything written into it.
    static void TearDownTestSuite() {
        delete sFolder;
        sFolder = nullptr;
    }

    // Builds a fresh QDir on each call; all file lookups go through it.
    static QDir Folder() { return QDir(sFolder->path()); }
    static QByteArray Bytes(const char* name) {
        return ReadBytes(Folder(), QString::fromLatin1(name));
    }
    // Reads the named file and parses it anew on each call, with no caching. The bytes are widened
    // as Latin-1 before parsing. Pass a warnings list to collect the reader's complaints.
    static std::shared_ptr<const platform::Mesh> Mesh(const char* name,
                                                      QStringList* warnings = nullptr) {
        return platform::Read3DMF(QString::fromLatin1(Bytes(name)), warnings);
    }

private:
    // Owned by the suite: created in SetUpTestSuite, deleted in TearDownTestSuite, and null
    // outside them.
    static QTemporaryDir* sFolder;
};

QTemporaryDir* GeneratedAssets::sFolder = nullptr;

// ---------------------------------------------------------------------------------------------
// Models

// How the game shows each model: the size the asset guide gives in model units (0 where it
// gives none), the play scale (smallest when there are several), the pitch the game gives it,
// and whether bullets or the ship can touch it.
struct ModelCase {
    // File name as written into the folder. The case of the extension differs between entries and
    // must match exactly.
    const char* file;
    // Most triangles the model may have. The tiers are 1500, 400 and 48, and the reader's
    // TriangleCount is checked against it.
    int budget;
    Vec units;      // per-axis size, 0 = not fixed
    double largest; // largest side, 0 = not fixed
    // Model units times this give world units. For example, Ship's pitch of 1.57 swaps y and z in
    // the shown box, so its height is about 32 × 0.75 = 24 (at least 10) and its depth about 9 ×
    // 0.75 = 6.75 (at least 2).
    double scale;
    // Radians about X, applied by BoxOf before the shown box is measured. The bullets use -pi/2.
    double pitch;
    bool touchable; // a point-in-box hit can land on it: needs depth
    bool shootable; // needs 10 world units of height
};

// Forty-eight models. Together with the eleven effect files they make the 59 names the folder must
// hold exactly.
const ModelCase kModels[] = {
    {"fighter.3DMF", 1500, {560, 600, 150}, 0, 0.04, 0, true, false},
    {"fightersheild.3DMF", 1500, {0, 0, 0}, 660, 0.04, 0, true, false},
    {"fightershieldred.3DMF", 1500, {0, 0, 0}, 660, 0.04, 0, true, false},
    {"ShipEmissions.3DMF", 48, {0, 0, 0}, 250, 0.01, 1.57, false, false},
    {"ShipEmissions2.3DMF", 48, {0, 0, 0}, 250, 0.01, 1.57, false, false},
    {"ShipEmissions3.3DMF", 48, {0, 0, 0}, 250, 0.01, 1.57, false, false},
    {"stealthwing.3DMF", 1500, {1200, 140, 700}, 0, 0.06, -0.75, true, true},
    {"stealthwingb.3DMF", 1500, {1200, 140, 700}, 0, 0.06, -0.75, true, true},
    {"Starwars.3DMF", 400, {0, 0, 0}, 150, 0.13, 0, true, true},
    {"L2Enemy.3dmf", 400, {0, 0, 0}, 150, 0.13, 0, true, true},
    {"L2Enemy30.3dmf", 400, {0, 0, 0}, 150, 0.13, 0, true, true},
    {"L2Enemy50.3dmf", 400, {0, 0, 0}, 150, 0.13, 0, true, true},
    {"L2Enemy90.3dmf", 400, {0, 0, 0}, 150, 0.13, 0, true, true},
    {"L2Enemy110.3dmf", 400, {0, 0, 0}, 150, 0.13, 0, true, true},
    {"L4Enemy4.3DMF", 400, {0, 0, 0}, 140, 0.15, 0, true, true},
    {"L5Enemy.3dmf", 400, {0, 0, 0}, 150, 0.08, 0, true, true},
    {"RoidMesh.3DMF", 400, {0, 0, 0}, 110, 0.2, 0, true, false},
    {"Ship.3DMF", 400, {32, 9, 32}, 0, 0.75, 1.57, true, true},
    {"FX_debrismetal03.3DMF", 400, {0, 0, 0}, 120, 0.1, 0, true, true},
    {"Cosmos.3DMF", 400, {120, 40, 120}, 0, 0.25, 0, true, true},
    {"spaceinvade1.3DMF", 400, {220, 160, 40}, 0, 0.07, 0, true, true},
    {"spaceinvade2.3DMF", 400, {220, 160, 40}, 0, 0.07, 0, true, true},
    {"Enemy12.3dmf", 400, {0, 90, 0}, 0, 0.2, 0, true, false},
    {"Enemy7.3dmf", 48, {0, 60, 0}, 0, 0.2, 0, true, false},
    {"spikes.3DMF", 400, {0, 0, 0}, 130, 0.15, 0, true, true},
    {"ShipBullet.3DMF", 48, {10, 10, 36}, 0, 0.2, -kPi / 2, false, false},
    {"GreenBullet.3dmf", 48, {16, 16, 24}, 0, 0.2, -kPi / 2, false, false},
    {"YellowBullet.3dmf", 48, {10, 10, 36}, 0, 0.2, -kPi / 2, false, false},
    {"BlueGreenBullet.3dmf", 48, {30, 30, 30}, 0, 0.2, -kPi / 2, false, false},
    {"WhiteStar.3dmf", 48, {30, 30, 8}, 0, 0.1, 0, false, false},
    {"PurpleBonus.3DMF", 400, {1.8, 1.8, 1.8}, 0, 10, 0, true, false},
    {"Bonuses.3DMF", 400, {1.8, 1.8, 1.8}, 0, 10, 0, true, false},
    {"BlueBonus.3DMF", 400, {1.8, 1.8, 1.8}, 0, 10, 0, true, false},
    {"OrangeBonus.3DMF", 400, {1.8, 1.8, 1.8}, 0, 10, 0, true, false},
    {"GreenBonus.3DMF", 400, {1.8, 1.8, 1.8}, 0, 10, 0, true, false},
    {"BlueGreenBonus.3DMF", 400, {1.8, 1.8, 1.8}, 0, 10, 0, true, false},
    {"YellowBonus.3DMF", 400, {1.8, 1.8, 1.8}, 0, 10, 0, true, false},
    {"f1a.3DMF", 1500, {0, 600, 3500}, 0, 0.01, 0, false, false},
    {"f1p.3DMF", 1500, {0, 600, 3500}, 0, 0.01, 0, false, false},
    {"f1q.3DMF", 1500, {0, 600, 3500}, 0, 0.01, 0, false, false},
    {"highscorecube.3DMF", 1500, {80, 80, 80}, 0, 0.05, 0, false, false},
    {"Enemy.3dmf", 48, {0, 0, 0}, 100, 0.1, 0, false, false},
    {"FX_debrismetal01.3DMF", 48, {0, 0, 0}, 100, 0.07, 0, false, false},
    {"FX_debrismetal05.3DMF", 48, {0, 0, 0}, 100, 0.06, 0, false, false},
    {"FX_debrismetal06.3DMF", 48, {0, 0, 0}, 100, 0.09, 0, false, false},
    {"FX_RedBall1.3dmf", 48, {0, 0, 0}, 100, 0.04, 0, false, false},
    {"FX_purple.3DMF", 48, {0, 0, 0}, 100, 0.06, 0, false, false},
    {"FX_blue.3DMF", 48, {0, 0, 0}, 100, 0.06, 0, false, false},
};

// The effect descriptions the writer produces. ExplosionsStayWithinTheirLimits must give a limit
// for each of them.
const char* const kEffectFiles[] = {
    "Explosion1.txt",        "Explosion2.txt",    "Explosion3.txt",    "Explosion5.txt",
    "Exp_Purple.txt",        "Exp_green.txt",     "Exp_blue.txt",      "Explosion106.txt",
    "MiniBossExplosion.txt", "ShipExplosion.txt", "Exp_MotherShip.txt"};

// Turns every vertex by pitch and then boxes them, so the result bounds the turned shape itself.
// With the default 0 it is the raw model box.
Box BoxOf(const platform::Mesh& mesh, double pitch = 0) {
    Box b;
    for (const auto& v : mesh.vertices)
        b.Add(TurnX(Position(v), pitch));
    return b;
}

// The set drops duplicates, so a repeated name in either table would fail the count of 59. The
// comparison with the real listing then catches files that are missing or extra; QString
// comparison is case-sensitive.
TEST_F(GeneratedAssets, WritesExactlyTheModelAndEffectNames) {
    std::set<QString> expected;
    for (const ModelCase& c : kModels)
        expected.insert(QString::fromLatin1(c.file));
    for (const char* name : kEffectFiles)
        expected.insert(QString::fromLatin1(name));
    ASSERT_EQ(expected.size(), 59u);
    const QStringList written = Folder().entryList(QDir::Files | QDir::NoDotAndDotDot);
    EXPECT_EQ(std::set<QString>(written.begin(), written.end()), expected);
}

// The writer's own bookkeeping, read from the text: counts, indices, boxes and colours agree.
// The game's reader forgives much of this, so it is checked here on the raw text.
void CheckTriMeshBlocks(const std::string& name, const QByteArray& bytes) {
    // Cuts everything from '#' to the end of each line and joins the lines with spaces, so
    // comments never reach the token stream.
    std::string text;
    std::istringstream lines(bytes.toStdString());
    for (std::string line; std::getline(lines, line);)
        text += line.substr(0, line.find('#')) + ' ';
    std::istringstream in(text);
    std::vector<std::string> tokens;
    for (std::string t; in >> t;)
        tokens.push_back(t);
    // A token counts as a number only if from_chars consumes all of it; "1.5x" fails. A failure is
    // recorded without stopping, and 0 is returned.
    auto number = [&](std::size_t i) {
        double v = 0;
        const auto r = std::from_chars(tokens[i].data(), tokens[i].data() + tokens[i].size(), v);
        EXPECT_TRUE(r.ec == std::errc() && r.ptr == tokens[i].data() + tokens[i].size())
            << name << ": not a number: " << tokens[i];
        return v;
    };
    // Only the subset's words; everything else is a number.
    static const std::set<std::string> words = {
        "3DMetafile", "Stream",  "toc>",           "BeginGroup",   "DisplayGroup", "EndGroup",
        "Container",  "TriMesh", "AttributeArray", "AttributeSet", "DiffuseColor", "False",
        "(",          ")"};
    // Each token outside the word list must be a number, so any stray keyword or symbol the writer
    // emits is reported.
    for (std::size_t i = 0; i < tokens.size(); ++i)
        if (!words.count(tokens[i]))
            number(i);
    int meshes = 0;
    // Walks each block as: "TriMesh (", triangle count, face attribute array count, four counts of
    // which only the points count may be nonzero, the index triples, the xyz points, the box min
    // and max, "False", ")".
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i] != "TriMesh")
            continue;
        ++meshes;
        ASSERT_EQ(tokens[i + 1], "(") << name;
        std::size_t k = i + 2;
        const auto triangles = static_cast<std::size_t>(number(k));
        const auto faceArrays = static_cast<int>(number(k + 1));
        EXPECT_EQ(number(k + 2), 0) << name << ": edges are not written";
        EXPECT_EQ(number(k + 3), 0) << name;
        const auto points = static_cast<std::size_t>(number(k + 4));
        EXPECT_EQ(number(k + 5), 0) << name;
        k += 6;
        // Marks which points some triangle refers to, so points written but never used can be
        // caught.
        std::vector<bool> used(points, false);
        for (std::size_t t = 0; t < triangles * 3; ++t, ++k) {
            const double index = number(k);
            // Stops the block before an out-of-range index could be used to write into used.
            ASSERT_LT(index, static_cast<double>(points)) << name;
            used[static_cast<std::size_t>(index)] = true;
        }
        EXPECT_TRUE(std::all_of(used.begin(), used.end(), [](bool u) { return u; }))
            << name << ": unused points";
        // Rebuilds the box from the written points. The stated box must match it exactly, so the
        // writer has to print the very extremes it wrote.
        Box box;
        for (std::size_t p = 0; p < points; ++p, k += 3)
            box.Add({number(k), number(k + 1), number(k + 2)});
        for (int a = 0; a < 3; ++a) {
            EXPECT_EQ(number(k + a), box.min[a]) << name << ": box min, axis " << a;
            EXPECT_EQ(number(k + 3 + a), box.max[a]) << name << ": box max, axis " << a;
        }
        EXPECT_EQ(tokens[k + 6], "False") << name;
        EXPECT_EQ(tokens[k + 7], ")") << name;
        k += 8;
        // With one face array, the five tokens after the opening bracket must read 5 0 0 0 0.
        // Three numbers per triangle follow, each in [0, 1], and then a closing bracket, so the
        // count of colours matches the triangles.
        if (faceArrays == 1) {
            ASSERT_EQ(tokens[k], "AttributeArray") << name;
            EXPECT_EQ(tokens[k + 2] + tokens[k + 3] + tokens[k + 4] + tokens[k + 5] + tokens[k + 6],
                      "50000")
                << name << ": one diffuse colour per triangle";
            k += 7;
            for (std::size_t c = 0; c < triangles * 3; ++c, ++k) {
                const double v = number(k);
                EXPECT_TRUE(v >= 0 && v <= 1) << name << ": colour " << v;
            }
            EXPECT_EQ(tokens[k], ")") << name << ": colour count";
        } else {
            EXPECT_EQ(faceArrays, 0) << name;
            EXPECT_EQ(tokens[k + 2] + tokens[k + 3] + tokens[k + 4], "AttributeSet()") << name;
            EXPECT_EQ(tokens[k + 5], "DiffuseColor") << name;
        }
    }
    // A file with no TriMesh block fails even if every token parsed.
    EXPECT_GT(meshes, 0) << name;
}

TEST_F(GeneratedAssets, ModelTextsUseTheWrittenSubsetConsistently) {
    for (const ModelCase& c : kModels) {
        const QByteArray bytes = Bytes(c.file);
        // The exact header line is required before any block; the tokens in it are the ones the
        // word list allows.
        ASSERT_TRUE(bytes.startsWith("3DMetafile ( 1 6 Stream toc> )\n")) << c.file;
        EXPECT_FALSE(bytes.contains('\r')) << c.file << ": LF line ends only";
        // Only LF and printable ASCII pass, so tabs and CR are rejected as well.
        EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(),
                                [](char ch) { return ch == '\n' || (ch >= ' ' && ch < 127); }))
            << c.file << ": ASCII only";
        CheckTriMeshBlocks(c.file, bytes);
    }
}

TEST_F(GeneratedAssets, EveryModelReadsCleanlyWithinItsBudget) {
    for (const ModelCase& c : kModels) {
        QStringList warnings;
        // Collects the game reader's warnings; any warning fails the model even when a mesh comes
        // back.
        const auto mesh = Mesh(c.file, &warnings);
        ASSERT_TRUE(mesh && !mesh->Empty()) << c.file;
        EXPECT_TRUE(warnings.isEmpty()) << c.file << ": " << warnings.join("; ").toStdString();
        EXPECT_LE(mesh->TriangleCount(), c.budget) << c.file;
        const Box box = BoxOf(*mesh);
        for (int a = 0; a < 3; ++a) {
            // Tolerances scale with size. For a model 600 units long, the reader's box may differ
            // by 0.06 and the centre may sit up to 6 units from the origin.
            const double slack = 1e-4 * box.Largest();
            EXPECT_NEAR(mesh->boxMin[a], box.min[a], slack) << c.file;
            EXPECT_NEAR(mesh->boxMax[a], box.max[a], slack) << c.file;
            // Centred on the origin: the game turns and scales models about it.
            EXPECT_NEAR(box.Centre(a), 0, 0.01 * box.Largest()) << c.file << ", axis " << a;
        }
        for (const auto& v : mesh->vertices)
            for (float ch : v.color)
                ASSERT_TRUE(ch >= 0 && ch <= 1) << c.file;
    }
}

// Axis sizes and largest sides may be within 10% of the guide. For example, fighter's x of 560 may
// lie between 504 and 616. Axes with a 0 entry are skipped.
TEST_F(GeneratedAssets, ModelsHaveTheirSizesAndRealVolume) {
    for (const ModelCase& c : kModels) {
        const auto mesh = Mesh(c.file);
        ASSERT_TRUE(mesh && !mesh->Empty()) << c.file;
        const Box box = BoxOf(*mesh);
        for (int a = 0; a < 3; ++a) {
            if (c.units[a] > 0) {
                EXPECT_NEAR(box.Size(a), c.units[a], 0.1 * c.units[a]) << c.file << ", axis " << a;
            }
        }
        if (c.largest > 0) {
            EXPECT_NEAR(box.Largest(), c.largest, 0.1 * c.largest) << c.file;
        }

        // As the game shows it: thick enough for point-in-box hits, tall enough to be shot.
        const Box shown = BoxOf(*mesh, c.pitch);
        // The shown box's shortest side must be at least 15% of its longest. A 600-long model
        // therefore needs at least 90 on its thinnest axis once pitched.
        EXPECT_GE(shown.Smallest(), 0.15 * shown.Largest()) << c.file << ": too flat";
        if (c.touchable) {
            // Depth is the shown z extent times the play scale. For example, a bonus at 1.8 × 10
            // gives 18 world units, well above 2.
            EXPECT_GE(shown.Size(2) * c.scale, 2.0) << c.file << ": depth in world units";
        }
        if (c.shootable) {
            EXPECT_GE(shown.Size(1) * c.scale, 10.0) << c.file << ": height in world units";
        }
    }
}

// Signed volume of the tetrahedron from the origin to a, b, c, that is a·(b×c)/6. For example,
// (1,0,0), (0,1,0), (0,0,1) gives 1/6. Summed over a closed surface the origin cancels out, and
// outward winding makes the sum positive.
double Tetra(const Vec& a, const Vec& b, const Vec& c) {
    return (a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
            a[2] * (b[0] * c[1] - b[1] * c[0])) /
           6;
}

TEST_F(GeneratedAssets, ModelsAreClosedAndWoundOutward) {
    // Every directed edge meets its reverse (no holes, no flipped faces), and every connected
    // component encloses a positive volume (wound outward, so culling keeps the outside).
    for (const ModelCase& c : kModels) {
        const auto mesh = Mesh(c.file);
        ASSERT_TRUE(mesh && !mesh->Empty()) << c.file;
        const auto& v = mesh->vertices;
        // Counts each directed edge by exact end positions, since the mesh repeats vertices per
        // triangle.
        std::map<std::pair<Vec, Vec>, int> edges;
        // Gives one id to each distinct position, so corners repeated across triangles merge into
        // one node for the component search.
        std::map<Vec, int> ids;
        std::vector<int> parent;
        // Union-find root lookup with path halving: each step also points a node at its
        // grandparent.
        auto find = [&](int i) {
            while (parent[i] != i)
                i = parent[i] = parent[parent[i]];
            return i;
        };
        // Only a position not seen before gets a new id and becomes its own parent.
        for (const auto& vertex : v)
            if (ids.emplace(Position(vertex), static_cast<int>(parent.size())).second)
                parent.push_back(static_cast<int>(parent.size()));
        // Vertices come as consecutive triples, one per triangle. A trailing partial triple is
        // ignored.
        for (std::size_t t = 0; t + 2 < v.size(); t += 3)
            for (int e = 0; e < 3; ++e) {
                const Vec p = Position(v[t + e]), q = Position(v[t + (e + 1) % 3]);
                ++edges[{p, q}];
                // Joins the two ends of every edge, so triangles sharing any corner end up in one
                // component.
                parent[find(ids[p])] = find(ids[q]);
            }
        int open = 0;
        // An edge is open when its reverse is missing or used a different number of times. For
        // example, p→q twice and q→p once counts as open, and so does its partner.
        for (const auto& [edge, count] : edges) {
            const auto back = edges.find({edge.second, edge.first});
            if (back == edges.end() || back->second != count)
                ++open;
        }
        EXPECT_EQ(open, 0) << c.file << ": unmatched edges";

        std::map<int, double> volumes;
        double total = 0;
        for (std::size_t t = 0; t + 2 < v.size(); t += 3) {
            const double tetra = Tetra(Position(v[t]), Position(v[t + 1]), Position(v[t + 2]));
            // Each triangle's volume goes to the component of its first corner; every corner
            // shares that root after the joins.
            volumes[find(ids[Position(v[t])])] += tetra;
            total += tetra;
        }
        for (const auto& [component, volume] : volumes)
            EXPECT_GT(volume, 0) << c.file << ": a component is wound inward";
        const Box box = BoxOf(*mesh);
        // The whole must fill more than 2% of its box. For a 10×10×10 box the summed volume must
        // exceed 20, which rules out thin shells with almost no inside.
        EXPECT_GT(total, 0.02 * box.Size(0) * box.Size(1) * box.Size(2)) << c.file << ": hollow";
    }
}

TEST_F(GeneratedAssets, DiverFramesAreTheBaseTurnedAboutY) {
    const auto base = Mesh("L2Enemy.3dmf");
    ASSERT_TRUE(base && !base->Empty());
    const Box baseBox = BoxOf(*base);
    const std::pair<const char*, double> frames[] = {{"L2Enemy30.3dmf", 30},
                                                     {"L2Enemy50.3dmf", 50},
                                                     {"L2Enemy90.3dmf", 90},
                                                     {"L2Enemy110.3dmf", 110}};
    for (const auto& [file, angle] : frames) {
        const auto frame = Mesh(file);
        ASSERT_TRUE(frame && frame->vertices.size() == base->vertices.size()) << file;
        // The base stands for 70 degrees, so each frame is turned by the difference. For example,
        // L2Enemy30 is turned by -40 degrees, about -0.698 radians.
        const double turn = (angle - 70) * kPi / 180;
        double worst = 0;
        // Matches vertices index by index, so each frame must keep the base's vertex order as well
        // as its shape.
        for (std::size_t i = 0; i < base->vertices.size(); ++i) {
            const Vec want = TurnY(Position(base->vertices[i]), turn);
            const Vec got = Position(frame->vertices[i]);
            for (int a = 0; a < 3; ++a)
                worst = std::max(worst, std::abs(want[a] - got[a]));
        }
        EXPECT_LT(worst, 0.05) << file << " is not the base turned by " << angle - 70 << " degrees";
        const Box box = BoxOf(*frame);
        for (int a = 0; a < 3; ++a)
            EXPECT_NEAR(box.Centre(a), baseBox.Centre(a), 0.1) << file << ": centre, axis " << a;
        // Turning about Y leaves every y untouched, so the height must match to within a few ulps.
        EXPECT_DOUBLE_EQ(box.Size(1), baseBox.Size(1)) << file;
    }
}

TEST_F(GeneratedAssets, ShieldsHoldTheFighterInABarelyLargerBox) {
    const auto fighter = Mesh("fighter.3DMF");
    ASSERT_TRUE(fighter && !fighter->Empty());
    // Each triangle is kept as its ordered corner triple. A shield triangle therefore matches a
    // hull triangle only if it has the same corners in the same order.
    std::multiset<std::array<Vec, 3>> hull;
    for (std::size_t t = 0; t + 2 < fighter->vertices.size(); t += 3)
        hull.insert({Position(fighter->vertices[t]), Position(fighter->vertices[t + 1]),
                     Position(fighter->vertices[t + 2])});
    const Box ship = BoxOf(*fighter);
    for (const char* file : {"fightersheild.3DMF", "fightershieldred.3DMF"}) {
        const auto shield = Mesh(file);
        ASSERT_TRUE(shield && !shield->Empty()) << file;
        std::multiset<std::array<Vec, 3>> all;
        for (std::size_t t = 0; t + 2 < shield->vertices.size(); t += 3)
            all.insert({Position(shield->vertices[t]), Position(shield->vertices[t + 1]),
                        Position(shield->vertices[t + 2])});
        // std::includes on the two sorted multisets requires every fighter triangle in the shield
        // at least as often as in the fighter.
        EXPECT_TRUE(std::includes(all.begin(), all.end(), hull.begin(), hull.end()))
            << file << " does not contain the fighter";
        EXPECT_GT(all.size(), hull.size()) << file << " has no shell";
        const Box box = BoxOf(*shield);
        for (int a = 0; a < 3; ++a) {
            EXPECT_LE(box.min[a], ship.min[a]) << file;
            EXPECT_GE(box.max[a], ship.max[a]) << file;
            // The shield must enclose the fighter's box and be no more than 10% larger on any
            // axis. For example, a 600-tall fighter allows at most 660.
            EXPECT_LE(box.Size(a), 1.1 * ship.Size(a)) << file << ", axis " << a;
        }
    }
}

TEST_F(GeneratedAssets, PairedLooksShareTheirShapeOrBox) {
    // The mothership's two looks swap lights only; the invader's two frames move the legs
    // inside one box.
    const auto wingA = Mesh("stealthwing.3DMF"), wingB = Mesh("stealthwingb.3DMF");
    // The two mothership looks must match in vertex count, so the index-by-index comparison below
    // covers every vertex.
    ASSERT_TRUE(wingA && wingB && wingA->vertices.size() == wingB->vertices.size());
    bool sameShape = true, sameColours = true;
    for (std::size_t i = 0; i < wingA->vertices.size(); ++i) {
        // Positions must match index by index while at least one colour differs.
        sameShape = sameShape && wingA->vertices[i].position == wingB->vertices[i].position;
        sameColours = sameColours && wingA->vertices[i].color == wingB->vertices[i].color;
    }
    EXPECT_TRUE(sameShape);
    EXPECT_FALSE(sameColours);

    const auto one = Mesh("spaceinvade1.3DMF"), two = Mesh("spaceinvade2.3DMF");
    ASSERT_TRUE(one && two);
    const Box a = BoxOf(*one), b = BoxOf(*two);
    // The invader frames must have exactly the same box, yet their sets of distinct positions must
    // differ.
    EXPECT_EQ(a.min, b.min);
    EXPECT_EQ(a.max, b.max);
    std::set<Vec> pointsOne, pointsTwo;
    for (const auto& v : one->vertices)
        pointsOne.insert(Position(v));
    for (const auto& v : two->vertices)
        pointsTwo.insert(Position(v));
    EXPECT_NE(pointsOne, pointsTwo);
}

// Area-weighted mean hue, in degrees, of the clearly coloured faces.
double DominantHue(const platform::Mesh& mesh) {
    double x = 0, y = 0;
    for (std::size_t t = 0; t + 2 < mesh.vertices.size(); t += 3) {
        const Vec p0 = Position(mesh.vertices[t]), p1 = Position(mesh.vertices[t + 1]),
                  p2 = Position(mesh.vertices[t + 2]);
        const Vec e1{p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
        const Vec e2{p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
        // Length of the edge cross product, which is twice the triangle's area; the constant
        // factor cancels in atan2.
        const double area = std::hypot(e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                                       e1[0] * e2[1] - e1[1] * e2[0]);
        // Only the first corner's colour stands for the face.
        const auto& c = mesh.vertices[t].color;
        const double hi = std::max({c[0], c[1], c[2]}), lo = std::min({c[0], c[1], c[2]});
        // Skips black faces and faces whose spread is below 35% of their brightest channel. For
        // example, (1, 0.8, 0.8) gives 0.2 and is skipped as near white.
        if (hi <= 0 || (hi - lo) / hi < 0.35)
            continue;
        // Hue angle of the colour: red (1,0,0) gives 0°, green (0,1,0) gives 120°, and blue
        // (0,0,1) gives -120°.
        const double hue = std::atan2(std::sqrt(3.0) * (c[1] - c[2]), 2 * c[0] - c[1] - c[2]);
        // Sums unit vectors weighted by area, so hues on both sides of ±180° average correctly
        // instead of cancelling.
        x += area * std::cos(hue);
        y += area * std::sin(hue);
    }
    // The result lies in degrees between -180 and 180. With no coloured face, atan2(0, 0) gives 0.
    return std::atan2(y, x) * 180 / kPi;
}

TEST_F(GeneratedAssets, BonusCubesWearTheColourOfTheirBullets) {
    const std::pair<const char*, const char*> pairs[] = {
        {"GreenBonus.3DMF", "GreenBullet.3dmf"},
        {"BlueGreenBonus.3DMF", "BlueGreenBullet.3dmf"},
        {"YellowBonus.3DMF", "YellowBullet.3dmf"}};
    std::vector<double> cubeHues;
    for (const auto& [cube, bullet] : pairs) {
        const auto c = Mesh(cube), b = Mesh(bullet);
        ASSERT_TRUE(c && b);
        const double cubeHue = DominantHue(*c), bulletHue = DominantHue(*b);
        double diff = std::abs(cubeHue - bulletHue);
        // Folds the difference around the circle. For example, 170° and -170° give 340, then 20.
        diff = std::min(diff, 360 - diff);
        EXPECT_LT(diff, 25) << cube << " vs " << bullet;
        cubeHues.push_back(cubeHue);
    }
    // And the three kinds stay apart from each other.
    for (std::size_t i = 0; i < cubeHues.size(); ++i)
        for (std::size_t j = i + 1; j < cubeHues.size(); ++j) {
            double diff = std::abs(cubeHues[i] - cubeHues[j]);
            EXPECT_GT(std::min(diff, 360 - diff), 40);
        }
}

// ---------------------------------------------------------------------------------------------
// Effect descriptions, read by the rules of the game's effect reader

struct Effect {
    std::string name = "Untitled";
    double burstRadius = 1, drag = 20, gravity = 1, initialSpeed = 1;
    std::string modelSrc;
    int qtyParticles = 10;
    double scale = 100, lifetime = 2;
    bool randomOrientation = false;
};

// Every key in the writer's order. The parse test requires each line's keys to equal this list
// exactly, including case.
const char* const kKeys[] = {"Name",     "BurstRadius",  "Drag",  "Gravity",  "InitialSpeed",
                             "ModelSrc", "QtyParticles", "Scale", "Lifetime", "RandomOrientation"};

// The fifteen model sources and the files they load (empty for sprite sets).
const std::pair<const char*, const char*> kSources[] = {
    {"blastBIG.png", ""},
    {"FX_godrays.png", ""},
    {"FX_metalblast.png", ""},
    {"FX_debrismetal01.3DMF", "FX_debrismetal01.3DMF"},
    {"FX_debrismetal06.3DMF", "FX_debrismetal06.3DMF"},
    {"FX_RedBall1.3dmf", "FX_RedBall1.3dmf"},
    {"FX_purple.3DMF", "FX_purple.3DMF"},
    {"Enemy.3dmf", "Enemy.3dmf"},
    {"FX_debrismetal05.3DMF", "FX_debrismetal05.3DMF"},
    {"FX_blue.3DMF", "FX_blue.3DMF"},
    {"FX_flamesmoke.png", ""},
    {"FX_woodblast.png", ""},
    {"Enemy7.3dmf", "Enemy7.3dmf"},
    {"Stars.3dmf", "WhiteStar.3dmf"},
    {"greenball.3dmf", "GreenBullet.3dmf"},
};

// Case-insensitive match of equal-length strings. The cast to unsigned char keeps tolower defined
// for high bytes.
bool SameText(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Strips spaces and tabs only, leaving CR and LF in place. A string of nothing but blanks gives an
// empty string.
std::string Trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// Lines as the reader sees them: CR ends a line, LF is dropped, blank lines are skipped.
std::vector<std::string> EffectLines(const QByteArray& bytes) {
    // Trims, drops every LF, then splits on CR. "a\nb" therefore becomes the single line "ab". In
    // "a\r\n\r\n  \r\nb\r\n", the pieces "a", "", "  " and "b" leave two lines.
    std::string text = Trimmed(bytes.toStdString());
    text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line, '\r');)
        if (!Trimmed(line).empty())
            lines.push_back(Trimmed(line));
    return lines;
}

// Reads a leading number and ignores anything after it, so "5abc" gives 5. An empty value or a
// leading blank gives 0, not the field's default.
double Real(const std::string& s) {
    double v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

// Splits on commas; the key is what comes before the first '='. The value stops at any second '='.
// Keys match without regard to case but are not trimmed. Unknown keys are ignored, and a later
// repeat of a key overrides an earlier one.
Effect Unpack(const std::string& line) {
    Effect e;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, ',');) {
        const auto eq = field.find('=');
        const std::string key = field.substr(0, eq);
        std::string value = eq == std::string::npos ? "" : field.substr(eq + 1);
        value = value.substr(0, value.find('='));
        // A field with no '=' gets an empty value, so "Drag" alone sets drag to 0.
        if (SameText(key, "Name"))
            e.name = value;
        else if (SameText(key, "BurstRadius"))
            e.burstRadius = Real(value);
        else if (SameText(key, "Drag"))
            e.drag = Real(value);
        else if (SameText(key, "Gravity"))
            e.gravity = Real(value);
        else if (SameText(key, "InitialSpeed"))
            e.initialSpeed = Real(value);
        else if (SameText(key, "ModelSrc"))
            e.modelSrc = value;
        else if (SameText(key, "QtyParticles"))
            e.qtyParticles = static_cast<int>(Real(value));
        else if (SameText(key, "Scale"))
            e.scale = Real(value);
        else if (SameText(key, "Lifetime"))
            e.lifetime = Real(value);
        else if (SameText(key, "RandomOrientation"))
            e.randomOrientation = Real(value) == 1;
    }
    return e;
}

// Shortest fixed-notation text that reads back as the same double. For example, 20 gives "20" and
// 0.5 gives "0.5".
std::string Decimal(double v) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return std::string(buf, r.ptr);
}

// Writes in kKeys order. RandomOrientation appears only when set, so a written-back line that must
// list every key has to carry RandomOrientation=1.
std::string Pack(const Effect& e) {
    return "Name=" + e.name + ",BurstRadius=" + Decimal(e.burstRadius) +
           ",Drag=" + Decimal(e.drag) + ",Gravity=" + Decimal(e.gravity) +
           ",InitialSpeed=" + Decimal(e.initialSpeed) + ",ModelSrc=" + e.modelSrc +
           ",QtyParticles=" + std::to_string(e.qtyParticles) + ",Scale=" + Decimal(e.scale) +
           ",Lifetime=" + Decimal(e.lifetime) + (e.randomOrientation ? ",RandomOrientation=1" : "");
}

TEST(EffectLineChecker, FollowsTheReadersRules) {
    // The checker itself, on the cases the reader's rules single out.
    EXPECT_EQ(EffectLines("a\nb").size(), 1u);
    EXPECT_EQ(EffectLines("a\r\n\r\n  \r\nb\r\n").size(), 2u);
    // " QtyParticles" keeps its leading space and matches no key, so 10 stays. "Drag" has no '='
    // and reads as 0. "Scale=5=6" stops at the second '='. "modelsrc" matches regardless of case.
    const Effect e =
        Unpack("modelsrc=BLASTBIG.PNG, QtyParticles=3,Drag,Scale=5=6,RandomOrientation=2");
    EXPECT_EQ(e.modelSrc, "BLASTBIG.PNG");
    EXPECT_EQ(e.qtyParticles, 10);
    EXPECT_EQ(e.drag, 0);
    EXPECT_EQ(e.scale, 5);
    EXPECT_FALSE(e.randomOrientation);
    EXPECT_EQ(Pack(Effect{}),
              "Name=Untitled,BurstRadius=1,Drag=20,Gravity=1,InitialSpeed=1,ModelSrc=,"
              "QtyParticles=10,Scale=100,Lifetime=2");
}

// Requires CR LF pairs in both directions: no bare LF and no lone CR. Every other byte must be
// printable ASCII above space, so a value such as "Big Bang" fails.
TEST_F(GeneratedAssets, EffectLinesEndInCarriageReturns) {
    for (const char* file : kEffectFiles) {
        const QByteArray bytes = Bytes(file);
        ASSERT_FALSE(bytes.isEmpty()) << file;
        EXPECT_TRUE(bytes.endsWith("\r\n")) << file;
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            if (bytes[i] == '\n') {
                ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << file << ": bare LF at " << i;
            }
            if (bytes[i] == '\r') {
                ASSERT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n') << file;
            }
            const char ch = bytes[i];
            ASSERT_TRUE(ch == '\r' || ch == '\n' || (ch > ' ' && ch < 127))
                << file << ": blank or non-ASCII byte at " << i;
        }
    }
}

TEST_F(GeneratedAssets, EffectLinesParseAndWriteBack) {
    for (const char* file : kEffectFiles) {
        const std::vector<std::string> lines = EffectLines(Bytes(file));
        ASSERT_FALSE(lines.empty()) << file;
        for (const std::string& line : lines) {
            // Every known key once, in the writer's order, each with a value.
            std::vector<std::string> keys;
            std::istringstream in(line);
            for (std::string field; std::getline(in, field, ',');) {
                // Exactly one '=' per field and something after it, so neither "Drag" nor
                // "Scale=5=6" nor "Drag=" passes.
                ASSERT_EQ(std::count(field.begin(), field.end(), '='), 1) << file << ": " << field;
                ASSERT_GT(field.size(), field.find('=') + 1) << file << ": empty value";
                keys.push_back(field.substr(0, field.find('=')));
            }
            EXPECT_EQ(keys, std::vector<std::string>(std::begin(kKeys), std::end(kKeys)))
                << file << ": " << line;

            const Effect e = Unpack(line);
            // Writing the parsed line back must give the same text. Numbers must therefore be in
            // Decimal's shortest form: "Drag=20.0" would come back as "Drag=20".
            EXPECT_EQ(Pack(e), line) << file;
            // Source names are matched without regard to case, as the reader does.
            EXPECT_TRUE(std::any_of(std::begin(kSources), std::end(kSources),
                                    [&](const auto& s) { return SameText(s.first, e.modelSrc); }))
                << file << ": unknown source " << e.modelSrc;
            EXPECT_GT(e.qtyParticles, 0) << file;
            EXPECT_GT(e.lifetime, 0) << file;
            EXPECT_GT(e.scale, 0) << file;
        }
    }
}

TEST_F(GeneratedAssets, EffectModelSourcesLoadSmallParticleModels) {
    std::set<std::string> used;
    // Gathers every distinct source named by any line in any effect file.
    for (const char* file : kEffectFiles)
        for (const std::string& line : EffectLines(Bytes(file)))
            used.insert(Unpack(line).modelSrc);
    for (const std::string& src : used) {
        const auto* source = std::find_if(std::begin(kSources), std::end(kSources),
                                          [&](const auto& s) { return SameText(s.first, src); });
        ASSERT_NE(source, std::end(kSources)) << src;
        // An empty loaded-file entry marks a sprite set, which loads no model. Aliased names, such
        // as Stars.3dmf, load the file given beside them.
        if (std::string(source->second).empty())
            continue; // a sprite set, cut from a picture sheet
        const auto mesh = Mesh(source->second);
        ASSERT_TRUE(mesh && !mesh->Empty()) << src << " loads " << source->second;
        EXPECT_LE(mesh->TriangleCount(), 48) << source->second;
    }
}

TEST_F(GeneratedAssets, ExplosionsStayWithinTheirLimits) {
    struct Limit {
        const char* file;
        double minLongest, maxLongest;
        int maxParticles;
    };
    // The ship's before the respawn; the boss's long enough to end its level; the boss-hit
    // flash and the invaders' pops short, since they come in crowds.
    const Limit limits[] = {
        {"ShipExplosion.txt", 0, 2.5, 40},     {"Exp_MotherShip.txt", 3, 3.5, 70},
        {"Explosion2.txt", 0, 0.5, 8},         {"Exp_green.txt", 0, 0.8, 12},
        {"MiniBossExplosion.txt", 0, 2.5, 40}, {"Explosion1.txt", 0, 1.5, 30},
        {"Explosion3.txt", 0, 1.5, 30},        {"Explosion5.txt", 0, 1.5, 30},
        {"Exp_Purple.txt", 0, 1.5, 30},        {"Exp_blue.txt", 0, 1.5, 30},
        {"Explosion106.txt", 0, 1.5, 30}};
    // Ties the limit table to the effect list by count, so adding an effect needs a limit here as
    // well.
    ASSERT_EQ(std::size(limits), std::size(kEffectFiles));
    for (const Limit& limit : limits) {
        double longest = 0;
        int particles = 0;
        // Limits apply per file: the longest lifetime over its lines and the particle count summed
        // over all of them. For example, Exp_MotherShip's longest must lie between 3 and 3.5 and
        // its total must not exceed 70.
        for (const std::string& line : EffectLines(Bytes(limit.file))) {
            const Effect e = Unpack(line);
            longest = std::max(longest, e.lifetime);
            particles += e.qtyParticles;
        }
        EXPECT_GE(longest, limit.minLongest) << limit.file;
        EXPECT_LE(longest, limit.maxLongest) << limit.file;
        EXPECT_LE(particles, limit.maxParticles) << limit.file;
    }
}

// ---------------------------------------------------------------------------------------------

TEST_F(GeneratedAssets, TwoRunsWriteTheSameBytes) {
    // A second, fresh folder, written by a separate run of both writers.
    QTemporaryDir again;
    ASSERT_TRUE(again.isValid());
    const QDir dir(again.path());
    assetgen::WriteModels(dir);
    assetgen::WriteEffects(dir);
    // Names come from the suite's folder. A file missing from the second run reads as empty and
    // fails the comparison.
    const QStringList names = Folder().entryList(QDir::Files | QDir::NoDotAndDotDot);
    ASSERT_EQ(names.size(), 59);
    for (const QString& name : names)
        EXPECT_EQ(ReadBytes(dir, name), ReadBytes(Folder(), name)) << name.toStdString();
}

} // namespace

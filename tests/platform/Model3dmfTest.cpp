/*
 * Tests the text 3DMF reader: fixture models from the source tree, transforms and group rules,
 * attribute fallbacks, normals, polygon-mesh triangulation, tokenizing, refusal of broken input
 * and the mesh cache. Read3DMF returns a Mesh whose vertices are stored three per triangle, so the
 * helpers read corner j of triangle t at vertex t * 3 + j to get positions, normals, colours,
 * alpha and the lit flag. The vector helpers compute winding normals and centroids, so tests can
 * check which way a face points against a point inside the solid. Broken and partial inputs must
 * still give a mesh that MeshProblem reports nothing wrong with.
 */
#include "platform/model3dmf/Reader.h"
#include "platform/model3dmf/Tokenizer.h"
#include "tests/fuzz/MeshInvariants.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <random>
#include <string>
#include <vector>

using namespace platform;

namespace {

using V3 = std::array<double, 3>;

QString SourceDir() {
    // An environment variable may name the source tree; otherwise the tree is taken as two
    // directories above this file's compiled-in path.
    const QString fromEnvironment = qEnvironmentVariable("KORVANE_SOURCE_DIR");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QFileInfo(QStringLiteral(__FILE__)).absoluteDir().filePath(QStringLiteral("../.."));
}

QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    // A failed open records a test failure, but readAll still runs and returns an empty array, so
    // the caller gets empty text.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

QString Fixture(const char* name) {
    // Decoded as Latin-1, so each byte becomes one character.
    return QString::fromLatin1(
        ReadBytes(SourceDir() + QStringLiteral("/tests/fixtures/models/") + QLatin1String(name)));
}

QString Model(const char* body) {
    // Prefixes the header line a text model starts with, so test bodies can omit it; the "no
    // header" broken cases show the reader requires it.
    return QStringLiteral("3DMetafile ( 1 6 Stream toc> )\n") + QString::fromLatin1(body);
}

V3 Position(const Mesh& mesh, int triangle, int corner) {
    const auto& p = mesh.vertices[size_t(triangle * 3 + corner)].position;
    return {p[0], p[1], p[2]};
}

V3 Sub(const V3& a, const V3& b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

V3 Cross(const V3& a, const V3& b) {
    // Right-handed cross product: corners running counter-clockwise seen from +z give a +z result.
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double Dot(const V3& a, const V3& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Twice the area, along the front side given by the winding.
V3 WindingNormal(const Mesh& mesh, int triangle) {
    const V3 p0 = Position(mesh, triangle, 0);
    return Cross(Sub(Position(mesh, triangle, 1), p0), Sub(Position(mesh, triangle, 2), p0));
}

V3 Centroid(const Mesh& mesh, int triangle) {
    V3 c{};
    for (int j = 0; j < 3; ++j) {
        const V3 p = Position(mesh, triangle, j);
        for (int a = 0; a < 3; ++a)
            c[a] += p[a] / 3;
    }
    return c;
}

V3 Normal(const Mesh& mesh, int triangle, int corner) {
    const auto& n = mesh.vertices[size_t(triangle * 3 + corner)].normal;
    return {n[0], n[1], n[2]};
}

V3 Color(const Mesh& mesh, int triangle, int corner) {
    const auto& c = mesh.vertices[size_t(triangle * 3 + corner)].color;
    return {c[0], c[1], c[2]};
}

float Alpha(const Mesh& mesh, int triangle, int corner) {
    return mesh.vertices[size_t(triangle * 3 + corner)].color[3];
}

// Compares each axis separately against an absolute tolerance; the default 1e-5 fits eight-digit
// constants such as 1.7320508 in the expectations.
bool Near(const V3& a, const V3& b, double tolerance = 1e-5) {
    for (int i = 0; i < 3; ++i) {
        if (std::abs(a[i] - b[i]) > tolerance)
            return false;
    }
    return true;
}

std::string Show(const V3& v) {
    return "(" + std::to_string(v[0]) + ", " + std::to_string(v[1]) + ", " + std::to_string(v[2]) +
           ")";
}

// Every triangle of a closed solid faces away from the given inside point, and its normals agree.
void ExpectOutward(const Mesh& mesh, int triangle, const V3& inside) {
    const V3 front = WindingNormal(mesh, triangle);
    // A positive dot product of the front with (centroid - inside) means the face points away from
    // the inside point. This holds for convex solids around that point.
    EXPECT_GT(Dot(front, Sub(Centroid(mesh, triangle), inside)), 0)
        << "triangle " << triangle << " at " << Show(Centroid(mesh, triangle));
    // Each given normal must also lie on the front side, within 90 degrees of the winding normal.
    for (int j = 0; j < 3; ++j)
        EXPECT_GT(Dot(Normal(mesh, triangle, j), front), 0) << "triangle " << triangle;
}

std::vector<V3> Positions(const Mesh& mesh) {
    std::vector<V3> out;
    for (int t = 0; t < mesh.TriangleCount(); ++t) {
        for (int j = 0; j < 3; ++j)
            out.push_back(Position(mesh, t, j));
    }
    return out;
}

} // namespace

// --- the model fixtures -------------------------------------------------------------------------

TEST(Model3dmf, FixturesGiveTheirTrianglesAndBoxes) {
    // Computed from the angles rather than typed as rounded constants, so the box check keeps full
    // precision.
    const double starHalfWidth = 15 * std::sin(72 * M_PI / 180);
    const double starBottom = -15 * std::cos(36 * M_PI / 180);
    struct Case {
        const char* file;
        int triangles;
        V3 boxMin, boxMax;
    } cases[] = {
        {"cube.3dmf", 12, {-1, -1, -1}, {1, 1, 1}},
        {"hexagon.3dmf", 4, {-2, -1.7320508, 0}, {2, 1.7320508, 0}},
        {"grouped.3dmf", 2, {0, 0, 0}, {3, 2, 0}},
        {"reference.3dmf", 2, {-2, 0, 0}, {3, 1, 0}},
        {"star.3dmf", 40, {-starHalfWidth, starBottom, -4}, {starHalfWidth, 15, 4}},
        {"ship.3dmf", 48, {-4, -3.5, -0.5}, {4, 4, 1.2}},
        {"mirrored.3dmf", 24, {-3.5, -1, -0.5}, {3.5, 1, 0.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        QStringList warnings;
        // warnings collects anything the reader drops, and the fixtures must produce none.
        const auto mesh = Read3DMF(Fixture(c.file), &warnings);
        ASSERT_TRUE(mesh);
        EXPECT_EQ(mesh->TriangleCount(), c.triangles);
        // MeshProblem returns an empty string when the mesh passes every invariant it checks.
        EXPECT_EQ(korvane_fuzz::MeshProblem(*mesh), "");
        EXPECT_TRUE(Near(mesh->boxMin, c.boxMin)) << Show(mesh->boxMin);
        EXPECT_TRUE(Near(mesh->boxMax, c.boxMax)) << Show(mesh->boxMax);
        // Nothing in the fixtures is dropped.
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
    }
}

TEST(Model3dmf, ClosedSolidsFaceOutward) {
    for (const char* file : {"cube.3dmf", "star.3dmf"}) {
        SCOPED_TRACE(file);
        const auto mesh = Read3DMF(Fixture(file));
        // Guards the loop below, which would pass without checking anything on an empty mesh.
        ASSERT_FALSE(mesh->Empty());
        for (int t = 0; t < mesh->TriangleCount(); ++t)
            ExpectOutward(*mesh, t, {0, 0, 0});
    }
}

TEST(Model3dmf, CubeTakesItsNormalsAndColoursPerTriangle) {
    const auto mesh = Read3DMF(Fixture("cube.3dmf"));
    ASSERT_EQ(mesh->TriangleCount(), 12);
    const V3 sideNormals[6] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    const V3 sideColours[6] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {0, 1, 1}, {1, 0, 1}};
    for (int t = 0; t < 12; ++t) {
        for (int j = 0; j < 3; ++j) {
            // Triangles come in pairs per cube side, so t / 2 picks the side: triangles 0 and 1
            // take side 0, triangles 2 and 3 take side 1, and so on.
            EXPECT_TRUE(Near(Normal(*mesh, t, j), sideNormals[t / 2])) << t;
            EXPECT_TRUE(Near(Color(*mesh, t, j), sideColours[t / 2])) << t;
            EXPECT_EQ(Alpha(*mesh, t, j), 1.0f);
            // A lit value of 1 marks a lit vertex; the ship test expects 0 for its unlit glow.
            EXPECT_EQ(mesh->vertices[size_t(t * 3 + j)].lit, 1.0f);
        }
    }
}

TEST(Model3dmf, PolygonIsFannedWithVertexAndPolygonAttributes) {
    const QString include = Fixture("hexagon.3dmf");
    QString exclude = include;
    // "Include 2 of corners 0 and 3" and "Exclude 4 of corners 1, 2, 4 and 5" name the same two
    // corners out of six, so both texts must give identical results.
    exclude.replace(QStringLiteral("VertexAttributeSetList ( 6 Include 2  0 3 )"),
                    QStringLiteral("VertexAttributeSetList ( 6 Exclude 4  1 2 4 5 )"));
    ASSERT_NE(include, exclude);
    const double h = 1.7320508;
    const V3 corners[6] = {{2, 0, 0}, {1, h, 0}, {-1, h, 0}, {-2, 0, 0}, {-1, -h, 0}, {1, -h, 0}};
    const V3 white{1, 1, 1}, black{0, 0, 0}, orange{1, 0.5, 0};
    // Corners 0 and 3 carry their own colours; the others take the polygon's orange.
    const V3 cornerColours[6] = {white, orange, orange, black, orange, orange};
    for (const QString& text : {include, exclude}) {
        const auto mesh = Read3DMF(text);
        ASSERT_EQ(mesh->TriangleCount(), 4);
        for (int t = 0; t < 4; ++t) {
            // Fanned from corner 0: triangle t has corners 0, t + 1 and t + 2, so four triangles
            // cover six corners.
            const int fan[3] = {0, t + 1, t + 2};
            for (int j = 0; j < 3; ++j) {
                EXPECT_TRUE(Near(Position(*mesh, t, j), corners[fan[j]])) << t << " " << j;
                EXPECT_TRUE(Near(Normal(*mesh, t, j), {0, 0, 1}));
                EXPECT_TRUE(Near(Color(*mesh, t, j), cornerColours[fan[j]])) << t << " " << j;
                EXPECT_FLOAT_EQ(Alpha(*mesh, t, j), 0.5f);
            }
        }
    }
}

TEST(Model3dmf, GroupTransformsApplyNearestFirstAndEndWithTheGroup) {
    const auto mesh = Read3DMF(Fixture("grouped.3dmf"));
    ASSERT_EQ(mesh->TriangleCount(), 2);
    // The first triangle lies inside the group and is moved by its transforms. The sibling comes
    // after the group and is unmoved and grey, so the group's state ends at its EndGroup.
    const V3 child[3] = {{3, 0, 0}, {3, 2, 0}, {1, 0, 0}};
    const V3 sibling[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    for (int j = 0; j < 3; ++j) {
        EXPECT_TRUE(Near(Position(*mesh, 0, j), child[j])) << Show(Position(*mesh, 0, j));
        EXPECT_TRUE(Near(Normal(*mesh, 0, j), {0, 0, 1}));
        EXPECT_TRUE(Near(Color(*mesh, 0, j), {1, 0, 0}));
        EXPECT_TRUE(Near(Position(*mesh, 1, j), sibling[j])) << Show(Position(*mesh, 1, j));
        EXPECT_TRUE(Near(Color(*mesh, 1, j), {0.5, 0.5, 0.5}));
    }
}

TEST(Model3dmf, ReferenceDrawsTheLabelledObjectAgainUnderItsOwnTransform) {
    const auto mesh = Read3DMF(Fixture("reference.3dmf"));
    ASSERT_EQ(mesh->TriangleCount(), 2);
    // The labelled triangle is drawn at x = -2, and the reference draws it again four units over,
    // at x = 2.
    const V3 expected[2][3] = {{{-2, 0, 0}, {-1, 0, 0}, {-2, 1, 0}},
                               {{2, 0, 0}, {3, 0, 0}, {2, 1, 0}}};
    for (int t = 0; t < 2; ++t) {
        for (int j = 0; j < 3; ++j) {
            EXPECT_TRUE(Near(Position(*mesh, t, j), expected[t][j]));
            EXPECT_TRUE(Near(Color(*mesh, t, j), {0, 1, 0}));
        }
    }
}

TEST(Model3dmf, ShipPartsKeepTheirColoursAndOnlyTheGlowIsUnlit) {
    const auto mesh = Read3DMF(Fixture("ship.3dmf"));
    ASSERT_EQ(mesh->TriangleCount(), 48);
    // File order: hull 6, wings 24, engine glow 12, cockpit 6.
    auto part = [](int t) { return t < 6 ? 0 : t < 30 ? 1 : t < 42 ? 2 : 3; };
    const V3 grey{0.6, 0.6, 0.7};
    for (int t = 0; t < 48; ++t) {
        SCOPED_TRACE(t);
        const V3 centre = Centroid(*mesh, t);
        for (int j = 0; j < 3; ++j) {
            const MeshVertex& v = mesh->vertices[size_t(t * 3 + j)];
            EXPECT_EQ(v.lit, part(t) == 2 ? 0.0f : 1.0f);
            // Only the glow is half transparent, as well as being the only unlit part.
            EXPECT_FLOAT_EQ(v.color[3], part(t) == 2 ? 0.5f : 1.0f);
            switch (part(t)) {
            case 0:
                EXPECT_TRUE(Near(Color(*mesh, t, j), grey));
                break;
            case 1: // lighter on top
                EXPECT_TRUE(Near(Color(*mesh, t, j),
                                 Normal(*mesh, t, j)[2] > 0.5 ? V3{1, 0.5, 0.5} : V3{0.8, 0, 0}));
                break;
            case 2:
                EXPECT_TRUE(Near(Color(*mesh, t, j), {1, 0.8, 0.2}));
                // Every glow triangle's centre lies between y = -3.5 and -2.5, the low end of the
                // ship's box.
                EXPECT_TRUE(centre[1] >= -3.5 - 1e-6 && centre[1] <= -2.5 + 1e-6) << Show(centre);
                break;
            default: // blue base corners, pale apex
                EXPECT_TRUE(Near(Color(*mesh, t, j),
                                 Position(*mesh, t, j)[2] > 1.1 ? V3{0.6, 0.9, 1} : V3{0, 0.4, 1}));
                break;
            }
        }
    }
    // The wings' group moved them down by one.
    for (int t = 6; t < 30; ++t)
        EXPECT_LE(Centroid(*mesh, t)[1], -0.5 + 1e-6);
}

TEST(Model3dmf, NegativeScaleMirrorsWithoutTurningFacesInside) {
    const auto mesh = Read3DMF(Fixture("mirrored.3dmf"));
    ASSERT_EQ(mesh->TriangleCount(), 24);
    for (int t = 0; t < 24; ++t) {
        SCOPED_TRACE(t);
        // The second twelve triangles are the mirrored copy, so they lie at negative x and face
        // away from (-2, 0, 0) instead of (2, 0, 0).
        const bool mirrored = t >= 12;
        EXPECT_EQ(Centroid(*mesh, t)[0] < 0, mirrored);
        ExpectOutward(*mesh, t, {mirrored ? -2.0 : 2.0, 0, 0});
        // The given normals are mirrored too, so they still match the faces exactly.
        V3 front = WindingNormal(*mesh, t);
        // Normalised so it can be compared with the unit normal given in the file.
        const double length = std::sqrt(Dot(front, front));
        for (double& c : front)
            c /= length;
        EXPECT_TRUE(Near(Normal(*mesh, t, 0), front)) << Show(Normal(*mesh, t, 0));
    }
}

// --- transforms, groups, styles -----------------------------------------------------------------

TEST(Model3dmf, TransformsMoveTheCornersOfATriangle) {
    // cos 45°, for the 45-degree rotation case.
    const double r = 0.70710678;
    // Each case gives the images of the unit points on x, y and z. Rotate takes its axis as a
    // letter in either case or as an index; index 1 turns (1,0,0) to (0,0,-1), as a turn about y
    // does. Quaternion ( 2 0 0 2 ) gives the same result as its unit form, so quaternions are
    // normalised. Matrix treats points as rows with the translation in its last row: (1,0,0)
    // becomes row 0 plus (5,6,7), giving (5,7,7). Reset drops the earlier Translate.
    struct Case {
        const char* transforms;
        V3 corners[3]; // of Triangle ( 1 0 0  0 1 0  0 0 1 )
    } cases[] = {
        {"", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
        {"Translate ( 1 2 3 )", {{2, 2, 3}, {1, 3, 3}, {1, 2, 4}}},
        {"Scale ( 2 3 4 )", {{2, 0, 0}, {0, 3, 0}, {0, 0, 4}}},
        {"Rotate ( Z 1.5707963 )", {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}},
        {"Rotate ( x 1.5707963 )", {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}}},
        {"Rotate ( 1 1.5707963 )", {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}},
        {"RotateAboutPoint ( Z 3.1415927 1 1 0 )", {{1, 2, 0}, {2, 1, 0}, {2, 2, 1}}},
        {"RotateAboutAxis ( 1 0 0  0 0 2  1.5707963 )", {{1, 0, 0}, {0, -1, 0}, {1, -1, 1}}},
        {"Quaternion ( 0.70710678 0 0 0.70710678 )", {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}},
        {"Quaternion ( 2 0 0 2 )", {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}},
        {"Matrix ( 0 1 0 0  -1 0 0 0  0 0 1 0  5 6 7 1 )", {{5, 7, 7}, {4, 6, 7}, {5, 6, 8}}},
        {"Translate ( 9 9 9 ) Reset ( ) Translate ( 1 0 0 )", {{2, 0, 0}, {1, 1, 0}, {1, 0, 1}}},
        // Nearest to the geometry applies first: rotate, then translate.
        {"Translate ( 1 0 0 ) Rotate ( Z 1.5707963 )", {{1, 1, 0}, {0, 0, 0}, {1, 0, 1}}},
        {"Rotate ( Z 1.5707963 ) Translate ( 1 0 0 )", {{0, 2, 0}, {-1, 1, 0}, {0, 1, 1}}},
        {"Rotate ( Z 0.78539816 )", {{r, r, 0}, {-r, r, 0}, {0, 0, 1}}},
        // Unreadable transforms are dropped, the rest still applies.
        {"Translate ( 1 2 ) Scale ( nan 1 1 ) Rotate ( W 1 ) Quaternion ( 0 0 0 0 ) "
         "RotateAboutAxis ( 0 0 0  0 0 0  1 ) Translate ( 0 0 1 )",
         {{1, 0, 1}, {0, 1, 1}, {0, 0, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.transforms);
        // Each transform list sits in its own group in front of the same triangle, so it applies
        // to that triangle alone.
        const QString text = Model("BeginGroup ( DisplayGroup ( ) )\n") +
                             QString::fromLatin1(c.transforms) +
                             QStringLiteral("\nTriangle ( 1 0 0  0 1 0  0 0 1 )\nEndGroup ( )\n");
        const auto mesh = Read3DMF(text);
        ASSERT_EQ(mesh->TriangleCount(), 1);
        for (int j = 0; j < 3; ++j)
            EXPECT_TRUE(Near(Position(*mesh, 0, j), c.corners[j]))
                << j << ": " << Show(Position(*mesh, 0, j));
        // Rotations and positive scales keep the winding, so the normal is the image of (1,1,1).
        EXPECT_GT(Dot(Normal(*mesh, 0, 0), WindingNormal(*mesh, 0)), 0);
    }
}

TEST(Model3dmf, MirroringOrClockwiseOrientationTurnsTheWindingBack) {
    // The triangle winds counter-clockwise seen from +z. Mirroring an odd number of axes reverses
    // the winding so the front follows the image of +z: Scale ( 1 1 -1 ) gives -z, while Scale (
    // -1 1 1 ) keeps +z. Two mirrors cancel out. Clockwise flips the front once more, and a later
    // OrientationStyle overrides an earlier one.
    struct Case {
        const char* state;
        V3 front;
    } cases[] = {
        {"", {0, 0, 1}},
        {"Scale ( -1 1 1 )", {0, 0, 1}},
        {"Scale ( 1 1 -1 )", {0, 0, -1}},
        {"Scale ( -1 -1 1 )", {0, 0, 1}},
        // Clockwise: the side from which the corners run clockwise is the front.
        {"OrientationStyle ( Clockwise )", {0, 0, -1}},
        {"OrientationStyle ( Clockwise ) OrientationStyle ( CounterClockwise )", {0, 0, 1}},
        {"OrientationStyle ( Clockwise ) Scale ( -1 1 1 )", {0, 0, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        const auto mesh =
            Read3DMF(Model(c.state) + QStringLiteral(" Triangle ( 0 0 0  1 0 0  0 1 0 )"));
        ASSERT_EQ(mesh->TriangleCount(), 1);
        V3 front = WindingNormal(*mesh, 0);
        // Divides by the length of the raw winding normal, recomputed from the mesh each time,
        // because front itself changes inside the loop.
        for (double& v : front)
            v /= std::sqrt(Dot(WindingNormal(*mesh, 0), WindingNormal(*mesh, 0)));
        EXPECT_TRUE(Near(front, c.front)) << Show(front);
        EXPECT_TRUE(Near(Normal(*mesh, 0, 0), c.front)) << Show(Normal(*mesh, 0, 0));
    }
}

TEST(Model3dmf, GroupStylesDecideWhatIsDrawnAndWhatLeaks) {
    const char* red = "Container ( AttributeSet ( ) DiffuseColor ( 1 0 0 ) )";
    // Each text ends with a triangle whose first x shows whether the group's Translate reached it
    // and whose green shows whether the red set did.
    struct Case {
        const char* name;
        std::string text;
        int triangles;
        double firstX;    // x of the first corner of the last triangle
        double lastGreen; // of the last triangle: 0 where the red set reached it
    } cases[] = {
        {"plain group keeps its state",
         std::string("BeginGroup ( DisplayGroup ( ) ) Translate ( 5 0 0 ) ") + red +
             " EndGroup ( ) Triangle ( 0 0 0 1 0 0 0 1 0 )",
         1, 0, 1},
        {"inline group leaks",
         std::string(
             "BeginGroup ( DisplayGroup ( ) DisplayGroupState ( Inline ) ) Translate ( 5 0 0 ) ") +
             red + " EndGroup ( ) Triangle ( 0 0 0 1 0 0 0 1 0 )",
         1, 5, 0},
        {"IsInline is Inline",
         std::string(
             "BeginGroup ( DisplayGroup ( ) DisplayGroupState ( NoBoundingBox | isinline ) ) "
             "Translate ( 5 0 0 ) EndGroup ( ) Triangle ( 0 0 0 1 0 0 0 1 0 )"),
         1, 5, 1},
        {"not drawn",
         "BeginGroup ( DisplayGroup ( ) DisplayGroupState ( DoNotDraw ) ) Triangle ( 0 0 0 1 0 0 0 "
         "1 0 ) EndGroup ( ) Triangle ( 7 0 0 8 0 0 7 1 0 )",
         1, 7, 1},
        {"info and light groups",
         "BeginGroup ( InfoGroup ( ) ) Triangle ( 0 0 0 1 0 0 0 1 0 ) EndGroup ( ) "
         "BeginGroup ( LightGroup ( ) ) Triangle ( 0 0 0 1 0 0 0 1 0 ) EndGroup ( ) "
         "Triangle ( 7 0 0 8 0 0 7 1 0 )",
         1, 7, 1},
        {"ordered group: transforms first",
         "BeginGroup ( OrderedDisplayGroup ( ) ) Triangle ( 0 0 0 1 0 0 0 1 0 ) Translate ( 3 0 0 "
         ") "
         "EndGroup ( )",
         1, 3, 1},
        {"proxy group: first drawable alternative",
         "BeginGroup ( IOProxyDisplayGroup ( ) ) CString ( \"x\" ) Container ( Box ( ) ) "
         "Triangle ( 4 0 0 5 0 0 4 1 0 ) "
         "Triangle ( 0 0 0 1 0 0 0 1 0 ) EndGroup ( )",
         1, 4, 1},
        {"nested groups restore in turn",
         "BeginGroup ( DisplayGroup ( ) ) Translate ( 1 0 0 ) BeginGroup ( DisplayGroup ( ) ) "
         "Translate ( 10 0 0 ) Triangle ( 0 0 0 1 0 0 0 1 0 ) EndGroup ( ) "
         "Triangle ( 0 0 0 1 0 0 0 1 0 ) EndGroup ( )",
         2, 1, 1},
        {"stray EndGroup ignored, open group closed",
         "EndGroup ( ) BeginGroup ( DisplayGroup ( ) ) Translate ( 2 0 0 ) "
         "Triangle ( 0 0 0 1 0 0 0 1 0 )",
         1, 2, 1},
    };
    // A plain group restores its state at EndGroup. An Inline group, spelt in any case and
    // combined with other flags by |, leaves its state set. DoNotDraw, InfoGroup and LightGroup
    // draw nothing inside them. An ordered group applies its Translate to a triangle written
    // before it. A proxy group draws only the first alternative it can draw. In the nested case
    // the second triangle gets only the outer Translate (1, 0, 0). A stray EndGroup is ignored,
    // and a group left open still applies its Translate.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto mesh = Read3DMF(Model(c.text.c_str()));
        ASSERT_EQ(mesh->TriangleCount(), c.triangles);
        const int last = c.triangles - 1;
        EXPECT_NEAR(Position(*mesh, last, 0)[0], c.firstX, 1e-6);
        EXPECT_NEAR(Color(*mesh, last, 0)[1], c.lastGreen, 1e-6);
    }
}

TEST(Model3dmf, IlluminationShadersSetTheLitFlagWithinTheirGroup) {
    const auto mesh = Read3DMF(Model(R"(
        Triangle ( 0 0 0 1 0 0 0 1 0 )
        BeginGroup ( DisplayGroup ( ) )
          NULLIllumination ( )
          Triangle ( 0 0 0 1 0 0 0 1 0 )
          PhongIllumination ( )
          Triangle ( 0 0 0 1 0 0 0 1 0 )
          nondirectionalillumination ( )
          Triangle ( 0 0 0 1 0 0 0 1 0 )
          Container ( LambertIllumination ( ) )
          Triangle ( 0 0 0 1 0 0 0 1 0 )
          NULLIllumination ( )
        EndGroup ( )
        Triangle ( 0 0 0 1 0 0 0 1 0 )
    )"));
    ASSERT_EQ(mesh->TriangleCount(), 6);
    // NULL and nondirectional illumination turn lighting off; Phong, and Lambert even inside a
    // Container, turn it on. The last triangle follows EndGroup, which restores the lit state from
    // before the group.
    const float expected[6] = {1, 0, 1, 0, 1, 1};
    for (int t = 0; t < 6; ++t) {
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(mesh->vertices[size_t(t * 3 + j)].lit, expected[t]) << t;
    }
}

// --- attributes ---------------------------------------------------------------------------------

TEST(Model3dmf, AttributeLevelsFallBackInOrder) {
    // Point 3 coloured, triangle 1 coloured, the mesh set red and half transparent, the group grey.
    const char* text = R"(
        Container ( AttributeSet ( ) DiffuseColor ( 0.5 0.5 0.5 ) TransparencyColor ( 0 0 0 ) )
        Container (
          TriMesh ( 3 1 0 0 5 1
                    0 1 2  1 3 2  2 3 4
                    0 0 0  1 0 0  0 1 0  1 1 0  0 2 0
                    0 0 0 1 2 0 False )
          AttributeArray ( 5 0 2 0 1  0 0 0 1 0  9 9 9  9 9 9  9 9 9  0 0 1  9 9 9 )
          AttributeArray ( 5 0 0 0 0  1 1 1  0 1 0  1 1 1 )
        )
    )";
    // The mesh-level set is placed before the second attribute array, inside the mesh's Container.
    QString withMeshSet = Model(text);
    withMeshSet.replace(
        QStringLiteral("AttributeArray ( 5 0 0"),
        QStringLiteral("Container ( AttributeSet ( ) DiffuseColor ( 1 0 0 ) "
                       "TransparencyColor ( 0.5 0.5 0.5 ) ) AttributeArray ( 5 0 0"));
    const auto mesh = Read3DMF(withMeshSet);
    ASSERT_EQ(mesh->TriangleCount(), 3);
    // The point array's use flags are read and skipped; every point still has its value.
    EXPECT_TRUE(Near(Color(*mesh, 0, 0), {1, 1, 1})); // 9 clamps to 1
    EXPECT_TRUE(Near(Color(*mesh, 1, 1), {0, 0, 1})); // point 3 beats triangle 1
    EXPECT_FLOAT_EQ(Alpha(*mesh, 1, 1), 0.5f);        // mesh set beats the group
    // Without the point array, triangle colours show, and without those the mesh colour.
    QString noPoints = withMeshSet;
    // Renamed to an unknown object, so the reader skips that array as it skips other objects it
    // does not know.
    noPoints.replace(QStringLiteral("AttributeArray ( 5 0 2 0 1"),
                     QStringLiteral("Skipped ( 5 0 2 0 1"));
    const auto byTriangle = Read3DMF(noPoints);
    ASSERT_EQ(byTriangle->TriangleCount(), 3);
    EXPECT_TRUE(Near(Color(*byTriangle, 1, 1), {0, 1, 0}));
    QString meshOnly = noPoints;
    meshOnly.replace(QStringLiteral("AttributeArray ( 5 0 0"), QStringLiteral("Skipped ( 5 0 0"));
    const auto byMesh = Read3DMF(meshOnly);
    EXPECT_TRUE(Near(Color(*byMesh, 1, 1), {1, 0, 0}));
    // With every array skipped only the group's set remains: grey, and the zero transparency
    // colour gives alpha 0, while 0.5 gave 0.5 above.
    const auto byGroup =
        Read3DMF(Model(text).replace(QStringLiteral("AttributeArray"), QStringLiteral("Skipped")));
    EXPECT_TRUE(Near(Color(*byGroup, 1, 1), {0.5, 0.5, 0.5}));
    EXPECT_FLOAT_EQ(Alpha(*byGroup, 1, 1), 0.0f);
}

TEST(Model3dmf, NormalsAreTakenWhenSaneAndComputedOtherwise) {
    // Smooth point normals; a zero normal and a normal against the winding fall back to the face.
    const auto mesh = Read3DMF(Model(R"(
        Container (
          TriMesh ( 1 0 0 0 3 1  0 1 2  0 0 0  1 0 0  0 1 0  0 0 0 1 1 0 False )
          AttributeArray ( 3 0 2 0 0  0 0 2  0.6 0 0.8  0 0 0 )
        )
        Container (
          TriMesh ( 1 1 0 0 3 0  0 1 2  0 0 0  1 0 0  0 1 0  0 0 0 1 1 0 False )
          AttributeArray ( 3 0 0 0 0  0 0 -1 )
        )
        Container (
          TriMesh ( 1 1 0 0 3 0  0 1 2  0 0 0  1 0 0  0 1 0  0 0 0 1 1 0 False )
          AttributeArray ( 3 0 0 0 0  0.6 0 0.8 )
        )
    )"));
    ASSERT_EQ(mesh->TriangleCount(), 3);
    // Point 0's normal (0,0,2) is scaled to unit length, and point 2's zero normal falls back to
    // the face normal (0,0,1).
    EXPECT_TRUE(Near(Normal(*mesh, 0, 0), {0, 0, 1}));
    EXPECT_TRUE(Near(Normal(*mesh, 0, 1), {0.6, 0, 0.8}));
    EXPECT_TRUE(Near(Normal(*mesh, 0, 2), {0, 0, 1}));
    for (int j = 0; j < 3; ++j) {
        // Triangle 1's normal (0,0,-1) points against the winding, so the face normal replaces it;
        // triangle 2's (0.6,0,0.8) lies on the front side and is kept.
        EXPECT_TRUE(Near(Normal(*mesh, 1, j), {0, 0, 1}));
        EXPECT_TRUE(Near(Normal(*mesh, 2, j), {0.6, 0, 0.8}));
    }
    // Under an uneven scale a normal stays square to its surface: the plane x + y = 1 stretched
    // along y is 2x + y = 2.
    const auto stretched = Read3DMF(Model(R"(
        Scale ( 1 2 1 )
        Container (
          TriMesh ( 1 0 0 0 3 1  0 1 2  1 0 0  0 1 0  0 1 1  0 0 0 1 1 1 False )
          AttributeArray ( 3 0 2 0 0  1 1 0  1 1 0  1 1 0 )
        )
    )"));
    ASSERT_EQ(stretched->TriangleCount(), 1);
    // Normals follow the inverse transpose: (1,1,0) under Scale ( 1 2 1 ) becomes (1, 0.5, 0),
    // which normalises to (0.894, 0.447, 0).
    for (int j = 0; j < 3; ++j)
        EXPECT_TRUE(Near(Normal(*stretched, 0, j), {0.89442719, 0.44721360, 0}))
            << Show(Normal(*stretched, 0, j));
}

TEST(Model3dmf, TriangleTakesVertexAttributeSets) {
    const auto mesh = Read3DMF(Model(R"(
        Container (
          Triangle ( 0 0 0  1 0 0  0 1 0 )
          Container (
            VertexAttributeSetList ( 3 Exclude 0 )
            Container ( AttributeSet ( ) DiffuseColor ( 1 0 0 ) )
            AttributeSet ( )
            Container ( AttributeSet ( ) DiffuseColor ( 0 0 1 ) Normal ( 0 1 1 ) )
            Container ( AttributeSet ( ) DiffuseColor ( 0 1 1 ) )
          )
          Container ( AttributeSet ( ) DiffuseColor ( 0 1 0 ) )
        )
    )"));
    ASSERT_EQ(mesh->TriangleCount(), 1);
    // Exclude 0 leaves out no corner, so the sets apply to corners 0, 1 and 2 in order. The empty
    // set on corner 1 lets the triangle's green show, and the fourth set finds no corner.
    EXPECT_TRUE(Near(Color(*mesh, 0, 0), {1, 0, 0}));
    EXPECT_TRUE(Near(Color(*mesh, 0, 1), {0, 1, 0}));
    EXPECT_TRUE(Near(Color(*mesh, 0, 2), {0, 0, 1}));
    // (0,1,1) normalised; it lies within 90 degrees of the face normal (0,0,1), so it is kept.
    EXPECT_TRUE(Near(Normal(*mesh, 0, 2), {0, 0.70710678, 0.70710678}));
    // A corner whose set gives no normal takes the face's normal.
    EXPECT_TRUE(Near(Normal(*mesh, 0, 0), {0, 0, 1}));
}

// --- the polygon mesh ---------------------------------------------------------------------------

TEST(Model3dmf, MeshFacesAreTriangulatedAroundHolesAndConcaveCorners) {
    // A negative contour count marks a hole in the face before it. Areas are exact: 4 × 4 minus a
    // 2 × 2 hole is 12, and 6 × 3 minus two unit holes is 16. Triangle counts follow points + 2 ×
    // holes - 2: 8 + 2 - 2 = 8, 12 + 4 - 2 = 14, and the L shape's 6 - 2 = 4. The face with index
    // 9 is dropped, leaving one triangle of area 0.5.
    struct Case {
        const char* name;
        const char* text;
        double area;
        int triangles;
    } cases[] = {
        {"square with a square hole",
         "Mesh ( 8  0 0 0  4 0 0  4 4 0  0 4 0   1 1 0  3 1 0  3 3 0  1 3 0 "
         "       1 1  4 0 1 2 3  -4 4 5 6 7 )",
         12, 8},
        {"hole given the same way round as the face",
         "Mesh ( 8  0 0 0  4 0 0  4 4 0  0 4 0   1 1 0  1 3 0  3 3 0  3 1 0 "
         "       1 1  4 0 1 2 3  -4 4 5 6 7 )",
         12, 8},
        {"L shape that a fan from its first corner gets wrong",
         "Mesh ( 6  2 1 0  1 1 0  1 2 0  0 2 0  0 0 0  2 0 0   1 0  6 0 1 2 3 4 5 )", 3, 4},
        {"two faces, one with a bad index dropped",
         "Mesh ( 4  0 0 0  1 0 0  1 1 0  0 1 0   2 0  3 0 1 2  3 0 2 9 )", 0.5, 1},
        {"two holes",
         "Mesh ( 12  0 0 0  6 0 0  6 3 0  0 3 0   1 1 0  2 1 0  2 2 0  1 2 0 "
         "  4 1 0  5 1 0  5 2 0  4 2 0   1 2  4 0 1 2 3  -4 4 5 6 7  -4 8 9 10 11 )",
         16, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto mesh = Read3DMF(Model(c.text));
        EXPECT_EQ(mesh->TriangleCount(), c.triangles);
        double area = 0;
        for (int t = 0; t < mesh->TriangleCount(); ++t) {
            const V3 n = WindingNormal(*mesh, t);
            EXPECT_GT(n[2], 0) << "triangle " << t << " faces away";
            area += std::sqrt(Dot(n, n)) / 2;
            const V3 centre = Centroid(*mesh, t);
            // Only the square-with-hole cases have area 12; for them no triangle centre may fall
            // inside the hole, between 1 and 3 on both axes.
            const bool inHole =
                (centre[0] > 1 && centre[0] < 3 && centre[1] > 1 && centre[1] < 3 && c.area == 12);
            EXPECT_FALSE(inHole) << Show(centre);
        }
        // Summing half of each cross-product length gives the total area, so overlapping or
        // missing triangles change the sum.
        EXPECT_NEAR(area, c.area, 1e-9);
    }
}

TEST(Model3dmf, MeshFaceAttributeSetsCountFacesOnly) {
    const auto mesh = Read3DMF(Model(R"(
        Container (
          Mesh ( 8  0 0 0  4 0 0  4 4 0  0 4 0   1 1 0  3 1 0  3 3 0  1 3 0
                 5 0 0  6 0 0  6 1 0
                 2 1  4 0 1 2 3  -4 4 5 6 7  3 8 9 10 )
          Container ( FaceAttributeSetList ( 2 Include 1  1 )
                      Container ( AttributeSet ( ) DiffuseColor ( 1 0 0 ) ) )
        )
    )"));
    // Eleven points declared as eight: the whole Mesh is unreadable.
    EXPECT_TRUE(mesh->Empty());
    const auto fixed = Read3DMF(Model(R"(
        Container (
          Mesh ( 11  0 0 0  4 0 0  4 4 0  0 4 0   1 1 0  3 1 0  3 3 0  1 3 0
                 5 0 0  6 0 0  6 1 0
                 2 1  4 0 1 2 3  -4 4 5 6 7  3 8 9 10 )
          Container ( FaceAttributeSetList ( 2 Include 1  1 )
                      Container ( AttributeSet ( ) DiffuseColor ( 1 0 0 ) ) )
        )
    )"));
    // Face 0, the square with its hole, gives 8 triangles and face 1 gives 1. The set list's index
    // 1 counts faces only, not hole contours, so it names the triangle and only triangle 8 is red.
    ASSERT_EQ(fixed->TriangleCount(), 9);
    for (int t = 0; t < 9; ++t)
        EXPECT_TRUE(Near(Color(*fixed, t, 0), t == 8 ? V3{1, 0, 0} : V3{1, 1, 1})) << t;
}

// --- the text itself ----------------------------------------------------------------------------

TEST(Model3dmf, SpellingAndLayoutDoNotChangeTheResult) {
    const QString cube = Fixture("cube.3dmf");
    // The positions from the fixture as written are the reference; each variant must give them
    // exactly and in the same order.
    const std::vector<V3> expected = Positions(*Read3DMF(cube));
    ASSERT_EQ(expected.size(), 36u);
    auto replaced = [&](const char* from, const char* to) {
        return QString(cube).replace(QLatin1String(from), QLatin1String(to));
    };
    QString upper = cube;
    // Object names in capitals, so the reader must match names regardless of case.
    for (const char* name :
         {"Container", "TriMesh", "AttributeArray", "AttributeSet", "3DMetafile"})
        upper.replace(QLatin1String(name), QString::fromLatin1(name).toUpper());
    const std::pair<const char*, QString> cases[] = {
        {"CR line ends", replaced("\n", "\r")},
        {"CR LF line ends", replaced("\n", "\r\n")},
        {"no line ends but comments", QString(cube)
                                          .remove(QRegularExpression(QStringLiteral("#[^\n]*")))
                                          .replace(QLatin1Char('\n'), QLatin1Char(' '))},
        {"upper-case names", upper},
        {"byte-order mark and leading comment",
         QStringLiteral("\xEF\xBB\xBF# made by hand\n") + cube},
        {"no spaces around parentheses",
         replaced(" ( ", "(").replace(QStringLiteral(" )"), QStringLiteral(")"))},
        {"no final line end", cube.trimmed()},
        {"numbers spelt differently",
         replaced("-1 -1 -1        # 0", "-1.0 -10e-1 -.1e1 # 0")
             .replace(QStringLiteral("12 2 0 0 8 0"), QStringLiteral("12.0 2 0 0 8 0"))},
        {"label on its own line with a space",
         replaced("Container (\n  TriMesh", "cube: \nContainer (\n  TriMesh")},
        {"unknown and custom objects",
         replaced(
             "Container (\n  TriMesh",
             "ViewHints ( Camera ( 1 2 ( 3 ) \"(\" ) )\nExample Widgets, Inc.:NameElement ( )\n"
             "CString ( \"a # that is no comment ) (\" )\nContainer (\n  TriMesh")},
        {"ignored children of the mesh",
         replaced("AttributeArray (  # per-triangle normals",
                  "Container ( Example Widgets, Inc.:NameElement ( ) CString ( \"hull\" ) )\n"
                  "AttributeArray ( 12 0 0 0 0 1 2 3 )\nAttributeArray (")},
        {"0 for False", replaced("False", "0")},
        {"edge indices in any of their spellings",
         replaced("12 2 0 0 8 0", "12 2 2 0 8 0")
             .replace(QStringLiteral("# no edges"),
                      QStringLiteral("0 1 0 -1  1 2 4294967295 65535"))},
    };
    // The variants cover line ends, comments, letter case, spacing, number spellings, labels,
    // unknown objects containing parentheses and quoted text, extra children of the mesh, 0 for
    // False, and edge indices written in several forms.
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        ASSERT_NE(text, cube);
        EXPECT_EQ(Positions(*Read3DMF(text)), expected);
    }
}

TEST(Model3dmf, NumbersReadExactlyAsTheCLibraryReadsThem) {
    using model3dmf::TokenKind;
    // Tokenizes one word and requires a single Number token equal bit for bit to what
    // std::from_chars reads from the same text. std::from_chars does not accept a leading '+', so
    // that sign is skipped first.
    auto expectNumber = [](const std::string& word) {
        const auto tokens = model3dmf::Tokenize(word);
        ASSERT_EQ(tokens.tokens.size(), 1u) << word;
        ASSERT_EQ(tokens.tokens[0].kind, TokenKind::Number) << word;
        double expected = 0;
        const char* first = word.data() + (word[0] == '+' ? 1 : 0);
        std::from_chars(first, word.data() + word.size(), expected);
        EXPECT_EQ(tokens.tokens[0].number, expected) << word; // bit for bit, not nearly
    };
    // Includes words beyond double precision, such as 9007199254740993, which must round exactly
    // as from_chars rounds them.
    for (const char* word : {"0", "-0", "+5", "12", "4294967295", "0.1", "-0.3", ".5", "5.", "-.25",
                             "0.8333333", "123456789012345", "1234567890123456789", "0.000001",
                             "1e-05", "-1.5E+2", "2E3", "9007199254740993", "1e-400"})
        expectNumber(word);
    // Short decimals, as models are written, in bulk.
    std::mt19937 random(7);
    // A constant seed, so the 20000 words are the same on every run.
    for (int i = 0; i < 20000; ++i) {
        // One to fifteen digits, with the point placed before digit number point, or left out when
        // point equals digits; for example, 3 digits with point 1 gives "d.dd".
        const int digits = 1 + static_cast<int>(random() % 15);
        std::string word = (random() % 2) ? "-" : "";
        const int point = static_cast<int>(random() % (digits + 1));
        for (int d = 0; d < digits; ++d) {
            if (d == point)
                word += '.';
            word += static_cast<char>('0' + random() % 10);
        }
        expectNumber(word);
    }
    // Special values, overflow, lone signs or points, hexadecimal floats, commas and trailing
    // letters must each form one token that is not a Number.
    for (const char* word : {"nan", "inf", "-inf", "infinity", "1e999", "-", ".", "1.2.3", "0x1p3",
                             "1e", "--1", "+-1", "1,5", "12a"}) {
        const auto tokens = model3dmf::Tokenize(word);
        ASSERT_EQ(tokens.tokens.size(), 1u) << word;
        EXPECT_NE(tokens.tokens[0].kind, TokenKind::Number) << word;
    }
}

// --- broken input -------------------------------------------------------------------------------

TEST(Model3dmf, BrokenInputGivesNoShape) {
    const QString cube = Fixture("cube.3dmf");
    auto replaced = [&](const char* from, const char* to) {
        QString text = cube;
        text.replace(QLatin1String(from), QLatin1String(to));
        // Fails the case when the text to replace is absent, so a changed fixture cannot let a
        // case pass on an intact cube.
        EXPECT_NE(text, cube) << from;
        return text;
    };
    QString deep;
    // 300 nested Containers, past the reader's nesting limit.
    for (int i = 0; i < 300; ++i)
        deep += QStringLiteral("Container ( ");
    deep += QStringLiteral("Triangle ( 0 0 0 1 0 0 0 1 0 )");
    for (int i = 0; i < 300; ++i)
        deep += QStringLiteral(" )");
    QString deepGroups;
    // 20000 BeginGroups that are never closed.
    for (int i = 0; i < 20000; ++i)
        deepGroups += QStringLiteral("BeginGroup ( DisplayGroup ( ) ) ");
    deepGroups += QStringLiteral("Triangle ( 0 0 0 1 0 0 0 1 0 )");
    QString deepData = QStringLiteral("Translate ( ");
    // 20000 nested objects left open inside a Translate's data.
    for (int i = 0; i < 20000; ++i)
        deepData += QStringLiteral("x ( ");
    const std::pair<const char*, QString> cases[] = {
        {"empty", QString()},
        {"blank", QStringLiteral(" \r\n\t ")},
        {"header only", Model("")},
        {"binary header", QStringLiteral("3DMF\0\0\0\x10") + cube},
        {"garbage", QStringLiteral("\x01\x02 hello ) ( world | \"\xff")},
        {"no header", replaced("3DMetafile ( 1 6 Stream toc> )", "")},
        {"header after the model", replaced("3DMetafile ( 1 6 Stream toc> )", "") + Model("")},
        {"truncated inside the points", cube.left(cube.indexOf(QStringLiteral("# 5")))},
        {"missing parenthesis", replaced("TriMesh (", "TriMesh")},
        {"extra parenthesis", replaced("4 6 7   # +Z side", "4 6 ) 7   # +Z side")},
        {"too many triangles", replaced("12 2 0 0 8 0", "13 2 0 0 8 0")},
        {"too few triangles", replaced("12 2 0 0 8 0", "11 2 0 0 8 0")},
        {"too many points", replaced("12 2 0 0 8 0", "12 2 0 0 9 0")},
        {"too few points", replaced("12 2 0 0 8 0", "12 2 0 0 7 0")},
        {"huge counts", replaced("12 2 0 0 8 0", "4294967295 2 4294967295 0 4294967295 0")},
        {"negative count", replaced("12 2 0 0 8 0", "-12 2 0 0 8 0")},
        {"fractional count", replaced("12 2 0 0 8 0", "12.5 2 0 0 8 0")},
        {"no points", replaced("12 2 0 0 8 0", "12 2 0 0 0 0")},
        {"nan", replaced("-1 -1 -1        # 0", "nan -1 -1 # 0")},
        {"inf", replaced("-1 -1 -1        # 0", "-inf -1 -1 # 0")},
        {"overflowing number", replaced("-1 -1 -1        # 0", "-1e999 -1 -1 # 0")},
        {"word for a number", replaced("-1 -1 -1        # 0", "one -1 -1 # 0")},
        {"every index out of range",
         replaced("4 5 6   4 6 7   # +Z side\n    0 3 2   0 2 1   # -Z side\n    1 2 6   1 6 5   # "
                  "+X side\n    0 4 7   0 7 3   # -X side\n    3 7 6   3 6 2   # +Y side\n    0 1 "
                  "5   0 5 4",
                  "8 5 6   4 -1 7   9 9 9  0 2 8  1 1 100 1 6 65535  0 4 8  0 7 8  3 7 8  3 6 8  "
                  "0 8 5   8 5 4")},
        {"nesting beyond the limit", Model(deep.toLatin1().constData())},
        {"thousands of open groups", Model(deepGroups.toLatin1().constData())},
        {"thousands of nested data objects", Model(deepData.toLatin1().constData())},
        {"reference to itself",
         Model("BeginGroup ( DisplayGroup ( ) ) loop: BeginGroup ( DisplayGroup ( ) ) Reference ( "
               "1 ) "
               "EndGroup ( ) EndGroup ( ) TableOfContents ( n> 2 -1 0 12 1 1 loop> )")},
        {"unresolved reference",
         Model("Reference ( 3 ) TableOfContents ( n> 2 -1 0 12 1 1 nowhere> )")},
        {"zero-area triangles",
         Model("Triangle ( 0 0 0  1 1 1  2 2 2 ) Polygon ( 3  1 0 0  1 0 0  1 0 0 ) "
               "Scale ( 1 0 1 ) Triangle ( 0 0 0  1 0 0  0 1 0 )")},
        {"out of float range",
         Model("Scale ( 1e30 1e30 1e30 ) Triangle ( 0 0 0  1e20 0 0  0 1e20 0 )")},
        {"polygon of two", Model("Polygon ( 2  0 0 0  1 0 0 )")},
        {"mesh hole before any face",
         Model("Mesh ( 3  0 0 0 1 0 0 0 1 0  1 1  -3 0 1 2  3 0 1 2 )")},
        {"unsupported geometry", Model("Box ( ) Ellipsoid ( 1 0 0 0 1 0 0 0 1 0 0 0 ) "
                                       "Container ( Box ( ) AttributeSet ( ) )")},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        const auto mesh = Read3DMF(text);
        ASSERT_TRUE(mesh);
        // Every case must still return a mesh, and that mesh must be empty.
        EXPECT_TRUE(mesh->Empty()) << mesh->TriangleCount() << " triangles";
        EXPECT_EQ(korvane_fuzz::MeshProblem(*mesh), "");
    }
}

TEST(Model3dmf, BadPartsAreDroppedAndTheRestKept) {
    const QString cube = Fixture("cube.3dmf");
    auto replaced = [&](const char* from, const char* to) {
        return QString(cube).replace(QLatin1String(from), QLatin1String(to));
    };
    struct Case {
        const char* name;
        QString text;
        int triangles;
        bool coloured; // the colour array survived
    } cases[] = {
        {"one index out of range", replaced("4 5 6   4 6 7", "4 5 8   4 6 7"), 11, true},
        {"one index negative", replaced("4 5 6   4 6 7", "4 5 6   4 -1 7"), 11, true},
        {"short colour array", replaced("1 0 1   1 0 1   # -Y magenta", "1 0 1   # -Y magenta"), 12,
         false},
        {"colour array of an unknown place", replaced("5 0 0 1 0", "5 0 7 1 0"), 12, false},
        {"second colour array ignored",
         replaced("AttributeArray (  # per-triangle normals",
                  "AttributeArray ( 5 0 0 0 0 0 0 0  0 0 0  0 0 0  0 0 0  0 0 0  0 0 0  0 0 0  0 0 "
                  "0  0 0 0  0 0 0  0 0 0  0 0 0 ) AttributeArray (  # per-triangle normals"),
         12, false},
        {"closing parenthesis of the container missing", cube.trimmed().chopped(1), 12, true},
        {"stray closing parenthesis", cube + QStringLiteral(") )"), 12, true},
    };
    // A bad index drops one of the 12 triangles. Colour array problems lose the colours but keep
    // the geometry. Parenthesis damage at the end of the text is tolerated. Every case must leave
    // at least one warning.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList warnings;
        const auto mesh = Read3DMF(c.text, &warnings);
        EXPECT_EQ(mesh->TriangleCount(), c.triangles);
        EXPECT_FALSE(warnings.isEmpty());
        if (mesh->Empty())
            continue;
        // The first triangle left is one of the red pair.
        EXPECT_EQ(Near(Color(*mesh, 0, 0), {1, 0, 0}), c.coloured);
    }
}

TEST(Model3dmf, EveryPrefixOfAModelReadsSafely) {
    for (const char* file : {"cube.3dmf", "ship.3dmf", "reference.3dmf", "hexagon.3dmf"}) {
        SCOPED_TRACE(file);
        const QString text = Fixture(file);
        const int full = Read3DMF(text)->TriangleCount();
        int previous = 0;
        // Reads all text.size() + 1 prefixes, from empty to whole, so the work grows with the
        // square of the file length.
        for (qsizetype n = 0; n <= text.size(); ++n) {
            const auto mesh = Read3DMF(text.left(n));
            ASSERT_EQ(korvane_fuzz::MeshProblem(*mesh), "") << n;
            ASSERT_LE(mesh->TriangleCount(), full) << n;
            // Reading more of the text never loses triangles already read.
            ASSERT_GE(mesh->TriangleCount(), previous) << n;
            previous = mesh->TriangleCount();
        }
        // The last prefix is the whole text, so previous ends at the full count.
        EXPECT_EQ(previous, full);
    }
}

TEST(Model3dmf, ReferencesSurviveMissingTargetsAndLoops) {
    QStringList warnings;
    const auto mesh = Read3DMF(Model(R"(
        tri: Triangle ( 0 0 0 1 0 0 0 1 0 )
        Reference ( 1 )
        Reference ( 7 )
        loop: BeginGroup ( DisplayGroup ( ) ) Translate ( 1 0 0 ) Reference ( 2 ) Reference ( 1 ) EndGroup ( )
        TableOfContents ( next> 3 -1 1 16 3  1 tri> Triangle  2 loop> DisplayGroup  5 missing> Triangle )
    )"),
                               &warnings);
    // tri, its reference, then the loop group: expanded once inside itself (moved by two), where
    // it meets itself and stops, then its own reference to tri (moved by one).
    ASSERT_EQ(mesh->TriangleCount(), 4);
    EXPECT_NEAR(Position(*mesh, 2, 0)[0], 2, 1e-6);
    EXPECT_NEAR(Position(*mesh, 3, 0)[0], 1, 1e-6);
    // Reference ( 7 ) has no table entry, entry 5 names a label that nowhere appears, and the loop
    // meeting itself stops; each gives exactly one warning.
    EXPECT_TRUE(warnings.filter(QStringLiteral("unresolved")).size() == 1)
        << warnings.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(warnings.filter(QStringLiteral("missing label")).size() == 1);
    EXPECT_TRUE(warnings.filter(QStringLiteral("itself")).size() == 1);
}

TEST(Model3dmf, BinaryFilesAreRefusedWithAReason) {
    QStringList warnings;
    // Read3DMFData takes raw bytes; the explicit length keeps the embedded zero bytes.
    const auto mesh = Read3DMFData(std::string_view("3DMF\0\0\0\x10", 8), &warnings);
    EXPECT_TRUE(mesh->Empty());
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("binary")));
}

// --- the cache ----------------------------------------------------------------------------------

TEST(Model3dmf, CacheParsesEachDistinctTextOnce) {
    MeshCache::Clear();
    const QString cube = Fixture("cube.3dmf");
    // Equal texts in separate strings, as two loads of one file give.
    const QString again = QString::fromLatin1(cube.toLatin1());
    const auto first = MeshCache::Get(cube);
    const auto second = MeshCache::Get(again);
    // Entries are keyed by the text's content, so equal texts give the same mesh object.
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(first->TriangleCount(), 12);
    const auto star = MeshCache::Get(Fixture("star.3dmf"));
    EXPECT_NE(star.get(), first.get());
    // Empty text is cached as well and makes the third entry.
    EXPECT_EQ(MeshCache::Get(QString()).get(), MeshCache::Get(QString()).get());
    EXPECT_EQ(MeshCache::Size(), 3);
    MeshCache::Clear();
    EXPECT_EQ(MeshCache::Size(), 0);
    // A mesh handed out stays valid after a clear; a new request parses again.
    EXPECT_EQ(first->TriangleCount(), 12);
    EXPECT_NE(MeshCache::Get(cube).get(), first.get());
    // Cleared again so later tests start with an empty cache.
    MeshCache::Clear();
}

// --- the fuzzer's corpus ------------------------------------------------------------------------

TEST(Model3dmf, FuzzCorpusReadsSafely) {
    const QDir corpus(SourceDir() + QStringLiteral("/tests/fuzz/corpus/model3dmf"));
    // Sorted by name, so cases run and fail in a stable order.
    const QStringList files = corpus.entryList(QDir::Files, QDir::Name);
    // A missing or empty corpus directory fails instead of passing with nothing read.
    ASSERT_FALSE(files.isEmpty()) << corpus.path().toStdString();
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray bytes = ReadBytes(corpus.filePath(name));
        // The raw bytes go straight to Read3DMFData, so corpus files need not be valid text.
        const auto mesh =
            Read3DMFData(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
        ASSERT_TRUE(mesh);
        EXPECT_EQ(korvane_fuzz::MeshProblem(*mesh), "");
    }
}

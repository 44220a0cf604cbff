/*
 * Tests 3D scene objects: poses and turns, bounding boxes, cloning, shapes, groups and picking
 * through a View. An Object3D pose is a position, a quaternion orientation and a scale. Yaw, Pitch
 * and Roll turn about the object's own current axes, and MoveForward moves along its own Z axis at
 * any scale. ShipAtStart and BulletFrom replay the game's set-up moves, so the expected numbers
 * are those seen in play. The picking tests use a renderer-free View with a known lens, so world
 * points map to pixels by a fixed formula.
 */
#include "platform/app/Window.h"
#include "platform/gl/View.h"
#include "platform/graphics/Picture.h"
#include "platform/model3dmf/Reader.h"
#include "platform/scene/Group3D.h"
#include "platform/scene/Object3D.h"
#include "platform/scene/Transform3D.h"
#include "platform/testing/TestApplication.h"
#include "tests/gl/SceneFixtures.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

using namespace platform;
using platform::testing::WindowScope;
using scene_fixtures::BoxMesh;
using scene_fixtures::CubeMesh;
using scene_fixtures::SquareMesh;

namespace {

constexpr double pi = std::numbers::pi;

// Compares each component within tolerance and labels the one that failed. The copy into v_
// evaluates the actual expression once, and do/while(0) makes the macro a single statement before
// its semicolon.
#define EXPECT_VEC_NEAR(actual, x, y, z, tolerance)                                                \
    do {                                                                                           \
        const Vector3D v_ = (actual);                                                              \
        EXPECT_NEAR(v_.X, (x), (tolerance)) << "X";                                                \
        EXPECT_NEAR(v_.Y, (y), (tolerance)) << "Y";                                                \
        EXPECT_NEAR(v_.Z, (z), (tolerance)) << "Z";                                                \
    } while (0)

// The largest difference between two rotations' matrices (free of the quaternion's sign).
double RotationDistance(const Quaternion& a, const Quaternion& b) {
    // q and -q give the same rotation matrix, so comparing matrices rather than quaternions
    // ignores that sign. The result is the largest element-wise difference.
    const auto ma = RotationMatrix(a), mb = RotationMatrix(b);
    double worst = 0;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            worst = std::max(worst, std::abs(ma[r][c] - mb[r][c]));
    return worst;
}

// The player's ship after the new-game set-up's start moves.
Ref<Object3D> ShipAtStart() {
    auto ship = New<Object3D>();
    // Each move and turn is relative to the pose reached so far, so the order matters:
    // MoveForward(150) after Yaw(3.14) goes along the turned Z axis. As 3.14 and 1.57 fall short
    // of pi and pi/2, the final pose only comes near identity, within 0.004.
    ship->Scale(0.04);
    ship->Yaw(3.14);
    ship->MoveForward(150);
    ship->Pitch(-1.57);
    ship->MoveForward(-155);
    ship->Roll(3.14);
    ship->Pitch(1.57);
    return ship;
}

// A bullet as the ship fires it: the ship's pose, then pitched to fly up the screen.
Ref<Object3D> BulletFrom(const Object3D& ship) {
    auto bullet = New<Object3D>();
    // Position() and Orientation() are assigned through references. The later check that the ship
    // has not moved shows the bullet holds its own pose.
    bullet->Position() = ship.Position();
    bullet->Orientation() = ship.Orientation();
    bullet->Scale(0.2);
    // With the ship's orientation near identity, a pitch of -pi/2 about own X takes forward from
    // +Z to about +Y, up the screen.
    bullet->Pitch(-1.57);
    return bullet;
}

// Clockwise from +Y, in [0, 2 pi): the heading of a shot on the play plane.
double Heading(const Vector3D& forward) {
    // atan2(X, Y) measures from +Y toward +X, so forward (1, 0, 0) gives pi/2. A negative result
    // is wrapped, so (-1, 0, 0) gives 3 pi/2.
    const double a = std::atan2(forward.X, forward.Y);
    return a < 0 ? a + 2 * pi : a;
}

double AngleBetween(double a, double b) {
    // The shorter way round the circle: headings 0.1 and 6.2 differ by 6.1, and 2 pi - 6.1, about
    // 0.18, is returned.
    const double d = std::fmod(std::abs(a - b), 2 * pi);
    return std::min(d, 2 * pi - d);
}

} // namespace

TEST(SceneMotion, TheShipsStartMovesLeaveItBelowThePlayPlaneUnrotated) {
    const Ref<Object3D> ship = ShipAtStart();
    // Starting unrotated, the yaws, pitches and roll cancel to near identity, leaving the ship
    // about 155 below the origin and 150 back along -Z.
    EXPECT_VEC_NEAR(ship->Position(), 0.2387, -155.0000, -149.8764, 0.001);
    EXPECT_LE(RotationDistance(ship->Orientation(), Quaternion()), 0.004);
    EXPECT_DOUBLE_EQ(ship->Scale(), 0.04);
}

TEST(SceneMotion, ABulletFromTheShipFliesUpTheScreen) {
    const Ref<Object3D> ship = ShipAtStart();
    const Ref<Object3D> bullet = BulletFrom(*ship);
    EXPECT_VEC_NEAR(bullet->Forward(), 0.0, 1.0, -0.0008, 0.00005);

    const Vector3D before = bullet->Position();
    bullet->MoveForward(5);
    // Moving 5 along a forward of about (0, 1, -0.0008) adds about 5 to Y. The Z tolerance of
    // 0.005 covers the lean of 5 x 0.0008 = 0.004.
    EXPECT_NEAR(bullet->Position().Y - before.Y, 5.0, 1e-5);
    EXPECT_NEAR(bullet->Position().X, before.X, 1e-4);
    EXPECT_NEAR(bullet->Position().Z, before.Z, 0.005);
    // The bullet copied the ship's pose; it does not share it.
    EXPECT_VEC_NEAR(ship->Position(), 0.2387, -155.0000, -149.8764, 0.001);
}

TEST(SceneMotion, TheEightWayBurstFansOutFortyFiveDegreesApart) {
    struct Burst {
        std::vector<double> yaws;
        double heading;
    };
    // Each burst's yaws are applied in order to a fresh bullet, each about the bullet's own turned
    // Y axis. For example {0.785, 3.14} should end near 3.925 radians. The empty burst is the
    // straight shot at heading 0.
    const Burst bursts[] = {
        {{}, 0},
        {{3.14}, 3.14},
        {{1.57}, 1.57},
        {{3.14, 1.57}, 4.71},
        {{0.785}, 0.785},
        {{0.785, 1.57}, 2.355},
        {{0.785, 3.14}, 3.925},
        {{0.785, 3.14, 1.57}, 5.495},
    };
    const Ref<Object3D> ship = ShipAtStart();
    std::vector<double> headings;
    for (const Burst& burst : bursts) {
        const Ref<Object3D> bullet = BulletFrom(*ship);
        for (double yaw : burst.yaws)
            bullet->Yaw(yaw);
        const Vector3D forward = bullet->Forward();
        SCOPED_TRACE(::testing::Message() << "heading " << burst.heading);
        EXPECT_NEAR(AngleBetween(Heading(forward), burst.heading), 0.0, 0.003);
        // 3.14 and 1.57 are inexact, so the yaw axis leans a little off -Z.
        EXPECT_NEAR(forward.Z, 0.0, 0.005) << "bursts stay near the play plane";
        headings.push_back(Heading(forward));
    }
    // After sorting, each heading must be pi/4 short of the next, and the last pi/4 short of the
    // first plus 2 pi. So the eight shots fan evenly with none repeated.
    std::sort(headings.begin(), headings.end());
    for (std::size_t i = 0; i < headings.size(); ++i) {
        const double next = i + 1 < headings.size() ? headings[i + 1] : headings[0] + 2 * pi;
        EXPECT_NEAR(next - headings[i], pi / 4, 0.005) << "gap after heading " << headings[i];
    }
}

TEST(SceneMotion, MoveForwardGoesAlongTheOwnZAxisWhateverTheScale) {
    Vector3D reference;
    for (double scale : {0.04, 1.0, 7.5}) {
        auto object = New<Object3D>();
        object->Scale(scale);
        object->Yaw(0.7);
        object->Pitch(-0.3);
        object->Roll(1.1);
        object->MoveForward(10);
        SCOPED_TRACE(::testing::Message() << "scale " << scale);
        // The distance moved is 10 at every scale, and the same turns give the same point. Each
        // scale is compared with the first, 0.04, whose result is taken as the reference.
        EXPECT_NEAR(object->Position().Length(), 10.0, 1e-12);
        if (scale == 0.04)
            reference = object->Position();
        EXPECT_VEC_NEAR(object->Position(), reference.X, reference.Y, reference.Z, 1e-12);
    }
    // Unrotated, forward is +Z: toward a camera on the positive Z axis.
    auto plain = New<Object3D>();
    plain->MoveForward(3);
    // The zero tolerance requires an exact result with no turns applied.
    EXPECT_VEC_NEAR(plain->Position(), 0, 0, 3, 0);
}

TEST(SceneMotion, TurnsAreAboutTheObjectsOwnAxesAfterItsPresentTurns) {
    // Yaw a quarter turn, then pitch: the pitch is about the yawed X axis (now -Z).
    auto object = New<Object3D>();
    // A quarter yaw about Y turns forward from +Z to +X.
    object->Yaw(pi / 2);
    EXPECT_VEC_NEAR(object->Forward(), 1, 0, 0, 1e-12);
    object->Pitch(pi / 2);
    // Right-hand rule about own X (world -Z): forward turns from +X down to -Y.
    EXPECT_VEC_NEAR(object->Forward(), 0, -1, 0, 1e-12);
    // Pitch leaves the own X axis in place, so right stays where the yaw put it: +X turned a
    // quarter about Y is -Z.
    EXPECT_VEC_NEAR(object->Right(), 0, 0, -1, 1e-12);

    // Many turns keep the quaternion a unit one.
    for (int i = 0; i < 10000; ++i) {
        object->Roll(0.37);
        object->Yaw(-0.11);
    }
    const Quaternion& q = object->Orientation();
    EXPECT_NEAR(q.W * q.W + q.X * q.X + q.Y * q.Y + q.Z * q.Z, 1.0, 1e-12);
}

TEST(SceneMotion, QuaternionsComposeAsRotationsDo) {
    Quaternion q;
    q.SetRotateAboutAxis({0, 0, 2}, pi / 2); // the axis need not be unit length
    EXPECT_VEC_NEAR(q.Rotate({1, 0, 0}), 0, 1, 0, 1e-12);
    Quaternion p;
    p.SetRotateAboutAxis({1, 0, 0}, pi / 2);
    Quaternion both = q;
    both.Multiply(p); // p first, then q
    // p takes +Y to +Z, which q keeps; q first would give -X.
    EXPECT_VEC_NEAR(both.Rotate({0, 1, 0}), 0, 0, 1, 1e-12);

    Vector3D v(3, 4, 12);
    v.Normalize();
    EXPECT_NEAR(v.Length(), 1.0, 1e-15);
    Vector3D zero;
    // Normalizing the zero vector must leave it zero.
    zero.Normalize();
    EXPECT_EQ(zero, Vector3D());
    Vector3D sum(1, 2, 3);
    sum.Add({1, 1, 1});
    EXPECT_EQ(sum, Vector3D(2, 3, 4));
    // (2, 3, 4) - (2, 3, 4) is zero, and adding (1, 0, 0) x 2 gives (2, 0, 0).
    EXPECT_EQ(sum - Vector3D(2, 3, 4) + Vector3D(1, 0, 0) * 2.0, Vector3D(2, 0, 0));
}

// The game's camera effects: the level camera tips back and pulls away, and is put back.
TEST(SceneCamera, TheCameraPitchesPullsBackAndReturnsExactly) {
    WindowScope scope;
    struct Host : Window {
        Host() : Window({.width = 200, .height = 200, .visible = false}) {}
        View view{*this, {.width = 200, .height = 200}};
    };
    auto host = New<Host>();
    // A fresh camera sits at the origin looking down -Z with +Y up.
    const Ref<Object3D> camera = host->view.Camera();
    EXPECT_VEC_NEAR(camera->Position(), 0, 0, 0, 0);
    EXPECT_VEC_NEAR(camera->Forward(), 0, 0, -1, 1e-15);
    EXPECT_VEC_NEAR(camera->Up(), 0, 1, 0, 1e-15);

    // An unrotated object faces +Z, so a camera facing -Z is a half turn about Y. The round trip
    // must restore exactly that orientation.
    Quaternion fresh;
    fresh.SetRotateAboutAxis({0, 1, 0}, pi);
    camera->Position().Z = 50;
    const double shipZ = ShipAtStart()->Position().Z;

    // Tipping the camera back 1.2 radians gives forward (0, sin 1.2, -cos 1.2), about (0, 0.932,
    // -0.362). Z is then set to the ship's Z minus 10, about -159.88. Pulling back 250 then gives
    // Y = -233.0 and Z = -159.88 + 90.6, about -69.3.
    camera->Pitch(-1.2);
    camera->Position().Z = shipZ - 10;
    camera->MoveForward(-250);
    EXPECT_VEC_NEAR(camera->Position(), 0, -233.0, -69.3, 0.05);
    EXPECT_VEC_NEAR(camera->Forward(), 0, 0.932, -0.362, 0.0005);

    // The steps are undone in reverse order: forward 250, Z reset, then the opposite pitch. The
    // pose returns to within 1e-9.
    camera->MoveForward(250);
    camera->Position().Z = 50;
    camera->Pitch(1.2);
    EXPECT_VEC_NEAR(camera->Position(), 0, 0, 50, 1e-9);
    EXPECT_LE(RotationDistance(camera->Orientation(), fresh), 1e-9);
}

namespace {

Ref<Object3D> WithShape(std::shared_ptr<const Mesh> mesh) {
    auto object = New<Object3D>();
    object->AddShapeMesh(std::move(mesh));
    return object;
}

} // namespace

TEST(SceneBounds, StoredBoundsFollowMovesButNotLaterScaleOrTurns) {
    // A 10 x 1 x 1 bar along X.
    const auto bar = BoxMesh({-5, -0.5, -0.5}, {5, 0.5, 0.5});
    struct Case {
        const char* what;
        std::function<void(Object3D&)> after; // applied after the bounds are stored
        Vector3D point;                       // relative to the position after the change
        bool inside;
    };
    // Scaled up to 1.5 the bar would reach 7.5 along X, yet point 6 falls outside the stored box
    // of +-5. A later turn likewise moves no extent onto Z.
    const Case cases[] = {
        {"moved: box goes along",
         [](Object3D& o) {
             o.Position() = {100, -40, 7};
         },
         {4.9, 0.4, 0},
         true},
        {"moved: old place left behind",
         [](Object3D& o) {
             o.Position() = {100, -40, 7};
         },
         {-100, 40, -7},
         false},
        {"scaled up later: box keeps the old size",
         [](Object3D& o) { o.Scale(1.5); },
         {6, 0, 0},
         false},
        {"scaled down later: box keeps the old size",
         [](Object3D& o) { o.Scale(0.1); },
         {4.9, 0, 0},
         true},
        {"turned later: box keeps its axes", [](Object3D& o) { o.Yaw(pi / 2); }, {4.9, 0, 0}, true},
        {"turned later: no new extent", [](Object3D& o) { o.Yaw(pi / 2); }, {0, 0, 4.9}, false},
        {"edge included", [](Object3D&) {}, {5, 0.5, -0.5}, true},
        {"just past the edge", [](Object3D&) {}, {5.000001, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto object = WithShape(bar);
        object->Position() = {1, 2, 3};
        // The box is taken at position (1, 2, 3), scale 1 and no turn, so it spans +-5, +-0.5,
        // +-0.5 about the position. The case then changes the object after this.
        object->Bounds(object->ComputeBounds(1));
        c.after(*object);
        // The point is offset from the position after the change, so a box that follows moves
        // still holds the same offset point.
        EXPECT_EQ(object->Bounds().ContainsPoint(object->Position() + c.point), c.inside);
    }
}

TEST(SceneBounds, TheBossKeepsTheBoxTakenAtItsSmallerScale) {
    auto boss = WithShape(CubeMesh(100)); // +-4 at scale 0.04, +-8 at 0.08, +-12 at 0.12
    boss->Position() = {0, 100, -150};
    boss->Scale(0.08);
    boss->Bounds(boss->ComputeBounds(1));
    boss->Scale(0.12);
    // 7.9 lies inside the +-8 taken at scale 0.08. 10 would lie inside at 0.12 but not in the
    // stored box.
    EXPECT_TRUE(boss->Bounds().ContainsPoint({7.9, 100, -150}));
    EXPECT_FALSE(boss->Bounds().ContainsPoint({10, 100, -150}));
    EXPECT_NEAR(boss->ComputeBounds(1).Max().X, 12, 1e-5) << "a fresh computation sees 0.12";
}

TEST(SceneBounds, ComputedBoundsTakePresentTurnsAndEveryShape) {
    auto object = WithShape(CubeMesh(1));
    object->Roll(pi / 4); // the cube's corners now reach sqrt(2) along X and Y
    object->Scale(2);
    // At scale 2 the rolled corners reach 2 x sqrt 2, about 2.83, along X and Y. A roll about own
    // Z leaves the Z extent at +-2.
    Bounds3D box = object->ComputeBounds(1);
    EXPECT_NEAR(box.Max().X, 2 * std::sqrt(2.0), 1e-6);
    EXPECT_NEAR(box.Min().Y, -2 * std::sqrt(2.0), 1e-6);
    EXPECT_NEAR(box.Max().Z, 2, 1e-6);

    // A second, larger shape counts although shape 0 is shown.
    object->AddShapeMesh(BoxMesh({0, 0, 0}, {0, 0, 10}));
    // The second shape runs from 0 to 10 along Z, 20 at scale 2. It widens the box although shape
    // 0 is the one shown, while X stays as the cube left it.
    object->Shape(0);
    box = object->ComputeBounds(1);
    EXPECT_NEAR(box.Max().Z, 20, 1e-6);
    EXPECT_NEAR(box.Max().X, 2 * std::sqrt(2.0), 1e-6);

    // A picture shape spans its quad: 40 x 20 pixels at factor 0.5.
    auto sprite = New<Object3D>();
    // 40 x 20 pixels at factor 0.5 is a 20 x 10 quad centred on the origin, flat at Z 0.
    sprite->AddShapePicture(New<Picture>(40, 20), 0.5);
    box = sprite->ComputeBounds(1);
    EXPECT_VEC_NEAR(box.Min(), -10, -5, 0, 1e-12);
    EXPECT_VEC_NEAR(box.Max(), 10, 5, 0, 1e-12);
}

TEST(SceneBounds, AnObjectWithoutShapesHasAnEmptyBoxThatContainsNothing) {
    auto empty = New<Object3D>();
    empty->Position() = {3, 4, 5};
    empty->Bounds(empty->ComputeBounds(1));
    // With no shapes the box is empty and holds no point, not even the object's own position. A
    // box that was never stored behaves the same.
    EXPECT_TRUE(empty->Bounds().Empty());
    EXPECT_FALSE(empty->Bounds().ContainsPoint({3, 4, 5}));
    EXPECT_FALSE(New<Object3D>()->Bounds().ContainsPoint({0, 0, 0})) << "never stored";
}

namespace {

// A subclass as the game's particles are: extra fields that a clone starts afresh.
class Particle final : public Object3D {
public:
    double age = 0;
    Vector3D velocity;
};

} // namespace

TEST(SceneObjects, ClonesAreIndependentShareShapesAndCanBeOfASubclass) {
    auto original = New<Object3D>();
    original->AddShapeMesh(CubeMesh(1));
    original->AddShapeMesh(CubeMesh(2));
    original->Shape(1);
    original->Position() = {1, 2, 3};
    original->Yaw(0.5);
    original->Scale(0.3);
    original->RenderBackFaces(true);
    original->Unlit(true);
    original->Bounds(original->ComputeBounds(1));

    const Ref<Object3D> clone = original->Clone();
    EXPECT_EQ(clone->Position(), original->Position());
    EXPECT_EQ(clone->Orientation(), original->Orientation());
    EXPECT_EQ(clone->Scale(), 0.3);
    EXPECT_TRUE(clone->RenderBackFaces());
    EXPECT_TRUE(clone->Unlit());
    EXPECT_EQ(clone->Shape(), 1);
    // Equal ShownShape pointers show the clone refers to the same shape objects as the original.
    EXPECT_EQ(clone->ShownShape(), original->ShownShape()) << "shapes are shared, not copied";
    // The stored bounds are cloned too: (1.5, 2, 3) lies within the cube around the shared
    // position.
    EXPECT_TRUE(clone->Bounds().ContainsPoint({1.5, 2, 3}));

    clone->Position().X = 50;
    clone->Pitch(1);
    clone->Shape(0);
    clone->Visible(false);
    EXPECT_EQ(original->Position().X, 1);
    EXPECT_EQ(original->Shape(), 1);
    EXPECT_TRUE(original->Visible());
    // The original still has only its yaw of 0.5, so the clone's pitch did not reach it.
    EXPECT_LE(RotationDistance(original->Orientation(), Quaternion::AboutAxis({0, 1, 0}, 0.5)),
              1e-12);

    const Ref<Particle> particle = original->CloneAs<Particle>();
    ASSERT_TRUE(particle);
    EXPECT_EQ(particle->Position(), original->Position());
    EXPECT_EQ(particle->ShapeCount(), 2);
    EXPECT_EQ(particle->ShownShape(), original->ShownShape());
    EXPECT_EQ(particle->age, 0);
    EXPECT_TRUE(As<Particle>(Ref<Object3D>(particle))) << "a Particle through a base reference";

    // A particle cloned again stays independent of its template.
    particle->velocity = {1, 0, 0};
    const Ref<Particle> second = particle->CloneAs<Particle>();
    second->MoveForward(1);
    // Moving the second clone leaves the particle at the original's position.
    EXPECT_EQ(particle->Position(), original->Position());
}

TEST(SceneObjects, ShapesAreAddedAtTheirPlaceAndAnIndexOutOfRangeIsIgnored) {
    const auto small = CubeMesh(1), large = CubeMesh(2), other = CubeMesh(3);
    auto object = New<Object3D>();
    // With no shapes there is nothing to show, so ShownShape is null.
    EXPECT_EQ(object->ShownShape(), nullptr);
    object->AddShapeMesh(small);
    // Index -1 appends; index 0 inserts in front, which leaves the shown index at 0, now the new
    // shape.
    object->AddShapeMesh(large, -1);
    object->AddShapeMesh(other, 0); // goes first; the shown index stays 0
    ASSERT_EQ(object->ShapeCount(), 3);
    EXPECT_EQ(object->ShownShape()->MeshData(), other);
    object->Shape(2);
    EXPECT_EQ(object->ShownShape()->MeshData(), large);
    // Each out-of-range index is ignored and shape 2 stays shown.
    for (int bad : {-1, 3, 1000}) {
        object->Shape(bad);
        EXPECT_EQ(object->Shape(), 2) << "index " << bad;
    }
    object->AddShapeMesh(std::make_shared<Mesh>()); // no triangle: no shape
    EXPECT_EQ(object->ShapeCount(), 3);
}

TEST(SceneObjects, ModelTextsAddOneSharedShapeWhenTheyHoldATriangle) {
    const QString triangle = QStringLiteral("3DMetafile ( 1 6 Normal toc> )\n"
                                            "Triangle ( 0 0 0  1 0 0  0 1 0 )\n");
    auto a = New<Object3D>();
    auto b = New<Object3D>();
    a->AddShapeFromString(triangle);
    b->AddShapeFromString(triangle);
    ASSERT_EQ(a->ShapeCount(), 1);
    ASSERT_EQ(b->ShapeCount(), 1);
    // Equal texts give the very same mesh object.
    EXPECT_EQ(a->ShownShape()->MeshData(), b->ShownShape()->MeshData())
        << "equal texts are parsed once";
    // An empty text, a header with no triangle and unparsable text each add no shape.
    for (const QString& text : {QString(), QStringLiteral("3DMetafile ( 1 6 Normal toc> )"),
                                QStringLiteral("garbage ( (")}) {
        a->AddShapeFromString(text);
        EXPECT_EQ(a->ShapeCount(), 1) << text.toStdString();
    }
}

TEST(SceneObjects, MissingObjectsRaiseInsteadOfCrashing) {
    auto object = New<Object3D>();
    // A null picture or mask raises before any shape is added, so the count stays 0.
    EXPECT_THROW(object->AddShapePicture(nullptr, 1), NilObjectException);
    EXPECT_THROW(object->AddShapePictureWithMask(nullptr, New<Picture>(2, 2), 1),
                 NilObjectException);
    EXPECT_THROW(object->AddShapePictureWithMask(New<Picture>(2, 2), nullptr, 1),
                 NilObjectException);
    EXPECT_EQ(object->ShapeCount(), 0);

    auto group = New<Group3D>();
    EXPECT_THROW(group->Append(nullptr), NilObjectException);
    // An empty group has no index 0 to remove or read.
    EXPECT_THROW(group->Remove(0), OutOfBoundsException);
    EXPECT_THROW(group->Item(0), OutOfBoundsException);
    EXPECT_EQ(group->Count(), 0);
}

TEST(SceneObjects, GroupsAppendAndRemoveByObjectOrIndex) {
    auto group = New<Group3D>();
    auto a = New<Object3D>(), b = New<Object3D>(), c = New<Object3D>();
    group->Append(a);
    group->Append(b);
    group->Append(c);
    // Removing by object keeps the remaining members in order: a, then c.
    group->Remove(b);
    ASSERT_EQ(group->Count(), 2);
    EXPECT_EQ(group->Item(0), a);
    EXPECT_EQ(group->Item(1), c);
    // An object that is not a member is ignored.
    group->Remove(New<Object3D>()); // not a member: nothing happens
    EXPECT_EQ(group->Count(), 2);
    group->Remove(0);
    ASSERT_EQ(group->Count(), 1);
    EXPECT_EQ(group->Item(0), c);

    // A group's clone holds clones of its members.
    const Ref<Group3D> copy = Cast<Group3D>(group->Clone());
    ASSERT_EQ(copy->Count(), 1);
    EXPECT_NE(copy->Item(0), c);
    copy->Item(0)->Position().X = 9;
    EXPECT_EQ(c->Position().X, 0);
}

TEST(SceneObjects, AGroupInsideItselfIsWalkedToALimitNotForEver) {
    auto loop = New<Group3D>();
    auto member = New<Object3D>();
    member->AddShapeMesh(CubeMesh(1));
    loop->Append(member);
    // The group now holds itself as its second member.
    loop->Append(loop);
    // The walk through the cycle stops at some depth, so the box is just the member's +-1 at scale
    // 1.
    const Bounds3D box = loop->ComputeBounds(1);
    EXPECT_NEAR(box.Max().X, 1, 1e-12);
    // The clone also stops at a limit and keeps both member slots.
    const Ref<Object3D> copy = loop->Clone();
    EXPECT_EQ(Cast<Group3D>(copy)->Count(), 2);
    loop->Remove(loop); // the cycle would keep both alive
    EXPECT_EQ(loop->Count(), 1);
}

namespace {

// A 400 x 300 view with a 90-degree lens and its camera at (0, 0, 50): at depth d a pixel is
// d / 150 units, so world (x, y, 0) shows at pixel (200 + 3x, 150 - 3y).
struct PickWindow : Window {
    PickWindow() : Window({.width = 400, .height = 300, .visible = false}) {
        view.Camera()->Position().Z = 50;
    }
    View view{*this,
              {.width = 400, .height = 300},
              {.hither = 5, .yon = 400, .fieldOfView = 90, .skyColor = QColor(10, 20, 30)}};

    Ref<Object3D> Add(std::shared_ptr<const Mesh> mesh, Vector3D at) {
        auto object = WithShape(std::move(mesh));
        object->Position() = at;
        view.Objects()->Append(object);
        return object;
    }
};

class ScenePicking : public ::testing::Test {
protected:
    WindowScope scope;
    Ref<PickWindow> w = New<PickWindow>();
};

} // namespace

TEST_F(ScenePicking, TheNearestVisibleObjectUnderThePointIsFound) {
    // With the camera at Z 50, the near cube is at depth 40 and the far one at depth 70.
    const auto nearCube = w->Add(CubeMesh(2), {0, 0, 10});
    const auto farCube = w->Add(CubeMesh(4), {0, 0, -20});
    const auto right = w->Add(CubeMesh(2), {20, 0, 0});
    const auto up = w->Add(CubeMesh(2), {0, 20, 0});
    View& view = w->view;

    // Centre pixel (200, 150) looks straight down -Z, where the near cube covers the far one.
    EXPECT_EQ(view.FindObject(200, 150), nearCube);
    // World X 20 at depth 50 shows at 200 + 3 x 20 = 260; Y 20 shows at 150 - 60 = 90.
    EXPECT_EQ(view.FindObject(260, 150), right) << "+X shows to the right";
    EXPECT_EQ(view.FindObject(200, 90), up) << "+Y shows up";
    EXPECT_EQ(view.FindObject(140, 150), nullptr) << "nothing at -X";
    EXPECT_EQ(view.FindObject(5, 5), nullptr) << "empty sky";

    nearCube->Visible(false);
    EXPECT_EQ(view.FindObject(200, 150), farCube) << "hidden objects are skipped";
    farCube->Shape(5); // out of range: still shape 0
    EXPECT_EQ(view.FindObject(200, 150), farCube);
    // The far cube (half size 4 at depth 70) covers pixels 200 +- 8.5.
    EXPECT_EQ(view.FindObject(207, 150), farCube);
    EXPECT_EQ(view.FindObject(210, 150), nullptr);
    (void)up;
}

TEST_F(ScenePicking, GroupsPlaceTheirMembersAndHideThemWithThemselves) {
    auto group = New<Group3D>();
    group->Position() = {20, 0, 0};
    auto member = WithShape(CubeMesh(2));
    member->Position() = {0, 20, 0};
    group->Append(member);
    w->view.Objects()->Append(group);

    // The leaf sits at group (20, 0, 0) plus member (0, 20, 0), that is (20, 20, 0), which shows
    // at pixel (260, 90).
    EXPECT_EQ(w->view.FindObject(260, 90), member) << "the leaf, at group + member position";
    EXPECT_EQ(w->view.FindObject(200, 90), nullptr);
    group->Visible(false);
    // Hiding the group hides its member, though the member's own flag is unchanged.
    EXPECT_EQ(w->view.FindObject(260, 90), nullptr);
}

TEST_F(ScenePicking, CulledFacesAndThingsOutsideTheLensAreNotHit) {
    // A square facing away from the camera shows nothing unless its back faces are drawn.
    const auto square = w->Add(SquareMesh(5), {0, 0, 0});
    // A half turn points the square's front away from the camera, so its faces are culled.
    square->Yaw(pi);
    EXPECT_EQ(w->view.FindObject(200, 150), nullptr);
    square->RenderBackFaces(true);
    EXPECT_EQ(w->view.FindObject(200, 150), square);

    // Nearer than hither (5) or behind the camera: not drawn, not hit.
    const auto tooNear = w->Add(CubeMesh(1), {0, 0, 47});
    const auto behind = w->Add(CubeMesh(1), {0, 0, 60});
    EXPECT_EQ(w->view.FindObject(200, 150), square);
    (void)tooNear;
    (void)behind;
}

TEST_F(ScenePicking, PicturesArePickedOnTheirQuad) {
    auto sprite = New<Object3D>();
    sprite->AddShapePicture(New<Picture>(20, 10), 1); // 20 x 10 units
    sprite->Position() = {-20, 0, 0};
    w->view.Objects()->Append(sprite);
    // The sprite's centre at X -20 shows at 200 - 60 = 140. At 3 pixels a unit, 27 pixels is 9
    // units, inside the half-width of 10, and 33 is 11 units, outside it. 18 pixels up is 6 units,
    // past the half-height of 5.
    EXPECT_EQ(w->view.FindObject(140, 150), sprite);
    EXPECT_EQ(w->view.FindObject(140 + 27, 150), sprite) << "9 units right of its centre";
    EXPECT_EQ(w->view.FindObject(140 + 33, 150), nullptr) << "11 units right";
    EXPECT_EQ(w->view.FindObject(140, 150 - 18), nullptr) << "6 units up";
}

TEST_F(ScenePicking, ARendererFreeViewCountsItsUpdatesAndShowsItsSky) {
    View& view = w->view;
    ASSERT_TRUE(view.RendererFree()) << "the offscreen platform has no OpenGL surface";
    int hooked = 0;
    // The hook gets each updated view. It captures hooked by reference, so it is cleared before
    // this test ends.
    View::SetUpdateHook([&](View& v) {
        EXPECT_EQ(&v, &view);
        ++hooked;
    });
    view.Update();
    view.Update();
    View::SetUpdateHook({});
    EXPECT_EQ(view.UpdateCount(), 2);
    EXPECT_EQ(hooked, 2);
    // With no renderer, no draw calls are made.
    EXPECT_EQ(view.LastDrawCalls(), 0);

    view.SetSkyColor(QColor(200, 100, 50));
    // Nothing is in view, so the centre pixel shows the sky colour just set.
    const QImage shot = view.Snapshot();
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(QColor(shot.pixel(shot.width() / 2, shot.height() / 2)), QColor(200, 100, 50));
}

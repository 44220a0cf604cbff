/*
 * Builds small scene trees by hand and checks what RenderList::Build makes of them: batching of
 * opaque meshes, back-to-front order and merging of translucent meshes and sprites,
 * camera-relative transforms, flags and visibility passed down from groups, and culling. Scene
 * holds a camera, a root group and the list; Shape and Depths reduce a build to text and numbers.
 */
#include "platform/gl/RenderList.h"
#include "platform/graphics/Picture.h"
#include "platform/scene/Group3D.h"
#include "platform/scene/Object3D.h"
#include "platform/scene/ViewProjection.h"
#include "tests/gl/SceneFixtures.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

// How one Update's objects become instances and draw calls; no GL needed.

using namespace platform;
using scene_fixtures::CubeMesh;

namespace {

using Kind = RenderBatch::Kind;

struct Scene {
    Ref<Object3D> camera = New<Object3D>();
    Ref<Group3D> root = New<Group3D>();
    RenderList list;

    Scene() {
        // Yawing by π turns the camera toward the origin from z 50, so an object at z 0 has eye
        // depth -50, as the sprite test's depths show.
        camera->Yaw(std::numbers::pi);
        camera->Position().Z = 50;
    }

    Ref<Object3D> Mesh(const std::shared_ptr<const platform::Mesh>& mesh, Vector3D at,
                       bool backFaces = false) {
        auto object = New<Object3D>();
        object->AddShapeMesh(mesh);
        object->Position() = at;
        object->RenderBackFaces(backFaces);
        root->Append(object);
        return object;
    }

    Ref<Object3D> Sprite(const Ref<Picture>& picture, Vector3D at) {
        auto object = New<Object3D>();
        object->AddShapePicture(picture, 1);
        object->Position() = at;
        root->Append(object);
        return object;
    }

    // A 60-degree lens, hither 1, yon 1000 and a 400 x 300 view: the numbers the culling cases are
    // worked against.
    void Build() { list.Build(*root, ViewProjection::Make(*camera, 60, 1, 1000, 400, 300)); }

    // Each batch as kind letter + instance count: "O3 B1 S2".
    std::string Shape() const {
        std::string out;
        for (const RenderBatch& b : list.Batches()) {
            out += out.empty() ? "" : " ";
            out += b.kind == Kind::OpaqueMesh ? 'O' : b.kind == Kind::BlendedMesh ? 'B' : 'S';
            out += std::to_string(b.count);
        }
        return out;
    }

    // Eye depth of each instance, in buffer order.
    std::vector<float> Depths() const {
        std::vector<float> out;
        for (const RenderInstance& i : list.Instances())
            out.push_back(i.row2[3]);
        return out;
    }
};

} // namespace

TEST(RenderList, OpaqueMeshesAreInstancedPerMeshAndSidednessInFirstSeenOrder) {
    Scene s;
    const auto a = CubeMesh(1), b = CubeMesh(2);
    s.Mesh(a, {0, 0, 0});
    s.Mesh(b, {1, 0, 0});
    s.Mesh(a, {2, 0, 0});
    s.Mesh(b, {3, 0, 0}, true);
    s.Mesh(a, {4, 0, 0});
    s.Build();
    // a's three objects share one batch even with b between them. b one-sided and b two-sided
    // differ in sidedness, so they split. Batches follow the order in which their mesh and
    // sidedness first appear.
    ASSERT_EQ(s.Shape(), "O3 O1 O1");
    const auto& batches = s.list.Batches();
    EXPECT_EQ(batches[0].mesh, a);
    EXPECT_FALSE(batches[0].twoSided);
    EXPECT_EQ(batches[1].mesh, b);
    EXPECT_FALSE(batches[1].twoSided);
    EXPECT_EQ(batches[2].mesh, b);
    EXPECT_TRUE(batches[2].twoSided);
    // Each batch's instances are contiguous: a's three objects at x 0, 2, 4.
    EXPECT_EQ(batches[0].first, 0);
    // first is the batch's start in the instance buffer: 3 after a's three instances, 4 after b's
    // one.
    EXPECT_EQ(batches[1].first, 3);
    EXPECT_EQ(batches[2].first, 4);
    const auto& in = s.list.Instances();
    EXPECT_NEAR(in[0].row0[3], 0, 1e-5);
    EXPECT_NEAR(in[1].row0[3], 2, 1e-5);
    EXPECT_NEAR(in[2].row0[3], 4, 1e-5);
}

TEST(RenderList, SpritesAndTranslucentMeshesComeLastBackToFrontInMergedRuns) {
    Scene s;
    const auto small = New<Picture>(16, 16), small2 = New<Picture>(16, 16);
    const auto large = New<Picture>(32, 32);
    const auto glass = CubeMesh(1, {1, 1, 1, 0.5f});
    s.Mesh(CubeMesh(1), {0, 0, -100});
    s.Sprite(small, {0, 0, 0});   // depth -50
    s.Sprite(large, {0, 0, -10}); // -60
    s.Sprite(small2, {0, 0, 10}); // -40
    s.Sprite(small, {0, 0, -30}); // -80
    s.Mesh(glass, {0, 0, -20});   // -70
    s.Sprite(small, {0, 0, -35}); // -85
    s.Build();
    // Far to near: small -85, small -80, glass -70, large -60, small -50, small2 -40.
    EXPECT_EQ(s.Shape(), "O1 S2 B1 S1 S2");
    const std::vector<float> depths = s.Depths();
    // The opaque mesh comes first, at -100 - 50 = -150, ahead of the back-to-front part.
    EXPECT_EQ(depths, (std::vector<float>{-150, -85, -80, -70, -60, -50, -40}));
    // Two pictures of one size share a texture array, so they stay in one run.
    EXPECT_EQ(s.list.Batches().back().pixelWidth, 16);
    EXPECT_EQ(s.list.SpriteSources().size(), 3u) << "one source per picture";
    // Sprite instances name their picture.
    const auto& in = s.list.Instances();
    const auto& sources = s.list.SpriteSources();
    // params[0] indexes SpriteSources: in[1] is the sprite at -85 and in[6] the one at -40.
    EXPECT_EQ(sources[std::size_t(in[1].params[0])].picture, small);
    EXPECT_EQ(sources[std::size_t(in[6].params[0])].picture, small2);
}

TEST(RenderList, InstancesAreRelativeToTheCameraAndCarryTheirFlags) {
    Scene s;
    s.camera->Position() = {1.0e6 + 0.25, 0, 50};
    const auto cube = CubeMesh(1);
    auto far = s.Mesh(cube, {1.0e6, 0, 0});
    auto unlit = s.Mesh(cube, {1.0e6, 1, 0});
    unlit->Unlit(true);
    auto mirrored = s.Mesh(cube, {1.0e6, 2, 0});
    mirrored->Scale(-1);
    auto hidden = s.Mesh(cube, {0, 0, 0});
    hidden->Visible(false);
    auto shapeless = New<Object3D>();
    s.root->Append(shapeless);
    s.Build();

    // far and unlit share a one-sided batch, while the mirrored object, scaled by -1, gets a
    // two-sided batch of its own.
    ASSERT_EQ(s.Shape(), "O2 O1") << "hidden and shapeless objects draw nothing";
    const auto& in = s.list.Instances();
    // A quarter unit survives a million units away: floats only see the camera-relative offset.
    EXPECT_FLOAT_EQ(in[0].row0[3], -0.25f);
    EXPECT_FLOAT_EQ(in[0].row2[3], -50.0f);
    EXPECT_EQ(in[0].params[1], 0.0f);
    EXPECT_EQ(in[1].params[1], 1.0f) << "unlit";
    EXPECT_TRUE(s.list.Batches()[1].twoSided) << "a mirrored object shows both sides";
    (void)far;
}

TEST(RenderList, AHiddenGroupHidesItsMembersAndPassesItsFlagsOn) {
    Scene s;
    auto group = New<Group3D>();
    group->Position() = {5, 0, 0};
    group->Unlit(true);
    auto member = New<Object3D>();
    member->AddShapeMesh(CubeMesh(1));
    member->Position() = {1, 0, 0};
    group->Append(member);
    s.root->Append(group);
    s.Build();
    ASSERT_EQ(s.Shape(), "O1");
    // The member's x is the group's 5 plus its own 1.
    EXPECT_FLOAT_EQ(s.list.Instances()[0].row0[3], 6.0f);
    EXPECT_EQ(s.list.Instances()[0].params[1], 1.0f);
    group->Visible(false);
    s.Build();
    EXPECT_EQ(s.Shape(), "");
}

TEST(RenderList, ObjectsWhollyOutsideTheViewAreLeftOut) {
    // A 60-degree lens at 400 x 300 from z = 50: at depth 50 the view spans y +-28.9, x +-38.5.
    struct Case {
        const char* what;
        Vector3D at;
        bool drawn;
    };
    // Worked with radius √3 ≈ 1.73. At z 60 the cube is 10 units behind the camera. At z 49.5 its
    // depth is 0.5, but the sphere reaches past hither 1. At depth 1003 its nearest point,
    // 1001.27, lies beyond yon, while at depth 1001 it reaches 999.27. y 33 lies 4.1 past the 28.9
    // edge, but y -29.5 lies only 0.6 past it.
    const Case cases[] = {
        {"centre", {0, 0, 0}, true},
        {"behind the camera", {0, 0, 60}, false},
        {"partly nearer than hither", {0, 0, 49.5}, true},
        {"beyond yon", {0, 0, 50 - 1003}, false},
        {"straddling yon", {0, 0, 50 - 1001}, true},
        {"off to the right", {45, 0, 0}, false},
        {"straddling the right edge", {39, 0, 0}, true},
        {"off the top", {0, 33, 0}, false},
        {"straddling the bottom", {0, -29.5, 0}, true},
    };
    for (const Case& c : cases) {
        Scene s;
        s.Mesh(CubeMesh(1), c.at); // bounding sphere radius sqrt(3)
        s.Build();
        EXPECT_EQ(s.list.Instances().size(), c.drawn ? 1u : 0u) << c.what;
    }
}

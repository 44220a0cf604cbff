/*
 * Checks the exhaust puffs of cShipEmmissions against a ship the test controls. The fixture writes
 * the three puff models as one-triangle files into a temporary Resources folder and points asset
 * lookup at an executable under that root. It also fixes the random seed and makes the ship source
 * return the global gShip. A puff is built with a random shape, size and life. Each Animate keeps
 * it at the current ship's X with a small jitter, moves it two units along its forward vector and
 * counts its life down, restarting it 5 above the ship when the life runs out.
 */
#include "assets/Assets.h"
#include "core/Module1.h"
#include "objects/cShipEmmissions.h"
#include "platform/files/FolderItem.h"
#include "platform/input/Random.h"
#include "platform/testing/TestApplication.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

using platform::New;
using platform::Object3D;
using platform::Random;
using platform::Ref;

namespace {

// One triangle, enough for a shape.
constexpr char Triangle[] = "3DMetafile ( 1 6 Stream toc> )\n"
                            "TriMesh (\n"
                            "  1 0 0 0 3 0\n"
                            "  0 1 2\n"
                            "  0 0 0   1 0 0   0 1 0\n"
                            "  0 0 0  1 1 0  False\n"
                            ")\n";

// Kept global so the ship source, which captures nothing, reads it afresh on each call. The last
// test relies on this to swap the ship and then clear it.
Ref<Object3D> gShip;

// The three puff models in a bundle of our own, the ship at (30, -120, -20) and a seeded
// generator.
struct PuffTest : ::testing::Test {
    platform::testing::TestApplication app;
    QTemporaryDir root;
    // Saved before any test changes it and put back by the destructor.
    cShipEmmissions::ShipModelSource previousSource = cShipEmmissions::ShipModel;

    PuffTest() {
        QDir(root.path()).mkpath(QStringLiteral("Resources"));
        for (const char* name :
             {"ShipEmissions.3DMF", "ShipEmissions2.3DMF", "ShipEmissions3.3DMF"}) {
            QFile file(root.path() + QStringLiteral("/Resources/") + QLatin1String(name));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(Triangle);
        }
        Assets::ResetCaches();
        Assets::SetExecutableLookup([this] {
            return New<platform::FolderItem>(root.path() + QStringLiteral("/bin/korvane"));
        });
        // The generator built next takes this seed, so its draws are the same on every run.
        Random::UseTestSeed(201);
        Module1::r = New<Random>();
        gShip = New<Object3D>();
        gShip->Position() = {30, -120, -20};
        cShipEmmissions::ShipModel = [] { return gShip; };
    }
    ~PuffTest() override {
        cShipEmmissions::ShipModel = previousSource;
        gShip.Reset();
        Module1::ResetAll();
        Random::ClearTestSeed();
        Assets::SetExecutableLookup({});
        Assets::ResetCaches();
    }

    // A puff as the game window makes it: built, then put at the ship.
    Ref<cShipEmmissions> NewPuff() {
        auto puff = New<cShipEmmissions>();
        puff->Constructor();
        puff->Position() = gShip->Position();
        return puff;
    }
};

// Whether x is the ship's X plus a jitter of -5 to 5 in steps of 0.1.
::testing::AssertionResult Jittered(double x, double shipX) {
    // The offset from the ship's X, in tenths, must be a whole number within ±50. For a ship at
    // 30, X 30.3 gives 3 and passes, 30.35 gives 3.5 and fails, and 35.1 gives 51 and fails. The
    // small tolerances absorb rounding of decimal steps.
    const double tenths = (x - shipX) * 10;
    if (std::abs(tenths) <= 50 + 1e-9 && std::abs(tenths - std::round(tenths)) < 1e-6)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << x << " is not within 5 of " << shipX << " by tenths";
}

} // namespace

TEST_F(PuffTest, ConstructorBuildsAPitchedSmallPuffWithRandomShapeAndLife) {
    std::set<int> shapes;
    std::set<int32_t> lives;
    for (int i = 0; i < 300; ++i) {
        auto puff = New<cShipEmmissions>();
        puff->Constructor();
        // Every puff gets all three models and a scale of 0.015, whatever the draws.
        ASSERT_EQ(puff->ShapeCount(), 3);
        ASSERT_DOUBLE_EQ(puff->Scale(), 0.015);
        ASSERT_EQ(puff->Position().X, 0); // not placed
        shapes.insert(puff->Shape());
        lives.insert(puff->myLife);
    }
    EXPECT_EQ(shapes, (std::set<int>{0, 1, 2}));
    // Over 300 builds the starting life spans 1 to 20, below a restart's range of 5 to 30.
    EXPECT_EQ(*lives.begin(), 1);
    EXPECT_EQ(*lives.rbegin(), 20);

    // Pitched by 1.57: forward points (almost exactly) down the screen.
    auto puff = NewPuff();
    // 1.57 is just under π/2, so forward ends within 1e-5 of straight down.
    EXPECT_NEAR(puff->Forward().Y, -1, 1e-5);
    EXPECT_NEAR(puff->Forward().X, 0, 1e-12);
}

TEST_F(PuffTest, BetweenRestartsItDriftsAwayAndKeepsToTheShipsX) {
    auto puff = NewPuff();
    puff->myLife = 1000;
    const platform::Vector3D forward = puff->Forward();
    const double scale = puff->Scale();
    const int shape = puff->Shape();

    // The ship moves sideways and up; only the sideways move reaches the puff.
    const double shipX[] = {30, 45, -80, -80, 190};
    double y = puff->Position().Y;
    double z = puff->Position().Z;
    for (double x : shipX) {
        gShip->Position().X = x;
        gShip->Position().Y += 7;
        puff->Animate();
        // Y and Z move by twice the forward vector each frame, and they are tracked apart from the
        // ship's Y, which the puff ignores.
        y += 2 * forward.Y;
        z += 2 * forward.Z;
        EXPECT_TRUE(Jittered(puff->Position().X, x));
        EXPECT_NEAR(puff->Position().Y, y, 1e-9);
        EXPECT_NEAR(puff->Position().Z, z, 1e-9);
    }
    // Life drops one per frame, and with no restart in five frames the size and shape stay
    // unchanged.
    EXPECT_EQ(puff->myLife, 1000 - 5);
    EXPECT_EQ(puff->Scale(), scale);
    EXPECT_EQ(puff->Shape(), shape);
}

TEST_F(PuffTest, RestartsAtTheShipWithAFreshJitterSizeLifeAndShape) {
    auto puff = NewPuff();
    puff->myLife = 1;
    puff->Position() = {0, -190, 7}; // far from the ship, so the restart has to move it
    gShip->Position() = {-60, -150, -20};

    Random::StartDrawLog();
    puff->Animate();
    Random::StopDrawLog();
    const auto draws = Random::DrawLog();

    // The frame's jitter, then the restart's: size, a second jitter, life, shape.
    ASSERT_EQ(draws.size(), 5u);
    const int expectedRanges[][2] = {{-50, 50}, {100, 200}, {-50, 50}, {5, 30}, {0, 2}};
    for (size_t i = 0; i < draws.size(); ++i) {
        EXPECT_EQ(draws[i].lo, expectedRanges[i][0]) << "draw " << i;
        EXPECT_EQ(draws[i].hi, expectedRanges[i][1]) << "draw " << i;
    }
    // The size draw of 100 to 200, divided by 10000, gives a scale from 0.01 to 0.02. The second
    // jitter, divided by 10, puts X within ±5 of the ship. Y lands 5 above the ship and Z on the
    // ship's Z.
    EXPECT_DOUBLE_EQ(puff->Scale(), draws[1].result / 10000);
    EXPECT_DOUBLE_EQ(puff->Position().X, -60 + draws[2].result / 10);
    EXPECT_EQ(puff->Position().Y, -150 + 5);
    EXPECT_EQ(puff->Position().Z, -20);
    EXPECT_EQ(puff->myLife, draws[3].result);
    EXPECT_EQ(puff->Shape(), draws[4].result);
}

TEST_F(PuffTest, TenPuffsRecycleOutOfStepAndStayInATrailBelowTheShip) {
    std::vector<Ref<cShipEmmissions>> puffs;
    for (int i = 0; i < 10; ++i)
        puffs.push_back(NewPuff());

    std::vector<int> lastRestart(puffs.size(), 0);
    std::vector<int> gaps;
    std::set<int> firstRestarts;
    for (int frame = 1; frame <= 600; ++frame) {
        for (size_t i = 0; i < puffs.size(); ++i) {
            cShipEmmissions& puff = *puffs[i];
            const int32_t lifeBefore = puff.myLife;
            puff.Animate();
            // A restart refills life to at least 5, so a life that doesn't drop marks one.
            const bool restarted = puff.myLife >= lifeBefore;
            if (restarted) {
                if (lastRestart[i] == 0)
                    firstRestarts.insert(frame);
                else
                    gaps.push_back(frame - lastRestart[i]);
                lastRestart[i] = frame;
            }
            // A puff never lives more than 30 frames, 2 units each, below its start at Y + 5.
            const double below = gShip->Position().Y + 5 - puff.Position().Y;
            ASSERT_GE(below, -1e-6);
            ASSERT_LE(below, 30 * 2 + 1e-6);
            ASSERT_TRUE(Jittered(puff.Position().X, gShip->Position().X));
        }
    }
    ASSERT_FALSE(gaps.empty());
    EXPECT_GE(*firstRestarts.begin(), 1);
    // First restarts come from the build's lives of 1 to 20.
    EXPECT_LE(*firstRestarts.rbegin(), 20);
    EXPECT_GT(firstRestarts.size(), 1u); // out of step from the start
    // The gap between two restarts of one puff equals the life it drew, so over 600 frames the
    // gaps span the draw's 5 to 30.
    EXPECT_EQ(*std::min_element(gaps.begin(), gaps.end()), 5);
    EXPECT_EQ(*std::max_element(gaps.begin(), gaps.end()), 30);
}

TEST_F(PuffTest, FollowsWhicheverShipIsCurrentAtEachFrame) {
    auto puff = NewPuff();
    puff->myLife = 100;
    puff->Animate();
    EXPECT_TRUE(Jittered(puff->Position().X, 30));

    gShip = New<Object3D>(); // a new ship object, parked far off
    gShip->Position() = {-1000, -1000, -20};
    puff->Animate();
    EXPECT_TRUE(Jittered(puff->Position().X, -1000));

    gShip.Reset();
    // When the source returns no ship, Animate raises NilObjectException.
    EXPECT_THROW(puff->Animate(), platform::NilObjectException);
}

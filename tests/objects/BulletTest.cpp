/*
 * Checks bullets fired with ShipObject::CreateNewBullet: each type's model and starting attitude,
 * where straight shots end depending on level and game mode, sideways shots, type-3 shield bullets
 * that circle the ship, and the shot sounds. The fixture puts the ship at (0, -160) and keeps its
 * Z. Fire returns the newest entry of Module1::mBullets, and FramesToEnd animates a bullet until
 * its isalive flag clears.
 */
#include "core/Module1.h"
#include "objects/ShipBulletObject.h"
#include "objects/ShipObject.h"
#include "platform/errors/Ref.h"
#include "platform/scene/Bounds3D.h"
#include "platform/scene/Group3D.h"
#include "tests/support/GameStandIns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using game_stand_ins::GameField;
using platform::Ref;
using platform::Vector3D;

namespace {

struct BulletTest : GameField {
    BulletTest() { ship().mObject3D->Position() = {0, -160, ship().mObject3D->Position().Z}; }

    Ref<ShipBulletObject> Fire(int32_t type) {
        ship().CreateNewBullet(type);
        return Module1::mBullets(Module1::mBullets.Ubound());
    }
    // Frames until the bullet ends itself; 0 when it is still alive after `limit`.
    static int FramesToEnd(ShipBulletObject& bullet, int limit = 1000) {
        // Frames count from 1, so the returned number includes the frame on which the bullet
        // ended.
        for (int frame = 1; frame <= limit; ++frame) {
            bullet.Animate();
            if (!bullet.isalive)
                return frame;
        }
        return 0;
    }
};

} // namespace

// The forward vector points along +Y with a slight tilt, copied from the ship's attitude. Each of
// the six shots adds one object to the global view, hence a count of 6.
TEST_F(BulletTest, EachTypeLeavesTheShipWithItsOwnModelAndTheShipsAttitude) {
    // The models are triangles of size 1 to 4 in type order; unknown types use the plain one.
    const struct {
        int32_t type;
        double size;
    } cases[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {7, 1}, {0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const Ref<ShipBulletObject> bullet = Fire(c.type);
        EXPECT_TRUE(bullet->isalive);
        EXPECT_EQ(bullet->Angle, 0);
        EXPECT_EQ(bullet->mObject3D->Position(), ship().mObject3D->Position());
        EXPECT_DOUBLE_EQ(bullet->mObject3D->Scale(), 0.2);
        const platform::Bounds3D box = bullet->mObject3D->ComputeBounds();
        const Vector3D extent = box.Max() - box.Min();
        EXPECT_NEAR(std::max({extent.X, extent.Y, extent.Z}), 0.2 * c.size, 0.01);
        const Vector3D forward = bullet->mObject3D->Forward();
        EXPECT_NEAR(forward.X, 0, 1e-4);
        EXPECT_NEAR(forward.Y, 1, 1e-4);
        EXPECT_NEAR(forward.Z, -0.0008, 5e-5);
    }
    EXPECT_EQ(Module1::GlobalView->Objects()->Count(), 6);
}

// Bullets climb 5 per frame from Y -160. Below level 10 in the normal game a shot ends on its 55th
// frame at Y 115, since 275 / 5 = 55. Otherwise it ends on its 83rd frame at Y 255, since 415 / 5
// = 83. The invader game always uses the field edge, and the bullet type has no effect on either
// limit.
TEST_F(BulletTest, AShotEndsUnderTheTopBarBelowLevel10AndAtTheFieldEdgeOtherwise) {
    const struct {
        bool invader;
        int32_t level;
        int32_t type;
        int frames;
        double lastY;
    } cases[] = {
        {false, 1, 1, 55, 115},  {false, 9, 4, 55, 115}, {false, 10, 1, 83, 255},
        {false, 17, 2, 83, 255}, {true, 1, 1, 83, 255},  {true, 12, 7, 83, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "invader " << c.invader << " level " << c.level);
        Module1::isInvaderGame = c.invader;
        Module1::myLevel = c.level;
        const Ref<ShipBulletObject> bullet = Fire(c.type);
        EXPECT_EQ(FramesToEnd(*bullet), c.frames);
        EXPECT_NEAR(bullet->mObject3D->Position().Y, c.lastY, 0.001);
    }
}

TEST_F(BulletTest, ABulletFiredSidewaysEndsAtTheSideOfTheField) {
    Module1::myLevel = 3;
    // A roll of -1.57 turns the shot toward +X, so after 51 frames it is at X 255, past the 250
    // edge, while Y stays near -160.
    ship().mObject3D->Roll(-1.57); // aims toward +X
    const Ref<ShipBulletObject> bullet = Fire(1);
    EXPECT_EQ(FramesToEnd(*bullet), 51); // X 255 > 250
    EXPECT_GT(bullet->mObject3D->Position().X, 250);
    EXPECT_NEAR(bullet->mObject3D->Position().Y, -160, 0.5);
}

// Each shield bullet sits 22 units from the ship's current position and gains 0.1 radian per
// frame. Instead of passing about 6.3 it restarts at 0.1. For example, starting at 4.71 it reaches
// 6.21 after 15 frames, and the 16th frame sets it to 0.1.
TEST_F(BulletTest, ShieldBulletsCircleTheShipAndRestartTheirAngleAt0Point1) {
    Module1::myLevel = 1;
    const double starts[] = {0, 1.57, 3.14, 4.71};
    const int restartFrames[] = {63, 48, 32, 16};
    std::vector<Ref<ShipBulletObject>> shield;
    for (double start : starts) {
        shield.push_back(Fire(3));
        shield.back()->Angle = start;
    }
    std::vector<int> restarted(4, 0);
    for (int frame = 1; frame <= 70; ++frame) {
        // The ship drifts; the bullets keep their radius around it.
        ship().mObject3D->Position().X = frame;
        for (int i = 0; i < 4; ++i) {
            ShipBulletObject& b = *shield[i];
            const double before = b.Angle;
            b.Animate();
            ASSERT_TRUE(b.isalive);
            if (b.Angle < before && restarted[i] == 0) {
                restarted[i] = frame;
                EXPECT_DOUBLE_EQ(b.Angle, 0.1);
            }
            const Vector3D& p = b.mObject3D->Position();
            ASSERT_NEAR(p.X, frame + std::sin(b.Angle) * 22, 1e-9);
            ASSERT_NEAR(p.Y, -160 + std::cos(b.Angle) * 22, 1e-9);
        }
    }
    EXPECT_EQ(restarted, std::vector<int>(std::begin(restartFrames), std::end(restartFrames)));

    // From then on they turn in step, 1.5, 1.6, 1.6 and about 1.58 rad apart.
    for (int frame = 0; frame < 6; ++frame)
        for (auto& b : shield)
            b->Animate();
    // Bullet 0 restarted on frame 63 and bullet 1 on frame 48. By frame 76 they stand at 0.1 + 13
    // × 0.1 = 1.4 and 0.1 + 28 × 0.1 = 2.9, which are 1.5 apart.
    EXPECT_NEAR(shield[1]->Angle - shield[0]->Angle, 1.5, 1e-9);
    EXPECT_NEAR(shield[2]->Angle - shield[1]->Angle, 1.6, 1e-9);
    EXPECT_NEAR(shield[3]->Angle - shield[2]->Angle, 1.6, 1e-9);
}

TEST_F(BulletTest, AShieldBulletAt6Point2GoesTo0Point1AndEndsWhenTheShipIsParked) {
    Module1::myLevel = 1;
    const Ref<ShipBulletObject> bullet = Fire(3);
    bullet->Angle = 6.2;
    bullet->Animate();
    EXPECT_DOUBLE_EQ(bullet->Angle, 0.1);
    EXPECT_TRUE(bullet->isalive);

    // Moving the ship out to X 500 makes the shield bullet end on its next frame.
    ship().mObject3D->Position().X = 500;
    bullet->Animate();
    EXPECT_FALSE(bullet->isalive);
}

// Type 2 has its own shot sound and every other type uses Shoot1.wav. With effects off no sound
// plays, but the bullets are still created: 5 + 2 = 7.
TEST_F(BulletTest, TheBurstBulletHasItsOwnShotSoundAndSoundsCanBeOff) {
    platform::testing::RecordingSound sounds;
    Module1::UseSoundEffects = true;
    for (int32_t type : {1, 2, 3, 4, 7})
        Fire(type);
    EXPECT_EQ(sounds.Started(),
              (QStringList{"Shoot1.wav", "shoot8.WAV", "Shoot1.wav", "Shoot1.wav", "Shoot1.wav"}));
    sounds.Clear();
    Module1::UseSoundEffects = false;
    Fire(1);
    Fire(2);
    EXPECT_TRUE(sounds.Started().isEmpty());
    EXPECT_EQ(Module1::mBullets.Count(), 7);
}

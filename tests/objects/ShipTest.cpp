#include "core/Module1.h"
#include "objects/GameInterfaces.h"
#include "objects/ShipBulletObject.h"
#include "objects/ShipObject.h"
#include "objects/cShipEmmissions.h"
#include "platform/input/Clock.h"
#include "platform/scene/Group3D.h"
#include "platform/scene/Quaternion.h"
#include "platform/testing/KeyInjector.h"
#include "tests/support/GameStandIns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

using game_stand_ins::GameField;
using platform::Quaternion;
using platform::Vector3D;

namespace {

constexpr double MicrosecondsPerTick = 1e6 / 60;
// Key codes handed to KeyInjector: the arrow keys and W, A, S, D, which the move cases expect to
// act alike.
constexpr int Left = 123, Right = 124, Down = 125, Up = 126;
constexpr int KeyA = 0, KeyS = 1, KeyD = 2, KeyW = 13;

// Angle between two attitudes, in radians.
double TurnBetween(const Quaternion& a, const Quaternion& b) {
    // Taking |dot| treats q and -q as the same attitude, and the clamp stops rounding just above 1
    // from giving acos a NaN.
    const double dot = a.W * b.W + a.X * b.X + a.Y * b.Y + a.Z * b.Z;
    return 2 * std::acos(std::min(1.0, std::abs(dot)));
}

struct ShipTest : GameField {
    platform::testing::KeyInjector keys;

    Vector3D& Position() { return ship().mObject3D->Position(); }
    // Frames then advance by whole ticks without landing on a tick's edge.
    void MidTick() { clock.Set(clock.Now() + MicrosecondsPerTick / 2); }
    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            ship().Animate();
    }
};

} // namespace

TEST_F(ShipTest, TheStartMovesLeaveTheShipLowInTheFieldFacingTheViewer) {
    // The fixture's start moves are expected to end at these coordinates; within 0.004 radians of
    // the identity quaternion counts as facing the viewer.
    EXPECT_NEAR(Position().X, 0.2387, 0.001);
    EXPECT_NEAR(Position().Y, -155.0, 0.001);
    EXPECT_NEAR(Position().Z, -149.8764, 0.001);
    EXPECT_LE(TurnBetween(ship().mObject3D->Orientation(), Quaternion()), 0.004);
}

TEST_F(ShipTest, KeysMoveTheShipInsideItsBox) {
    struct Case {
        const char* name;
        std::vector<int> held;
        Vector3D start;
        int frames;
        Vector3D end;
        bool invader = false;
    };
    // Horizontal speed is 4 a frame and vertical speed is 3, inside X -190..190 and Y -165..20. D
    // held for 3 frames gives 12, and Left with Up for 5 frames gives -20 and -160 + 15 = -145.
    const Case cases[] = {
        {"left clamps", {Left}, {-188, -100, 0}, 1, {-190, -100, 0}},
        {"A clamps", {KeyA}, {-180, -100, 0}, 5, {-190, -100, 0}},
        {"right clamps", {Right}, {188, -100, 0}, 1, {190, -100, 0}},
        {"D moves", {KeyD}, {0, -100, 0}, 3, {12, -100, 0}},
        {"left and right cancel", {Left, Right}, {10, -100, 0}, 4, {10, -100, 0}},
        {"up clamps", {Up}, {0, 18, 0}, 1, {0, 20, 0}},
        {"down clamps", {KeyS}, {0, -163, 0}, 2, {0, -165, 0}},
        {"up and down cancel", {KeyW, Down}, {0, -50, 0}, 4, {0, -50, 0}},
        {"diagonal", {Left, Up}, {0, -160, 0}, 5, {-20, -145, 0}},
        {"diagonal into a corner", {Right, Down}, {186, -160, 0}, 3, {190, -165, 0}},
        {"invader ship ignores up", {Up, Left}, {0, -160, 0}, 2, {-8, -160, 0}, true},
        {"invader ship ignores S", {KeyS}, {0, -160, 0}, 2, {0, -160, 0}, true},
    };
    // Each case sets its own position and invader flag and releases its keys afterwards, so no
    // case depends on the one before it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Module1::isInvaderGame = c.invader;
        Position() = c.start;
        for (int code : c.held)
            keys.Press(code);
        Frames(c.frames);
        keys.ReleaseAll();
        EXPECT_DOUBLE_EQ(Position().X, c.end.X);
        EXPECT_DOUBLE_EQ(Position().Y, c.end.Y);
    }
}

TEST_F(ShipTest, RotateModeRollsInsteadOfMovingAndTurnsBackWhenItEnds) {
    Position() = {0, -100, 0};
    const Quaternion before = ship().mObject3D->Orientation();
    // While RotateCounter runs, Left and Up roll by 0.065 a frame instead of moving; the counter
    // drops one a frame, so 4 gives three rolling frames and ends on the fourth.
    ship().RotateCounter = 4;
    keys.Press(Left);
    keys.Press(Up);
    Frames(3);
    EXPECT_DOUBLE_EQ(Position().X, 0);
    EXPECT_DOUBLE_EQ(Position().Y, -100);
    EXPECT_NEAR(ship().rotatecount, 3 * 0.065, 1e-12);
    EXPECT_NEAR(TurnBetween(ship().mObject3D->Orientation(), before), 3 * 0.065, 1e-9);
    // Rolling is about the axis toward the viewer: the ship's up axis stays in the play plane.
    EXPECT_NEAR(ship().mObject3D->Up().Z, before.Rotate({0, 1, 0}).Z, 0.01);

    // The last frame of the mode rolls back by the total and moves in the same frame.
    Frames(1);
    EXPECT_EQ(ship().RotateCounter, 0);
    EXPECT_NEAR(TurnBetween(ship().mObject3D->Orientation(), before), 0, 1e-9);
    // From (0, -100) the ordinary steps of Left and Up give (-4, -97).
    EXPECT_DOUBLE_EQ(Position().X, -4);
    EXPECT_DOUBLE_EQ(Position().Y, -97);
}

TEST_F(ShipTest, RightRollsTheOtherWayAndOppositeRollsCancel) {
    const Quaternion before = ship().mObject3D->Orientation();
    // A large counter keeps rotate mode on throughout. D rolls -0.065 a frame; with A also held
    // the two cancel and rotatecount holds at -0.13; once D is released, two frames of A bring it
    // back to 0.
    ship().RotateCounter = 100;
    keys.Press(KeyD);
    Frames(2);
    EXPECT_NEAR(ship().rotatecount, -0.13, 1e-12);
    keys.Press(KeyA);
    Frames(5);
    EXPECT_NEAR(ship().rotatecount, -0.13, 1e-12);
    keys.Release(KeyD);
    Frames(2);
    EXPECT_NEAR(ship().rotatecount, 0, 1e-12);
    EXPECT_NEAR(TurnBetween(ship().mObject3D->Orientation(), before), 0, 1e-9);
}

TEST_F(ShipTest, AShieldShowsItsModelThenItsEndingModelThenThePlainOne) {
    // With 450 frames of shield, frames 0 to 348 show model 1, the last 100 (349 to 448) show
    // ending model 2, and from frame 449 the plain model 0 shows with isShielded false.
    ship().ShieldCounter = 450;
    std::vector<int> shapes;
    std::vector<bool> shielded;
    for (int frame = 0; frame < 452; ++frame) {
        ship().Animate();
        shapes.push_back(ship().mObject3D->Shape());
        shielded.push_back(ship().isShielded);
    }
    for (int frame = 0; frame < 452; ++frame) {
        const int expected = frame < 349 ? 1 : frame < 449 ? 2 : 0;
        ASSERT_EQ(shapes[frame], expected) << "frame " << frame;
        ASSERT_EQ(shielded[frame], expected != 0) << "frame " << frame;
    }
}

TEST_F(ShipTest, TheDigitKeysSpendTheirSlotEveryFrameTheyAreHeldEvenInRotateMode) {
    // "Bullet Array" in a slot: each spend adds 15 bursts, so the count shows every spend.
    auto fill = [](std::initializer_list<int32_t> kinds) {
        // A spend leaves its slot reading 0, so the slots are filled again before each frame that
        // should spend.
        int slot = 0;
        for (int32_t kind : kinds)
            Module1::myBonusPicks(slot++) = kind;
    };
    fill({5, 0, 5});
    // Two held digit keys over two slots of kind 5 give two spends in one frame: 2 × 15 = 30.
    keys.Press(18);
    keys.Press(20);
    Frames(1);
    EXPECT_EQ(Module1::specialbulletcount, 30);
    fill({5, 0, 5}); // still held: spent again the next frame
    Frames(1);
    EXPECT_EQ(Module1::specialbulletcount, 60);
    ship().RotateCounter = 10;
    keys.Release(18);
    keys.Press(19);
    // One of the two held keys now points at an empty slot, so the count grows by a single 15 even
    // in rotate mode.
    fill({5, 5, 0});
    Frames(1);
    EXPECT_EQ(Module1::specialbulletcount, 75); // slot 2 spent in rotate mode, slot 1 not held
    EXPECT_EQ(Module1::myBonusPicks(0), 5);
    EXPECT_EQ(Module1::myBonusPicks(1), 0);
}

TEST_F(ShipTest, ASpinAttackYawsFiresEverySixthFrameAndTurnsBackAfter400Ticks) {
    const Quaternion before = ship().mObject3D->Orientation();
    // Keeps each frame clear of a tick edge, so the 401 frames read exactly the ticks 0 through
    // 400 after the start.
    MidTick();
    const int32_t start = platform::Ticks();
    ship().InitSpinAttack();
    int frames = 0;
    std::vector<int> shotFrames;
    // Each growth of the bullet list records the frame that fired it.
    while (platform::Ticks() - start <= 400) {
        ship().Animate();
        ++frames;
        if (Module1::mBullets.Count() > static_cast<int>(shotFrames.size()))
            shotFrames.push_back(frames);
        clock.Advance(MicrosecondsPerTick);
    }
    ASSERT_EQ(frames, 401);
    ASSERT_GE(shotFrames.size(), 3u);
    EXPECT_EQ(shotFrames[0], 6);
    EXPECT_EQ(shotFrames[1], 12);
    // A shot every sixth frame over 401 frames gives 401 / 6 = 66 bullets.
    EXPECT_EQ(shotFrames.size(), 401u / 6);
    EXPECT_TRUE(ship().SpinAttack);
    EXPECT_GT(TurnBetween(ship().mObject3D->Orientation(), before), 0.1);
    for (const auto& bullet : Module1::mBullets)
        EXPECT_GT(bullet->mObject3D->Scale(), 0); // real bullets, in the view too
    // Each bullet was added to the global view, and nothing else is in it.
    EXPECT_EQ(Module1::GlobalView->Objects()->Count(), Module1::mBullets.Count());

    // The first frame more than 400 ticks after the start ends the spin and restores the starting
    // attitude.
    ship().Animate();
    EXPECT_FALSE(ship().SpinAttack);
    EXPECT_NEAR(TurnBetween(ship().mObject3D->Orientation(), before), 0, 1e-6);
}

TEST_F(ShipTest, YawingLeavesTheDirectionOfTheSpinBulletsUnchanged) {
    ship().InitSpinAttack();
    // 24 frames at one shot every 6 frames give 4 bullets, and all of them point along +Y even
    // though the ship yaws in between.
    Frames(24);
    ASSERT_EQ(Module1::mBullets.Count(), 4);
    for (const auto& bullet : Module1::mBullets) {
        const Vector3D forward = bullet->mObject3D->Forward();
        EXPECT_NEAR(forward.X, 0, 0.001);
        EXPECT_NEAR(forward.Y, 1, 0.001);
    }
}

TEST_F(ShipTest, ASecondSpinBonusEnds400TicksLaterThanTheFirstWould) {
    // The second InitSpinAttack, 100 ticks in, moves the end to 400 ticks past where the first
    // would stop: 400 + 400 = 800, so the first frame past it, at tick 801, ends the spin.
    MidTick();
    const int32_t start = platform::Ticks();
    ship().InitSpinAttack();
    clock.Advance(100 * MicrosecondsPerTick);
    ship().InitSpinAttack();
    int32_t endedAt = -1;
    while (endedAt < 0 && platform::Ticks() - start < 2000) {
        clock.Advance(MicrosecondsPerTick);
        ship().Animate();
        if (!ship().SpinAttack)
            endedAt = platform::Ticks() - start;
    }
    EXPECT_EQ(endedAt, 801);
}

TEST_F(ShipTest, AParkedShipReadsNoKeysAndDoesNotSpinButItsCountersRun) {
    // X 500 lies outside the ±190 key box. DeathCounter, ShieldCounter and RotateCounter each
    // still drop one a frame, yet no roll, movement or shot happens.
    Position() = {500, -160, 0};
    const Quaternion before = ship().mObject3D->Orientation();
    ship().DeathCounter = 450;
    ship().ShieldCounter = 10;
    ship().RotateCounter = 2;
    ship().rotatecount = 0.5;
    ship().InitSpinAttack();
    keys.Press(Left);
    keys.Press(Down);
    Frames(2);
    EXPECT_DOUBLE_EQ(Position().X, 500);
    EXPECT_DOUBLE_EQ(Position().Y, -160);
    EXPECT_EQ(ship().DeathCounter, 448);
    EXPECT_EQ(ship().ShieldCounter, 8);
    EXPECT_EQ(ship().RotateCounter, 0);
    // The rotate mode ran out while parked: the stored roll is undone at once.
    EXPECT_NEAR(TurnBetween(ship().mObject3D->Orientation(), before), 0.5, 1e-9);
    EXPECT_TRUE(Module1::mBullets.Empty());

    // Back in the field, the keys act from the next frame.
    Position() = {0, -160, 0};
    // From (0, -160), one frame of Left and Down gives the ordinary steps of -4 and -3.
    Frames(1);
    EXPECT_DOUBLE_EQ(Position().X, -4);
    EXPECT_DOUBLE_EQ(Position().Y, -163);
}

TEST_F(ShipTest, ARolledShipFiresAlongItsRolledUpAxis) {
    // The Y tolerance is wider than the X one because 1.57 falls just short of π/2, which leaves a
    // small Y part in the forward vector.
    ship().mObject3D->Roll(1.57); // a quarter turn toward -X
    ship().CreateNewBullet(1);
    ASSERT_EQ(Module1::mBullets.Count(), 1);
    const Vector3D forward = Module1::mBullets(0)->mObject3D->Forward();
    EXPECT_NEAR(forward.X, -1, 0.001);
    EXPECT_NEAR(forward.Y, 0, 0.002);
}

TEST_F(ShipTest, TheExhaustPuffsFollowTheShipInPlay) {
    // The exhaust follows whatever ship Module1::mShip holds, so replacing it makes ShipModel
    // report the new ship's mObject3D.
    EXPECT_EQ(cShipEmmissions::ShipModel(), ship().mObject3D);
    Module1::mShip = platform::New<ShipObject>();
    Module1::mShip->Constructor();
    EXPECT_EQ(cShipEmmissions::ShipModel(), Module1::mShip->mObject3D);
}

/*
 * Tests the three-slot bonus queue in `Module1`. `AddBonus2Queus` plays the catch sound and
 * applies points and lives at once. It puts kinds 3 to 7 into the lowest empty slot, or applies
 * them when every slot is full. `UseBonusQueue` takes a 1-based slot number, applies that slot's
 * kind unless it would clash with a running effect, then clears the slot and redraws all three
 * slots in the main game window. `ApplyBonus` lengthens effects that are already running, and
 * steps that need the main game window are skipped when none is open.
 */
#include "objects/BonusQueue.h"
#include "core/Module1.h"
#include "objects/GameInterfaces.h"
#include "objects/ShipBulletObject.h"
#include "objects/ShipObject.h"
#include "platform/gl/View.h"
#include "platform/input/Clock.h"
#include "platform/input/Random.h"
#include "platform/scene/Group3D.h"
#include "platform/testing/RecordingSound.h"
#include "tests/support/GameStandIns.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

using game_stand_ins::GameField;
using game_stand_ins::OpenWindow;
using game_stand_ins::StandInMainWindow;

namespace {

using Slots = std::array<int32_t, 3>;

// The fixture seeds the random source and starts with three lives. Each test opens `window` itself
// where it needs the window steps.
struct BonusQueueTest : GameField {
    BonusQueueTest() {
        for (const char* sound : {"GotBonus.wav", "raiseshields.wav"}) {
            EXPECT_TRUE(platform::testing::RecordingSound::WriteWav(
                root.path() + QStringLiteral("/Resources/") + QLatin1String(sound)));
        }
        Module1::r = platform::New<platform::Random>(5);
        Module1::mylives = 3;
    }

    // `Fill` and `Picks` use 0-based indices into `myBonusPicks`, while `UseBonusQueue` numbers
    // the same slots 1 to 3.
    void Fill(const Slots& kinds) {
        for (int i = 0; i < 3; ++i)
            Module1::myBonusPicks(i) = kinds[i];
    }
    Slots Picks() const {
        return {Module1::myBonusPicks(0), Module1::myBonusPicks(1), Module1::myBonusPicks(2)};
    }

    platform::testing::RecordingSound sounds;
    StandInMainWindow window;
};

// What each kind does when it is applied, checked against the state before.
struct Effect {
    const char* name;
    int32_t kind;
    std::function<void(const StandInMainWindow&)> check;
};

// Expected results from a fresh ship. Shields run 450 frames. Shielded rotate sets 400 frames of
// both shield and rotation and resets the roll total. Bullet array grants 15 special bullets,
// bullet shield adds 4 bullets, and bullet stream starts a spin attack.
std::vector<Effect> Effects() {
    return {
        {"1000 Bonus Points", 1,
         [](const StandInMainWindow& w) {
             EXPECT_EQ(w.score, QStringLiteral("1000"));
             EXPECT_EQ(Module1::mylives, 3);
         }},
        {"Bonus Life", 2,
         [](const StandInMainWindow& w) {
             EXPECT_EQ(Module1::mylives, 4);
             EXPECT_EQ(w.livesUpdates, 1);
         }},
        {"Shields", 3,
         [](const StandInMainWindow&) {
             EXPECT_TRUE(Module1::mShip->isShielded);
             EXPECT_EQ(Module1::mShip->ShieldCounter, 450);
             EXPECT_EQ(Module1::mShip->RotateCounter, 0);
         }},
        {"Shielded Rotate", 4,
         [](const StandInMainWindow&) {
             EXPECT_TRUE(Module1::mShip->isShielded);
             EXPECT_EQ(Module1::mShip->ShieldCounter, 400);
             EXPECT_EQ(Module1::mShip->RotateCounter, 400);
             EXPECT_EQ(Module1::mShip->rotatecount, 0);
         }},
        {"Bullet Array", 5,
         [](const StandInMainWindow&) { EXPECT_EQ(Module1::specialbulletcount, 15); }},
        {"Bullet Shield", 6,
         [](const StandInMainWindow&) { EXPECT_EQ(Module1::mBullets.Count(), 4); }},
        {"Bullet Stream", 7,
         [](const StandInMainWindow&) { EXPECT_TRUE(Module1::mShip->SpinAttack); }},
    };
}

// A ship with nothing running, apart from a stale roll total that rotate mode must reset.
void FreshShip() {
    // Each check compares against this baseline. The roll total starts at 2.5 rather than 0, so
    // resetting it to 0 is visible.
    ShipObject& s = *Module1::mShip;
    s.isShielded = false;
    s.ShieldCounter = 0;
    s.RotateCounter = 0;
    s.rotatecount = 2.5;
    s.SpinAttack = false;
    Module1::specialbulletcount = 0;
    Module1::mBullets = {};
    Module1::mylives = 3;
}

// In every case the catch sound plays once. When the slots change, the window receives all three
// slots as (index, kind) pairs. Unchanged slots are not redrawn.
TEST_F(BonusQueueTest, ACaughtBonusWaitsInTheLowestEmptySlotExceptPointsAndLives) {
    const struct Case {
        const char* name;
        Slots before;
        int32_t kind;
        Slots after;
    } cases[] = {
        {"empty slots take a shield first", {0, 0, 0}, 3, {3, 0, 0}},
        {"the gap between two full slots", {4, 0, 6}, 5, {4, 5, 6}},
        {"the last slot", {7, 7, 0}, 6, {7, 7, 6}},
        {"points never wait", {0, 0, 0}, 1, {0, 0, 0}},
        {"a life never waits", {0, 0, 0}, 2, {0, 0, 0}},
        {"full slots stay as they are", {3, 4, 5}, 7, {3, 4, 5}},
    };
    OpenWindow open(window);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fill(c.before);
        sounds.Clear();
        window.slotsShown.clear();
        Module1::UseSoundEffects = true;
        Module1::AddBonus2Queus(c.kind);
        EXPECT_EQ(Picks(), c.after);
        EXPECT_EQ(sounds.Starts(QStringLiteral("GotBonus.wav")), 1);
        if (c.after != c.before) {
            const std::vector<std::pair<int32_t, int32_t>> shown = {
                {0, c.after[0]}, {1, c.after[1]}, {2, c.after[2]}};
            EXPECT_EQ(window.slotsShown, shown);
        } else {
            EXPECT_TRUE(window.slotsShown.empty());
        }
    }
}

// A new window per kind keeps counts such as `livesUpdates` at zero, and the inner `OpenWindow`
// makes it the window that the checks read.
TEST_F(BonusQueueTest, EveryKindTakesEffectWhenCaughtWithTheSlotsFull) {
    OpenWindow open(window);
    for (const Effect& e : Effects()) {
        SCOPED_TRACE(e.name);
        FreshShip();
        StandInMainWindow fresh;
        OpenWindow scoped(fresh);
        Fill({3, 3, 3});
        Module1::AddBonus2Queus(e.kind);
        EXPECT_EQ(Picks(), (Slots{3, 3, 3}));
        e.check(fresh);
    }
}

// Kinds 1 and 2 never wait in a slot, so they are skipped. Spending the middle slot leaves a 0
// there and does not shift the other kinds.
TEST_F(BonusQueueTest, EverySlottedKindTakesEffectWhenSpentAndLeavesAGap) {
    for (const Effect& e : Effects()) {
        if (e.kind < 3)
            continue;
        SCOPED_TRACE(e.name);
        FreshShip();
        StandInMainWindow fresh;
        OpenWindow scoped(fresh);
        Fill({5, e.kind, 6});
        Module1::UseBonusQueue(2);
        EXPECT_EQ(Picks(), (Slots{5, 0, 6}));
        const std::vector<std::pair<int32_t, int32_t>> shown = {{0, 5}, {1, 0}, {2, 6}};
        EXPECT_EQ(fresh.slotsShown, shown);
        e.check(fresh);
    }
}

// Rotate is refused during a spin attack, and a spin attack is refused in rotate mode. Shields are
// refused once the ship is past X 450, while exactly 450 still allows them. Three presses show
// that a refused slot stays full and an emptied slot does nothing. The expected shield time is 0
// for kind 7, 450 for kind 3 and 400 for kind 4.
TEST_F(BonusQueueTest, ASlotIsRefusedWhileItsBonusWouldClashOrTheShipIsParked) {
    const struct Case {
        const char* name;
        int32_t kind;
        std::function<void(ShipObject&)> setUp;
        bool spent;
    } cases[] = {
        {"rotate during a spin attack", 4, [](ShipObject& s) { s.SpinAttack = true; }, false},
        {"spin attack during rotate mode", 7, [](ShipObject& s) { s.RotateCounter = 1; }, false},
        {"shields while parked", 3, [](ShipObject& s) { s.mObject3D->Position().X = 451; }, false},
        {"shields at the parking edge", 3, [](ShipObject& s) { s.mObject3D->Position().X = 450; },
         true},
        {"rotate during rotate mode", 4, [](ShipObject& s) { s.RotateCounter = 50; }, true},
        {"spin attack during a spin attack", 7, [](ShipObject& s) { s.SpinAttack = true; }, true},
        {"shields during a spin attack", 3, [](ShipObject& s) { s.SpinAttack = true; }, true},
    };
    OpenWindow open(window);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshShip();
        // The ship starts at a normal in-play position, so only `setUp` decides whether it counts
        // as parked.
        ship().mObject3D->Position() = {0, -155, -150};
        c.setUp(ship());
        Fill({c.kind, 0, 0});
        window.slotsShown.clear();
        for (int press = 0; press < 3; ++press)
            Module1::UseBonusQueue(1);
        EXPECT_EQ(Picks()[0], c.spent ? 0 : c.kind);
        EXPECT_EQ(window.slotsShown.empty(), !c.spent);
        EXPECT_EQ(ship().ShieldCounter, c.spent ? (c.kind == 7 ? 0 : c.kind == 3 ? 450 : 400) : 0);
    }
}

// Slot 2 holds 0, and slot numbers 0, 4 and −1 fall outside 1 to 3; none of these changes the
// slots, the window or the shields.
TEST_F(BonusQueueTest, AnEmptySlotOrABadSlotNumberDoesNothing) {
    OpenWindow open(window);
    Fill({3, 0, 5});
    for (int32_t slot : {2, 0, 4, -1}) {
        SCOPED_TRACE(slot);
        Module1::UseBonusQueue(slot);
    }
    EXPECT_EQ(Picks(), (Slots{3, 0, 5}));
    EXPECT_TRUE(window.slotsShown.empty());
    EXPECT_EQ(ship().ShieldCounter, 0);
}

// The first shield leaves 450; 20 frames later it is 430, and the second shield adds 450 to give
// 880.
TEST_F(BonusQueueTest, RunningEffectsAreLengthenedNotRestarted) {
    OpenWindow open(window);
    FreshShip();
    Fill({3, 3, 0});
    Module1::UseBonusQueue(1);
    ship().ShieldCounter -= 20; // frames pass
    Module1::UseBonusQueue(2);
    EXPECT_EQ(ship().ShieldCounter, 880);

    // A second rotate bonus in the middle of rotate mode keeps the roll made so far.
    FreshShip();
    // Rotate gives 400, which becomes 300 after 100 frames, and the second rotate adds 400 to give
    // 700. The shield builds up to 400 + 400 = 800.
    Module1::ApplyBonus(4);
    ship().RotateCounter -= 100;
    ship().rotatecount = 1.25;
    Module1::ApplyBonus(4);
    EXPECT_EQ(ship().RotateCounter, 700);
    EXPECT_EQ(ship().rotatecount, 1.25);
    EXPECT_EQ(ship().ShieldCounter, 800);

    // Each bullet array adds 15, giving 30, and each bullet shield adds 4 bullets, giving 8.
    Module1::ApplyBonus(5);
    Module1::ApplyBonus(5);
    EXPECT_EQ(Module1::specialbulletcount, 30);

    Module1::ApplyBonus(6);
    Module1::ApplyBonus(6);
    EXPECT_EQ(Module1::mBullets.Count(), 8);

    // Kinds outside 1 to 7 change nothing, so the score stays 0.
    Module1::ApplyBonus(0);
    Module1::ApplyBonus(8);
    EXPECT_EQ(window.score, QStringLiteral("0"));
}

// The four bullets sit 22 units from the ship at angles 0, 1.57, 3.14 and 4.71. X uses sin and Y
// uses cos, so angle 0 lies straight above the ship. Each bullet keeps the ship's Z and is added
// to the view's objects.
TEST_F(BonusQueueTest, TheBulletShieldPlacesFourBulletsAQuarterTurnApartAroundTheShip) {
    ship().mObject3D->Position() = {10, -100, -150};
    const int inView = Module1::GlobalView->Objects()->Count();
    Module1::CreateBulletShield();
    ASSERT_EQ(Module1::mBullets.Count(), 4);
    EXPECT_EQ(Module1::GlobalView->Objects()->Count(), inView + 4);
    const double angles[] = {0, 1.57, 3.14, 4.71};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const ShipBulletObject& b = *Module1::mBullets(i);
        EXPECT_EQ(b.Angle, angles[i]);
        EXPECT_NEAR(b.mObject3D->Position().X, 10 + std::sin(angles[i]) * 22, 1e-9);
        EXPECT_NEAR(b.mObject3D->Position().Y, -100 + std::cos(angles[i]) * 22, 1e-9);
        EXPECT_EQ(b.mObject3D->Position().Z, -150);
        EXPECT_TRUE(b.isalive);
    }
}

// The shield and shielded-rotate bonuses each raise the shields sound once. Queueing kind 5 plays
// only the catch sound. With sounds off, neither sound plays.
TEST_F(BonusQueueTest, ShieldsSoundOnlyWhileSoundsAreOn) {
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        Module1::UseSoundEffects = on;
        sounds.Clear();
        Module1::ApplyBonus(3);
        Module1::ApplyBonus(4);
        Module1::AddBonus2Queus(5);
        EXPECT_EQ(sounds.Starts(QStringLiteral("raiseshields.wav")), on ? 2 : 0);
        EXPECT_EQ(sounds.Starts(QStringLiteral("GotBonus.wav")), on ? 1 : 0);
    }
}

// The points and the slot redraw are skipped, but the life is still granted (3 to 4). Kind 3 still
// waits in slot 0, and spending it still raises 450 frames of shields.
TEST_F(BonusQueueTest, WithNoMainGameWindowTheWindowStepsAreSkipped) {
    ASSERT_EQ(Game::OpenMainGameWindow(), nullptr);
    Module1::AddBonus2Queus(1);
    Module1::AddBonus2Queus(2);
    Module1::AddBonus2Queus(3);
    Module1::UpdateBonusPicks();
    EXPECT_EQ(Module1::mylives, 4);
    EXPECT_EQ(Picks(), (Slots{3, 0, 0}));
    Module1::UseBonusQueue(1);
    EXPECT_EQ(Picks(), (Slots{0, 0, 0}));
    EXPECT_EQ(ship().ShieldCounter, 450);
    EXPECT_TRUE(window.slotsShown.empty());
}

} // namespace

/*
 * Moves each enemy one frame: Animate switches on the built kind and changes position and rotation
 * inline or in a per-kind routine. The diver, shaker, looper and circler keep a state machine in
 * mState whose state 1 descends to the height stored in mDirY; later states reuse mDirX, mDirY and
 * mCounter as speeds, centres, frame counts or Ticks deadlines. The shaker and mini-boss spawn
 * children through LaunchChild, and kinds that leave the field clear isalive so the owning loop
 * drops them.
 */
#include "core/Module1.h"
#include "objects/EnemyShipClass.h"
#include "objects/GameInterfaces.h"
#include "objects/ShipObject.h"
#include "platform/input/Clock.h"
#include "platform/input/Random.h"

#include <algorithm>
#include <cmath>

namespace {

int Draw(int lo, int hi) {
    return Module1::r->InRange(lo, hi);
}

// The shaker waits while the running game already holds this many enemies.
constexpr int32_t CrowdedLastIndex = 40;

} // namespace

void EnemyShipClass::Animate() {
    platform::Object3D& object = *mObject3D;
    platform::Vector3D& at = object.Position();
    // myType is the kind built, so codes that only choose a kind, such as 3 or 14, never appear
    // here.
    switch (myType) {
    case 1:
        Drift(200);
        object.Pitch(0.1);
        break;
    case 2:
        AnimateDiver();
        break;
    case 4:
        Drift(200);
        object.Roll(0.05);
        object.Yaw(Draw(1, 3) / 100.0);
        break;
    case 5:
        AnimateShaker();
        break;
    case 6:
        at.Y -= mDirY;
        Tumble();
        if (at.Y < -350)
            isalive = false;
        break;
    case 7:
        AnimateLooper();
        break;
    case 8:
        AnimateRunner();
        break;
    case 9:
    case 109:
        Drift(200);
        Tumble();
        break;
    case 11:
        AnimateInvader();
        break;
    case 12:
        // Sliding 2.75 towards the ship's X each frame, it hops from side to side across the
        // ship's column once lined up.
        at.Y -= 2.75;
        if (at.Y < -250)
            isalive = false;
        // Steers even after leaving, and also towards a ship that is out of play.
        if (at.X < Module1::mShip->mObject3D->Position().X)
            at.X += 2.75;
        else
            at.X -= 2.75;
        break;
    case 13:
        AnimateCircler();
        break;
    case 106:
        Drift(190);
        object.Pitch(0.1);
        object.Roll(-0.05);
        break;
    case 107:
        at.Y -= 6;
        if (at.Y < -250)
            isalive = false;
        break;
    case 113:
        AnimateMiniBoss();
        break;
    case 206:
    case 301:
        // mDirX is a side code: 1 moves left by 3, anything else right by 3, matching the entry
        // edge chosen at creation.
        at.X += mDirX == 1 ? -3 : 3;
        if (myType == 206)
            Tumble();
        else
            object.Yaw(0.1);
        if (at.X < -300 || at.X > 300)
            isalive = false;
        break;
    case 300:
        switch (Draw(1, 3)) {
        case 1:
            object.Roll(0.05);
            break;
        case 2:
            object.Pitch(0.05);
            break;
        default:
            object.Yaw(0.05);
            break;
        }
        break;
    default:
        Drift(200);
        break;
    }
}

void EnemyShipClass::Drift(double bound) {
    platform::Vector3D& at = mObject3D->Position();
    at.X += mDirX;
    at.Y += mDirY;
    // Not moved back inside: an enemy still beyond the bound reverses again next frame.
    if (at.X < -bound)
        mDirX = -mDirX;
    if (at.X > bound)
        mDirX = -mDirX;
    if (at.Y < -bound)
        mDirY = -mDirY;
    if (at.Y > bound)
        mDirY = -mDirY;
}

void EnemyShipClass::Tumble() {
    mObject3D->Roll(Draw(10, 40) / 1000.0);
    mObject3D->Pitch(Draw(10, 40) / 1000.0);
    mObject3D->Yaw(Draw(10, 40) / 1000.0);
}

// States: 1 descends 2 per frame to the mDirY height; 2 sweeps sideways inside ±200 until the
// mCounter deadline; 3 dives 4 per frame to -190; 4 climbs 6 per frame until a short deadline,
// then goes back to 2.
void EnemyShipClass::AnimateDiver() {
    platform::Object3D& object = *mObject3D;
    platform::Vector3D& at = object.Position();
    ++miscCounter;
    if (miscCounter > 6) {
        miscCounter = 0;
        object.Shape(object.Shape() == 7 ? 0 : object.Shape() + 1);
    }
    switch (mState) {
    case 1:
        at.Y -= 2;
        if (at.Y <= mDirY) {
            mState = 2;
            mDirX = -Draw(2, 5);
            mDirY = 0;
            mCounter = platform::Ticks() + Draw(50, 225);
        }
        break;
    case 2:
        at.X += mDirX;
        if (at.X < -200) {
            mDirX = -mDirX;
            at.X = -200;
        }
        if (at.X > 200) {
            mDirX = -mDirX;
            at.X = 200;
        }
        // Deadlines are tested as Ticks() - mCounter > 0, so a state changes only after its tick
        // has passed.
        if (platform::Ticks() - mCounter > 0)
            mState = 3;
        break;
    case 3:
        at.Y -= 4;
        if (at.Y <= -190) {
            mState = 4;
            mCounter = platform::Ticks() + Draw(10, 39);
        }
        break;
    case 4:
        at.Y += 6;
        if (platform::Ticks() - mCounter > 0) {
            mCounter = platform::Ticks() + Draw(50, 225);
            mState = 2;
        }
        break;
    default:
        break;
    }
}

void EnemyShipClass::AnimateShaker() {
    platform::Object3D& object = *mObject3D;
    platform::Vector3D& at = object.Position();
    if (mState == 1) {
        at.Y -= 2;
        if (at.Y <= mDirY) {
            mState = 2;
            mCounter = platform::Ticks() + Draw(25, 75);
        }
        object.Pitch(-0.1);
        object.Roll(0.05);
        return;
    }
    at.X += Draw(-3, 3);
    at.Y += Draw(-3, 3);
    at.X = std::clamp(at.X, -170.0, 170.0);
    at.Y = std::clamp(at.Y, -170.0, 170.0);
    object.Pitch(0.1);
    if (platform::Ticks() - mCounter <= 0)
        return;
    // Without a running main game there is no list to join; the shaker keeps waiting.
    Game::MainGameWindow* window = Game::OpenMainGameWindow();
    Game::GameThreadFace* engine = window ? window->GameEngine() : nullptr;
    // A waiting shaker keeps its expired deadline, so it retries every frame until the list
    // shrinks.
    if (!engine || engine->mEnemyShips.Count() - 1 >= CrowdedLastIndex)
        return;
    mCounter = platform::Ticks() + Draw(250, 375);
    LaunchChild(106);
}

// After the descent it flies 200-frame laps of four 50-frame legs: starting steps (dx, dy) give
// (dx,dy), (-dx,-dy), (-dx,dy), (dx,-dy), which sum to zero, so each lap ends where it began; the
// X flip at 0 makes the next lap the mirror image.
void EnemyShipClass::AnimateLooper() {
    platform::Vector3D& at = mObject3D->Position();
    if (mState == 1) {
        at.Y -= 4;
        if (at.Y <= mDirY) {
            mState = 2;
            mDirX = -Draw(1, 4);
            mDirY = Draw(1, 4);
            mCounter = 200;
        }
        return;
    }
    at.X += mDirX;
    at.Y += mDirY;
    --mCounter;
    if (mCounter == 50 || mCounter == 150) {
        mDirX = -mDirX;
        mDirY = -mDirY;
    }
    if (mCounter == 100)
        mDirY = -mDirY;
    if (mCounter == 0) {
        mCounter = 200;
        mDirX = -mDirX;
    }
}

// The centre is put one radius below the arrival point, so angle 0 gives back that point and the
// circle starts without a jump; mDirX and mDirY hold the centre from then on.
void EnemyShipClass::AnimateCircler() {
    platform::Object3D& object = *mObject3D;
    platform::Vector3D& at = object.Position();
    object.Pitch(-0.1);
    object.Roll(0.05);
    if (mState == 1) {
        at.Y -= 2;
        if (at.Y <= mDirY) {
            mState = 2;
            radius = Draw(50, 150);
            angle = 0;
            mDirX = at.X;
            mDirY = at.Y - radius;
        }
        return;
    }
    // Radius 60 turns 0.03 rad per frame, about 209 frames a lap; radius 120 turns 0.01, about
    // 628.
    angle += radius < 100 ? 0.03 : 0.01;
    at.Y = mDirY + radius * std::cos(angle);
    at.X = mDirX + radius * std::sin(angle);
}

void EnemyShipClass::AnimateRunner() {
    platform::Vector3D& at = mObject3D->Position();
    mObject3D->Yaw(0.1);
    if (mState == 1) {
        at.X += mDirX;
        if (at.X < -190 || at.X > 190) {
            mDirX = -mDirX;
            mState = 2;
            mCounter = Draw(10, 30);
        }
        return;
    }
    at.Y += mDirY;
    if (at.Y < -190 || at.Y > 190)
        mDirY = -mDirY;
    --mCounter;
    if (mCounter == 0)
        mState = 1;
}

// At each ±200 edge it is clamped and steps by mDirY (-10 at creation); past -160 or 200 that step
// reverses and is applied once. From Y 0, 16 edge hits reach -160, and the next step goes to -150.
void EnemyShipClass::AnimateInvader() {
    platform::Object3D& object = *mObject3D;
    platform::Vector3D& at = object.Position();
    at.X += mDirX;
    if (at.X <= -200) {
        mDirX = -mDirX;
        at.X = -200;
        at.Y += mDirY;
    }
    if (at.X >= 200) {
        mDirX = -mDirX;
        at.X = 200;
        at.Y += mDirY;
    }
    if (at.Y <= -160) {
        mDirY = -mDirY;
        at.Y += mDirY;
    }
    if (at.Y > 200) {
        mDirY = -mDirY;
        at.Y += mDirY;
    }
    const int32_t now = platform::Ticks();
    if (now >= mCounter) {
        mCounter = now + 30;
        object.Shape(object.Shape() == 0 ? 1 : 0);
    }
}

// Edges reverse the step without clamping; each passed deadline drops a type 107 bomb and rearms
// for 100 to 200 ticks.
void EnemyShipClass::AnimateMiniBoss() {
    platform::Vector3D& at = mObject3D->Position();
    at.X += mDirX;
    if (at.X <= -200)
        mDirX = -mDirX;
    if (at.X >= 200)
        mDirX = -mDirX;
    if (platform::Ticks() - mCounter > 0) {
        mCounter = platform::Ticks() + Draw(100, 200);
        LaunchChild(107);
    }
}

// The child's Constructor sets Z to the ship's and, after a completed game, may make it a heat
// seeker instead; all three coordinates are then overwritten with the parent's copied position.
void EnemyShipClass::LaunchChild(int32_t typeCode) {
    // With no main game window there is nowhere to put a child, so none is built.
    if (!Game::OpenMainGameWindow())
        return;
    const platform::Vector3D at = mObject3D->Position();
    auto child = platform::New<EnemyShipClass>();
    child->Constructor(typeCode);
    child->mObject3D->Position().X = at.X;
    child->mObject3D->Position().Y = at.Y;
    child->mObject3D->Position().Z = at.Z;
    Launch(child);
}

/*
 * Sets up the shared state and the 3D objects a new game starts from, writing straight into the
 * Module1 globals. StartFresh has to run first, because it empties the stars array and the bullet,
 * flash and effect lists that the later steps fill again. MakeShip returns the play depth, and
 * MakeStarField and MakeMotherShip then place their objects against it. Every random position
 * comes from Module1::r through Draw. The mothership is made here but added to the view by the
 * caller.
 */
#include "windows/GameScene.h"

#include "assets/Assets.h"
#include "core/Module1.h"
#include "objects/MotherShipClass.h"
#include "objects/ShipObject.h"
#include "platform/controls/StaticText.h"
#include "platform/gl/View.h"
#include "platform/input/Clock.h"
#include "platform/input/Random.h"
#include "platform/scene/Group3D.h"
#include "platform/scene/Object3D.h"
#include "platform/threads/Thread.h"

using namespace platform;

namespace GameScene {

namespace {

// Both bounds go to InRange exactly as given. The callers use it for coordinates, star shape
// indices and tick offsets.
int32_t Draw(int32_t lo, int32_t hi) {
    return Module1::r->InRange(lo, hi);
}

// Scatters a star over an 800-unit square centred on the axis, 100 to 150 units below the field
// depth. With a fieldZ of 200, for example, Z lands between 50 and 100.
void PlaceStar(Object3D& star, double fieldZ) {
    star.Position().X = Draw(-400, 400);
    star.Position().Y = Draw(-400, 400);
    star.Position().Z = fieldZ - Draw(100, 150);
    star.Scale(0.1);
}

} // namespace

void StartFresh(Array<Ref<Object3D>>& stars, StaticText& levelNumber, StaticText& scoreNumber) {
    Module1::mBulletExplode.Clear();
    Module1::mBullets.Clear();
    // Explosions of a game that was left go without their end steps.
    Module1::mFXArray.Clear();
    stars.Clear();

    for (int i = 0; i <= 2; ++i)
        Module1::myBonusPicks(i) = 0;

    // The level starts at 0 because NextLevel raises it to 1 before it looks up the row.
    Module1::myLevel = 0;
    Module1::mylives = 3;
    // The first bonus is due 1200 ticks from now. The asteroid timer takes its own offset of 2000
    // to 3000 ticks from a second Ticks reading.
    Module1::NextBonusTime = Ticks() + 1200;
    Module1::mEnemiesSent = 0;
    Module1::GameOver = false;
    Module1::miniBossCount = 3;
    const int32_t now = Ticks();
    Module1::randomastroidcounter = now + Draw(2000, 3000);
    levelNumber.SetText(QStringLiteral("1"));
    scoreNumber.SetText(QStringLiteral("0"));
    Module1::specialbulletcount = 0;
    Module1::gamecompletedcount = 0;
}

// The turns and moves below do not commute, so changing their order moves the ship's final place
// and facing. The returned Z is the depth the callers use for the play field.
double MakeShip(bool withRedShield) {
    Module1::mShip = New<ShipObject>();
    ShipObject& ship = *Module1::mShip;
    ship.Constructor();
    Object3D& shipObject = *ship.mObject3D;
    shipObject.AddShapeFromString(fighter(), -1);
    shipObject.AddShapeFromString(fightersheild(), -1);
    if (withRedShield)
        shipObject.AddShapeFromString(fightershieldred(), -1);
    shipObject.Scale(0.04);
    shipObject.Yaw(3.14);
    shipObject.MoveForward(150);
    shipObject.Pitch(-1.57);
    shipObject.MoveForward(-155);
    shipObject.RenderBackFaces(true);
    shipObject.Roll(3.14);
    shipObject.Pitch(1.57);
    return shipObject.Position().Z;
}

// A single template star carries four shapes. Each clone copies it, is scattered again and picks a
// shape index from Draw(0, 3). The loop runs from 1 to StarCount, so stars ends with StarCount + 1
// entries and the template sits at index 0.
void MakeStarField(Array<Ref<Object3D>>& stars, View& view, double fieldZ) {
    auto star = New<Object3D>();
    star->AddShapeFromString(WhiteStar(), -1);
    star->AddShapeFromString(BlueGreenBullet(), -1);
    star->AddShapeFromString(WhiteStar(), -1);
    star->AddShapeFromString(WhiteStar(), -1);
    PlaceStar(*star, fieldZ);
    stars.Append(star);
    view.Objects()->Append(star);
    for (int i = 1; i <= Module1::StarCount; ++i) {
        Ref<Object3D> clone = stars(0)->Clone();
        PlaceStar(*clone, fieldZ);
        clone->Shape(Draw(0, 3));
        stars.Append(clone);
        view.Objects()->Append(clone);
        Thread::Yield();
    }
}

// The bounds are taken last, after the scale and the pitch. ResetGame later restores the same Y of
// 160 and scale of 0.06.
void MakeMotherShip(double fieldZ) {
    Module1::mMotherShip = New<MotherShipClass>();
    Module1::mMotherShip->Constructor();
    Object3D& mother = *Module1::mMotherShip->mObject3D;
    mother.AddShapeFromString(stealthwing(), -1);
    mother.AddShapeFromString(stealthwingb(), -1);
    mother.Scale(0.06);
    mother.Position().Z = fieldZ;
    mother.Position().X = Draw(-200, 200);
    mother.Position().Y = 160;
    mother.RenderBackFaces(true);
    mother.Pitch(-0.75);
    mother.Bounds(mother.ComputeBounds(1));
}

} // namespace GameScene

/*
 * Implements the bonus cube and the help captions for the seven kinds. Constructor draws the kind,
 * then the position, places the cube at the ship's depth and starts its lifetime. Animate spins
 * it, tests the catch and ages it. The main loop calls Destructor when it drops the cube. A caught
 * cube goes to the bonus queue and scores. Either way, the next cube's time is set unless the game
 * is over.
 */
#include "objects/BonusClass.h"

#include "assets/Assets.h"
#include "core/Module1.h"
#include "objects/BonusQueue.h"
#include "objects/GameInterfaces.h"
#include "objects/ShipObject.h"
#include "platform/input/Clock.h"
#include "platform/input/Random.h"
#include "platform/sound/Sound.h"

namespace {

constexpr int32_t LifetimeTicks = 1000;
constexpr int32_t CatchPoints = 25;

// Kinds 1 to 6 each have a model. Kind 7 and any other kind use the yellow one.
QString ModelFor(int32_t kind) {
    switch (kind) {
    case 1:
        return PurpleBonus();
    case 2:
        return Bonuses();
    case 3:
        return BlueBonus();
    case 4:
        return OrangeBonus();
    case 5:
        return GreenBonus();
    case 6:
        return BlueGreenBonus();
    default:
        return YellowBonus();
    }
}

} // namespace

QString BonusCaption(int32_t kind) {
    switch (kind) {
    case 1:
        return QStringLiteral("1000 Bonus Points");
    case 2:
        return QStringLiteral("Bonus Life");
    case 3:
        return QStringLiteral("Shields");
    case 4:
        return QStringLiteral("Shielded Rotate");
    case 5:
        return QStringLiteral("Bullet Array");
    case 6:
        return QStringLiteral("Bullet Shield");
    case 7:
        return QStringLiteral("Bullet Stream");
    default:
        return {};
    }
}

void BonusClass::Constructor() {
    isAlive = true;
    GotMe = false;
    mObject3D = platform::New<platform::Object3D>();
    // Kind first, then X, then Y: the draws from the shared generator always come in this order.
    myType = Module1::r->InRange(1, 7);
    mObject3D->AddShapeFromString(ModelFor(myType));
    mObject3D->Scale(10);
    // X is drawn before Y.
    const int x = Module1::r->InRange(-130, 130);
    const int y = Module1::r->InRange(-90, 10);
    mObject3D->Position().X = x;
    mObject3D->Position().Y = y;
    // At the ship's depth, so that the ship's bounds can contain the cube's position.
    mObject3D->Position().Z = Module1::mShip->mObject3D->Position().Z;
    mObject3D->RenderBackFaces(true);
    // Lives 1000 ticks from now.
    Counter = platform::Ticks() + LifetimeTicks;
    if (Module1::UseSoundEffects)
        NewBonus()->Play();
}

void BonusClass::Animate() {
    mObject3D->Yaw(0.1);
    CheckCollision();
    // Runs after a catch too; a cube caught in its last frame still counts as caught.
    if (Counter < platform::Ticks())
        isAlive = false;
}

void BonusClass::CheckCollision() {
    if (Module1::mShip->mObject3D->Bounds().ContainsPoint(mObject3D->Position())) {
        GotMe = true;
        isAlive = false;
    }
}

void BonusClass::Destructor() {
    if (GotMe) {
        // Queued or applied at once by the bonus queue. The catch scores only while a main game
        // window is open.
        Module1::AddBonus2Queus(myType);
        if (Game::MainGameWindow* window = Game::OpenMainGameWindow())
            window->AddToScore(CatchPoints);
    } else if (Module1::UseSoundEffects && !Module1::GameOver) {
        missedbonus()->Play();
    }
    if (!Module1::GameOver) {
        const int32_t now = platform::Ticks();
        // The next cube is due 500 to 2500 ticks from now.
        Module1::NextBonusTime = now + Module1::r->InRange(500, 2500);
    }
}

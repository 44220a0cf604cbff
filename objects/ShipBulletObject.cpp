/*
 * Moves the player's bullets one frame at a time and tests them against the bosses. Constructor
 * places a bullet at Module1::mShip with the ship's attitude, picks its model by type and marks it
 * alive. Animate then moves it, or circles it round the ship for type 3, and clears isalive when
 * it passes the top bar, strikes a boss or leaves the field. From level 10 outside the invader
 * game, Animate hands each frame to Check4MotherShip, which can change the bosses' hit counts, the
 * score and the lives.
 */
#include "objects/ShipBulletObject.h"

#include "assets/Assets.h"
#include "core/Module1.h"
#include "objects/EnemyShipClass.h"
#include "objects/GameInterfaces.h"
#include "objects/MotherShipClass.h"
#include "objects/ShipObject.h"
#include "platform/sound/Sound.h"
#include "platform/threads/Thread.h"

#include <cmath>

namespace {

constexpr double FieldLimit = 250;
constexpr double TopBarY = 110;
constexpr double OrbitRadius = 22;
constexpr double OrbitStep = 0.1;
constexpr int32_t MiniBossType = 113;
constexpr int32_t MiniBossHitsSurvived = 30;

// Types 2 to 4 have their own models; 1 and any other value get the plain one, so 7 gives
// ShipBullet().
QString ModelFor(int32_t type) {
    switch (type) {
    case 2:
        return GreenBullet();
    case 3:
        return BlueGreenBullet();
    case 4:
        return YellowBullet();
    default:
        return ShipBullet();
    }
}

} // namespace

// Module1::mShip must exist, since its object supplies the starting position and orientation.
void ShipBulletObject::Constructor(int32_t type) {
    if (Module1::UseSoundEffects)
        (type == 2 ? shoot8() : Shoot1())->Play();
    mObject3D = platform::New<platform::Object3D>();
    mObject3D->Scale(0.2);
    const platform::Ref<platform::Object3D>& ship = Module1::mShip->mObject3D;
    mObject3D->Position().X = ship->Position().X;
    mObject3D->Position().Y = ship->Position().Y;
    mObject3D->Position().Z = ship->Position().Z;
    mObject3D->Orientation().W = ship->Orientation().W;
    mObject3D->Orientation().X = ship->Orientation().X;
    mObject3D->Orientation().Y = ship->Orientation().Y;
    mObject3D->Orientation().Z = ship->Orientation().Z;
    // Turns the copied attitude by about a quarter turn (1.57 rad), so that MoveForward in Animate
    // carries the bullet away from the ship.
    mObject3D->Pitch(-1.57);
    mObject3D->AddShapeFromString(ModelFor(type));
    mytype = type;
    Angle = 0;
    isalive = true;
}

void ShipBulletObject::Animate() {
    platform::Vector3D& position = mObject3D->Position();

    if (mytype == 3) {
        // A shield bullet advances 0.1 rad a frame and starts over at 0.1 once past 6.28, about
        // one full turn; at Angle 0 it sits 22 units above the ship, at about 1.57 it sits 22 to
        // the right (sin 1, cos 0).
        Angle += OrbitStep;
        if (Angle > 6.28)
            Angle = OrbitStep;
        // The ship's current position is read every frame, so the bullet moves with the ship; Z
        // keeps the value set at birth.
        const platform::Vector3D& ship = Module1::mShip->mObject3D->Position();
        position.X = ship.X + std::sin(Angle) * OrbitRadius;
        position.Y = ship.Y + std::cos(Angle) * OrbitRadius;
    } else {
        mObject3D->MoveForward(5);
    }

    // The invader game skips both tests; below level 10 a bullet dies above Y 110, and from level
    // 10 on the boss test replaces that limit.
    if (!Module1::isInvaderGame) {
        if (Module1::myLevel < 10) {
            if (position.Y > TopBarY)
                isalive = false;
        } else {
            Check4MotherShip();
        }
    }

    // Every bullet, shield bullets included, dies once X or Y leaves the range of -250 to 250.
    if (position.Y > FieldLimit || position.Y < -FieldLimit || position.X > FieldLimit ||
        position.X < -FieldLimit)
        isalive = false;
}

void ShipBulletObject::Check4MotherShip() {
    // Copied once, so every test below uses the point where the bullet stood on entry.
    const platform::Vector3D here = mObject3D->Position();
    MotherShipClass& mother = *Module1::mMotherShip;

    // A hidden mothership has been destroyed and is out of play until the next cycle.
    if (mother.mObject3D->Visible() && mother.mObject3D->Bounds().ContainsPoint(here)) {
        // Only level 16 counts hits on the mothership: each costs it one HitCount and gives 5
        // points. On the other levels from 10 the bullet just ends on contact.
        if (Module1::myLevel == 16) {
            Game::MainGameWindow* window = Game::OpenMainGameWindow();
            Game::StartExplosion(here.X, here.Y, 2);
            isalive = false;
            --mother.HitCount;
            if (window)
                window->AddToScore(5);
            // The kill is taken only at exactly 0, and the hidden mothership then fails the
            // visibility test, so it happens once; a HitCount of 3 takes three hits.
            if (mother.HitCount == 0) {
                if (window)
                    window->AddToScore(10000);
                ++Module1::mylives;
                if (window)
                    window->UpdateLives();
                const platform::Vector3D& at = mother.mObject3D->Position();
                Game::StartExplosion(at.X, at.Y, 8);
                mother.mObject3D->Visible(false);
                // Starts the end-of-game shake from its first step; without a window or engine the
                // kill still counts but nothing shakes.
                if (Game::GameThreadFace* game = window ? window->GameEngine() : nullptr) {
                    game->ShakerRotateCount = 0;
                    game->shakeitcount = 0;
                    game->doEndGameShake = true;
                }
                if (Module1::UseSoundEffects)
                    smothershipexplode()->Play();
            }
        } else {
            isalive = false;
        }
    }

    // Mini-bosses are tested from level 15 on, after the mothership.
    if (Module1::myLevel < 15)
        return;
    // The list and the window are read afresh after every yield: handlers may run in between,
    // append enemies or close the window.
    for (int i = 0;; ++i) {
        Game::MainGameWindow* window = Game::OpenMainGameWindow();
        Game::GameThreadFace* game = window ? window->GameEngine() : nullptr;
        if (!game || i > game->mEnemyShips.Ubound())
            return;
        const platform::Ref<EnemyShipClass> enemy = game->mEnemyShips(i);
        if (enemy->myType == MiniBossType && enemy->mObject3D->Bounds().ContainsPoint(here)) {
            // A mini-boss survives 30 hits and is destroyed on the 31st, when HitCount passes 30.
            ++enemy->HitCount;
            if (enemy->HitCount > MiniBossHitsSurvived) {
                enemy->isalive = false;
                window->AddToScore(enemy->Worth);
                const platform::Vector3D& at = enemy->mObject3D->Position();
                Game::StartExplosion(at.X, at.Y, enemy->ExplosionType);
                enemy->PreDestructor();
            }
        }
        platform::Thread::Yield();
    }
}

/*
 * Turns an explosion type into particle clouds in the game view and drives them until they empty.
 * LoadFile makes one Effect per description line of the type. Reset builds each effect's cloud at
 * the burst point, so mEffects and mClouds match index for index. Animate passes the real time
 * since the previous step to DoOneStep, and the explosion stays alive while any cloud holds a
 * particle. Destructor takes the clouds out of the view and applies the respawn, game-over and
 * level rules for types 100 and 8.
 */
#include "effects/fxClass.h"

#include "assets/Assets.h"
#include "core/Module1.h"
#include "objects/GameInterfaces.h"
#include "objects/ShipObject.h"
#include "platform/gl/View.h"
#include "platform/input/Clock.h"
#include "platform/scene/Group3D.h"
#include "platform/threads/Thread.h"

using namespace platform;

namespace {

void YieldInFiber() {
    if (Thread::InFiber())
        Thread::Yield();
}

// Empty until SetGameOverScene installs a scene, so callers test it before calling.
Effects::GameOverScene& GameOverSceneHook() {
    static Effects::GameOverScene scene;
    return scene;
}

} // namespace

namespace Effects {

// A type with no case, such as 4, gives empty text and so no effects; DoOneStep then returns false
// and the explosion ends at its first step.
QString DescriptionText(int32_t type) {
    switch (type) {
    case 1:
        return Explosion1();
    case 2:
        return Explosion2();
    case 3:
        return Explosion3();
    case 5:
        return Explosion5();
    case 6:
        return ExpPurple();
    case 7:
        return Expgreen();
    case 8:
        return ExpMotherShip();
    case 13:
        return Expblue();
    case 100:
        return ShipExplosion();
    case 106:
        return Explosion106();
    case 113:
        return MiniBossExplosion();
    default:
        return QString();
    }
}

void SetGameOverScene(GameOverScene scene) {
    GameOverSceneHook() = std::move(scene);
}

void InstallExplosionMaker() {
    Game::SetExplosionMaker([](double x, double y, int32_t type) {
        auto fx = New<fxClass>();
        fx->Constructor(x, y, type);
        Module1::mFXArray.Append(fx);
    });
}

} // namespace Effects

// LoadFile must run before Reset, which builds a cloud per loaded effect.
void fxClass::Constructor(double x, double y, int32_t type) {
    isalive = true;
    myX = x;
    myY = y;
    myType = type;
    LoadFile();
    Reset();
    // Reading and building count for nothing.
    mLastFrameTime = Microseconds();
}

void fxClass::AddEffect(const Ref<Effect>& effect) {
    mEffects.Append(effect);
}

void fxClass::LoadFile() {
    mEffects.Clear();
    for (const QString& line : Effects::DescriptionLines(Effects::DescriptionText(myType))) {
        auto effect = New<Effect>();
        effect->Unpack(line);
        AddEffect(effect);
        YieldInFiber();
    }
}

void fxClass::Reset() {
    // Sized from the effects so cloud i always belongs to effect i.
    mClouds.Redim(mEffects.Ubound());
    for (int i = 0; i < mEffects.Count(); ++i) {
        // Without a game view the explosion shows nothing and ends at its first step.
        if (Module1::GlobalView) {
            mClouds[i] = mEffects[i]->GenerateCloud(myX, myY);
            if (mClouds[i])
                Module1::GlobalView->Objects()->Append(mClouds[i]);
        }
        YieldInFiber();
    }
}

void fxClass::Animate() {
    const double now = Microseconds();
    // Microseconds to seconds: a gap of 16667 gives dt of 0.016667.
    const double dt = (now - mLastFrameTime) * 0.000001;
    mLastFrameTime = now;
    if (!DoOneStep(dt))
        isalive = false;
}

bool fxClass::DoOneStep(double dt) {
    bool result = false;
    // A null slot, from a missing view or template, counts as empty.
    for (int i = mClouds.Ubound(); i >= 0; --i) {
        if (mClouds[i]) {
            mEffects[i]->UpdateCloud(mClouds[i], dt);
            if (mClouds[i]->Count() > 0)
                result = true;
        }
        YieldInFiber();
    }
    return result;
}

void fxClass::Destructor() {
    if (Module1::GameIsUp) {
        // The clouds leave the view only while a game is up; the Clear below empties the list
        // either way.
        for (int i = 0; i < mClouds.Count(); ++i) {
            if (mClouds[i] && Module1::GlobalView)
                Module1::GlobalView->Objects()->Remove(mClouds[i]);
            mClouds[i] = nullptr;
            YieldInFiber();
        }
        // The ship's explosion with a life left respawns the ship through whichever game window is
        // active.
        if (myType == 100 && Module1::mylives >= 1) {
            Game::ShipWindow* window =
                Module1::isInvaderGame ? Game::OpenInvaderGameWindow() : Game::OpenMainGameWindow();
            if (window)
                window->RespawnStrandedShip();
        }
        // With no lives left the game pauses and the installed scene is told which game ended.
        if (myType == 100 && Module1::mylives < 1) {
            Module1::isPaused = true;
            if (Module1::isInvaderGame) {
                Module1::GameOver = true;
                if (GameOverSceneHook())
                    GameOverSceneHook()(true);
            } else {
                if (GameOverSceneHook())
                    GameOverSceneHook()(false);
                if (Module1::GlobalView) {
                    if (Module1::mShip && Module1::mShip->mObject3D)
                        Module1::GlobalView->Objects()->Remove(Module1::mShip->mObject3D);
                    Module1::GlobalView->Update();
                }
            }
        }
        // Type 8 at level 16 of the main game moves on to the next level.
        if (!Module1::isInvaderGame && myType == 8 && Module1::myLevel == 16) {
            if (Game::MainGameWindow* window = Game::OpenMainGameWindow())
                window->NextLevel();
        }
    }
    // Templates are released whether or not a game is up.
    for (auto& effect : mEffects)
        effect->Destructor();
    mClouds.Clear();
    mEffects.Clear();
}

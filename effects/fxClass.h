#pragma once

#include "effects/Effect.h"
#include "objects/GameObject.h"
#include "platform/errors/Array.h"

#include <cstdint>
#include <functional>

namespace platform {
class Group3D;
} // namespace platform

// One explosion: a cloud per line of its type's effect description, played out in real time.
class fxClass : public GameObject {
public:
    // The base's; an explosion never runs it.
    using GameObject::Constructor;
    // Loads the type's effects, builds their clouds into the game view and starts the clock.
    void Constructor(double x, double y, int32_t type);
    // Steps the clouds by the real time since the previous step; not alive once all are empty.
    void Animate() override;
    void AddEffect(const platform::Ref<Effect>& effect);
    // True while any cloud still holds a particle.
    bool DoOneStep(double dt);
    void LoadFile();
    void Reset();
    // End step, run by whoever drops the finished explosion: takes the clouds out of the view and
    // applies the game-over and boss-level rules while a game is up.
    void Destructor();

    platform::Array<platform::Ref<platform::Group3D>> mClouds;
    platform::Array<platform::Ref<Effect>> mEffects;
    double mLastFrameTime = 0;
    double myX = 0;
    double myY = 0;
    int32_t myType = 0;
};

namespace Effects {

// The effect-description text of an explosion type; empty for a type without a file.
QString DescriptionText(int32_t type);

// The game windows' game-over cut scene, as the ship's last explosion calls it. The windows
// install it; the argument tells the invader game from the main game.
using GameOverScene = std::function<void(bool invaderGame)>;
void SetGameOverScene(GameOverScene scene);

// Makes Game::StartExplosion build an fxClass and append it to Module1::mFXArray.
void InstallExplosionMaker();

} // namespace Effects

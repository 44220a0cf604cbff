#pragma once

#include "platform/errors/Array.h"
#include "platform/errors/Ref.h"

namespace platform {
class Object3D;
class StaticText;
class View;
} // namespace platform

// The start of a game in either game window: the globals a new game begins from, and the ship,
// the star field and the mothership every game has. Each yields as the window's own steps did.
namespace GameScene {

// Clears the last game's bullets, flashes, explosions, stars and bonus picks, sets the counters
// a new game starts with and shows level 1 and score 0.
void StartFresh(platform::Array<platform::Ref<platform::Object3D>>& stars,
                platform::StaticText& levelNumber, platform::StaticText& scoreNumber);
// Makes Module1::mShip with its shield shapes (the red one for the main game only) and turns it
// into play; returns the play field's depth, where the ship stands.
double MakeShip(bool withRedShield);
// The template star and StarCount clones behind the play field, in the view and in stars.
void MakeStarField(platform::Array<platform::Ref<platform::Object3D>>& stars, platform::View& view,
                   double fieldZ);
// Makes Module1::mMotherShip at the top of the play field. It goes into the view later.
void MakeMotherShip(double fieldZ);

} // namespace GameScene

/*
 * Assigns the Module1 settings directly, then preloads the effect pictures and models, and only
 * after that installs the effects library's explosion maker.
 */
#include "tests/support/QuietGame.h"

#include "assets/Media.h"
#include "core/Module1.h"
#include "effects/fxClass.h"
#include "platform/input/Random.h"

namespace sim {

void PrepareQuietGame() {
    Module1::r = platform::New<platform::Random>();
    Module1::StarCount = 25;
    Module1::myAmbientLight = 80;
    Module1::UseSoundEffects = false;
    Module1::UseBackgroundMusic = false;
    Module1::PreLoadFXPictures();
    Module1::PreloadModels();
    Effects::InstallExplosionMaker();
}

} // namespace sim

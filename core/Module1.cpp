/*
 * Defines the game's shared globals with the values they hold at process start, and ResetAll
 * restores them one by one. A global added here also needs a line in ResetAll, or it keeps its
 * value across a reset.
 */
#include "core/Module1.h"

namespace Module1 {

Ref<ShipObject> mShip;
Ref<MotherShipClass> mMotherShip;
Ref<TopBarClass> mTopBar;
Array<Ref<ShipBulletObject>> mBullets;
Array<Ref<BulletExplodeClass>> mBulletExplode;
Array<Ref<fxClass>> mFXArray;
Ref<platform::View> GlobalView;

bool GameIsUp = false;
bool GameOver = false;
bool isPaused = false;
bool isInvaderGame = false;

int32_t myLevel = 0;
int32_t mylives = 0;
int32_t gamecompletedcount = 0;
int32_t miniBossCount = 0;
int32_t myreleaseRate = 0;
int32_t myReleaseMaxCount = 0;
int32_t mEnemiesSent = 0;
int32_t specialbulletcount = 0;
int32_t NextBonusTime = 0;
int32_t randomastroidcounter = 0;
// Three slots, all zero (empty) at start.
Array<int32_t> myBonusPicks(3);

// Stays empty until Event_Open creates it.
Ref<platform::Random> r;
int32_t Mac3DDebug = 0;
bool RunFullScreen = false;

bool UseSoundEffects = false;
bool UseBackgroundMusic = false;
int32_t SoundFXVolume = 0;
int32_t BackGroundVolume = 0;
int32_t StarCount = 0;
int32_t myAmbientLight = 0;
// The preference globals stay false or zero until App::Main reads the preferences file.
bool UseArrivalMovie = false;

Ref<platform::Sound> mOpening;
Ref<platform::Sound> mMusic;

Ref<platform::XmlDocument> myhighScores;
int32_t InvaderHighScore = 0;
// Empty at start; App::Main sets it to "Unknown".
QString LastHighScoreName;

Ref<platform::Object3D> fx_shipbulletexplosion;
Array<Ref<platform::Picture>> fx_blastbigexplosion;
Array<Ref<platform::Picture>> fx_godraysexplosion;
Array<Ref<platform::Picture>> fx_metalblastexplosion;
Array<Ref<platform::Picture>> fx_woodblastexplosion;
Array<Ref<platform::Picture>> fx_flamesmokeexplosion;
Ref<platform::Object3D> plenemy;
Ref<platform::Object3D> plenemy12;
Ref<platform::Object3D> plEnemy7;
Ref<platform::Object3D> plfxdebrismetal03;
Ref<platform::Object3D> pll2Enemy;
Ref<platform::Object3D> pll4Enemy;
Ref<platform::Object3D> pll5Enemy;
Ref<platform::Object3D> plroidMesh;
Ref<platform::Object3D> plShip;
Ref<platform::Object3D> plSpikes;
Ref<platform::Object3D> plStarWars;
Ref<platform::Object3D> plUFO;

void ResetAll() {
    // Objects first: releasing them may run end steps that read the flags below.
    mShip.Reset();
    mMotherShip.Reset();
    mTopBar.Reset();
    mBullets.Clear();
    mBulletExplode.Clear();
    mFXArray.Clear();
    GlobalView.Reset();

    GameIsUp = GameOver = isPaused = isInvaderGame = false;
    myLevel = mylives = gamecompletedcount = miniBossCount = 0;
    myreleaseRate = myReleaseMaxCount = mEnemiesSent = specialbulletcount = 0;
    NextBonusTime = randomastroidcounter = 0;
    // A fresh three-slot array matching the initialiser, rather than an array cleared to zero
    // length.
    myBonusPicks = Array<int32_t>(3);

    // After a reset, r stays empty until a new start-up creates it.
    r.Reset();
    Mac3DDebug = 0;
    RunFullScreen = false;

    UseSoundEffects = UseBackgroundMusic = UseArrivalMovie = false;
    SoundFXVolume = BackGroundVolume = StarCount = myAmbientLight = 0;

    mOpening.Reset();
    mMusic.Reset();

    // Drops the loaded list; GetHighScores must run again before PlaceFor or SaveHighScores can
    // use it.
    myhighScores.Reset();
    InvaderHighScore = 0;
    LastHighScoreName.clear();

    fx_shipbulletexplosion.Reset();
    // The frame arrays are emptied, not released, so each stays a usable array.
    for (auto* frames : {&fx_blastbigexplosion, &fx_godraysexplosion, &fx_metalblastexplosion,
                         &fx_woodblastexplosion, &fx_flamesmokeexplosion})
        frames->Clear();
    for (auto* tmpl : {&plenemy, &plenemy12, &plEnemy7, &plfxdebrismetal03, &pll2Enemy, &pll4Enemy,
                       &pll5Enemy, &plroidMesh, &plShip, &plSpikes, &plStarWars, &plUFO})
        tmpl->Reset();
}

} // namespace Module1

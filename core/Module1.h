#pragma once

#include "platform/errors/Array.h"
#include "platform/errors/Ref.h"

#include <QString>

#include <cstdint>

namespace platform {
class Object3D;
class Picture;
class Random;
class Sound;
class View;
class XmlDocument;
} // namespace platform

class BulletExplodeClass;
class MotherShipClass;
class ShipBulletObject;
class ShipObject;
class TopBarClass;
class fxClass;

// The shared state of the whole game for the whole run. Windows, game threads and game objects
// read and write these directly; everything runs cooperatively on the GUI thread, so no locks.
namespace Module1 {

using platform::Array;
using platform::Ref;

// Objects in play
extern Ref<ShipObject> mShip;
extern Ref<MotherShipClass> mMotherShip;
extern Ref<TopBarClass> mTopBar;
extern Array<Ref<ShipBulletObject>> mBullets;
extern Array<Ref<BulletExplodeClass>> mBulletExplode;
extern Array<Ref<fxClass>> mFXArray;
extern Ref<platform::View> GlobalView;

// Game flags
extern bool GameIsUp;
extern bool GameOver;
extern bool isPaused;
extern bool isInvaderGame;

// Level, lives and release counters (times in ticks)
extern int32_t myLevel;
extern int32_t mylives;
extern int32_t gamecompletedcount;
extern int32_t miniBossCount;
extern int32_t myreleaseRate;
extern int32_t myReleaseMaxCount;
extern int32_t mEnemiesSent;
extern int32_t specialbulletcount;
extern int32_t NextBonusTime;
extern int32_t randomastroidcounter;
extern Array<int32_t> myBonusPicks; // three slots: 0 empty, else a bonus kind 1 to 7

// Shared services and switches
extern Ref<platform::Random> r;
extern int32_t Mac3DDebug; // 0 launches the main game, 1 the invader game
extern bool RunFullScreen;

// Preferences
extern bool UseSoundEffects;
extern bool UseBackgroundMusic;
extern int32_t SoundFXVolume;
extern int32_t BackGroundVolume;
extern int32_t StarCount;
extern int32_t myAmbientLight;
extern bool UseArrivalMovie;

// Music
extern Ref<platform::Sound> mOpening;
extern Ref<platform::Sound> mMusic;

// High scores
extern Ref<platform::XmlDocument> myhighScores;
extern int32_t InvaderHighScore;
extern QString LastHighScoreName;

// Media prepared at start-up
extern Ref<platform::Object3D> fx_shipbulletexplosion;
extern Array<Ref<platform::Picture>> fx_blastbigexplosion;
extern Array<Ref<platform::Picture>> fx_godraysexplosion;
extern Array<Ref<platform::Picture>> fx_metalblastexplosion;
extern Array<Ref<platform::Picture>> fx_woodblastexplosion;
extern Array<Ref<platform::Picture>> fx_flamesmokeexplosion;
extern Ref<platform::Object3D> plenemy;
extern Ref<platform::Object3D> plenemy12;
extern Ref<platform::Object3D> plEnemy7;
extern Ref<platform::Object3D> plfxdebrismetal03;
extern Ref<platform::Object3D> pll2Enemy;
extern Ref<platform::Object3D> pll4Enemy;
extern Ref<platform::Object3D> pll5Enemy;
extern Ref<platform::Object3D> plroidMesh;
extern Ref<platform::Object3D> plShip;
extern Ref<platform::Object3D> plSpikes;
extern Ref<platform::Object3D> plStarWars;
extern Ref<platform::Object3D> plUFO;

// The high-score store
void GetHighScores();
void SaveHighScores();
void CheckHighScore(int32_t score);

// Puts every global back to its process-start value (the initialisers) and releases what the
// globals hold. Runs at exit, after the event loop; tests use it to start from a clean state.
void ResetAll();

} // namespace Module1

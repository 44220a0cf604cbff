/*
 * Holds the five X-macro lists that every asset table is generated from: 48 model texts, 11 effect
 * descriptions, 17 pictures, 17 sounds and 9 movies, 102 rows in all. Assets.h expands them into
 * accessor declarations. Assets.cpp expands them into the fields of one Caches struct, the
 * accessor definitions, the catalogue rows in this same order, and the shutdown release. Each
 * accessor becomes both a global function and a Caches member, so every name must be a valid
 * identifier that is unique across all five lists. File names may carry blanks or any letter case.
 */
#pragma once

// Every file of the Resources folder, once: the accessor's name and the file name exactly as it
// lies on disk (letter case, blanks and extension matter; nothing else is tried). Each list is
// expanded with a macro X(accessor, "file") - pictures with a third column - to declare the
// accessors, define them with their caches, and describe the catalogue.

// 3DMF model texts.
#define KORVANE_MODEL_ASSETS(X)                                                                    \
    X(BlueGreenBonus, "BlueGreenBonus.3DMF")                                                       \
    X(BlueBonus, "BlueBonus.3DMF")                                                                 \
    X(PurpleBonus, "PurpleBonus.3DMF")                                                             \
    X(GreenBonus, "GreenBonus.3DMF")                                                               \
    X(OrangeBonus, "OrangeBonus.3DMF")                                                             \
    X(YellowBonus, "YellowBonus.3DMF")                                                             \
    X(f1p, "f1p.3DMF")                                                                             \
    X(f1a, "f1a.3DMF")                                                                             \
    X(f1q, "f1q.3DMF")                                                                             \
    X(fighter, "fighter.3DMF")                                                                     \
    X(fightersheild, "fightersheild.3DMF")                                                         \
    X(fightershieldred, "fightershieldred.3DMF")                                                   \
    X(ShipEmissions, "ShipEmissions.3DMF")                                                         \
    X(ShipEmissions2, "ShipEmissions2.3DMF")                                                       \
    X(ShipEmissions3, "ShipEmissions3.3DMF")                                                       \
    X(L2Enemy30, "L2Enemy30.3dmf")                                                                 \
    X(L2Enemy50, "L2Enemy50.3dmf")                                                                 \
    X(L2Enemy110, "L2Enemy110.3dmf")                                                               \
    X(L2Enemy90, "L2Enemy90.3dmf")                                                                 \
    X(L2Enemy, "L2Enemy.3dmf")                                                                     \
    X(stealthwingb, "stealthwingb.3DMF")                                                           \
    X(L4Enemy4, "L4Enemy4.3DMF")                                                                   \
    X(Cosmos, "Cosmos.3DMF")                                                                       \
    X(ShipBullet, "ShipBullet.3DMF")                                                               \
    X(L5Enemy, "L5Enemy.3dmf")                                                                     \
    X(Enemy7, "Enemy7.3dmf")                                                                       \
    X(FXdebrismetal01, "FX_debrismetal01.3DMF")                                                    \
    X(FXdebrismetal06, "FX_debrismetal06.3DMF")                                                    \
    X(FXRedBall1, "FX_RedBall1.3dmf")                                                              \
    X(RoidMesh, "RoidMesh.3DMF")                                                                   \
    X(Bonuses, "Bonuses.3DMF")                                                                     \
    X(FXdebrismetal03, "FX_debrismetal03.3DMF")                                                    \
    X(Starwars, "Starwars.3DMF")                                                                   \
    X(stealthwing, "stealthwing.3DMF")                                                             \
    X(Enemy, "Enemy.3dmf")                                                                         \
    X(Enemy12, "Enemy12.3dmf")                                                                     \
    X(GreenBullet, "GreenBullet.3dmf")                                                             \
    X(FXpurple, "FX_purple.3DMF")                                                                  \
    X(FXdebrismetal05, "FX_debrismetal05.3DMF")                                                    \
    X(FXblue, "FX_blue.3DMF")                                                                      \
    X(WhiteStar, "WhiteStar.3dmf")                                                                 \
    X(BlueGreenBullet, "BlueGreenBullet.3dmf")                                                     \
    X(spikes, "spikes.3DMF")                                                                       \
    X(YellowBullet, "YellowBullet.3dmf")                                                           \
    X(spaceinvade2, "spaceinvade2.3DMF")                                                           \
    X(spaceinvade1, "spaceinvade1.3DMF")                                                           \
    X(highscorecube, "highscorecube.3DMF")                                                         \
    X(Ship, "Ship.3DMF")

// Effect descriptions, one per explosion type.
#define KORVANE_EFFECT_ASSETS(X)                                                                   \
    X(Explosion1, "Explosion1.txt")                                                                \
    X(Explosion2, "Explosion2.txt")                                                                \
    X(Explosion3, "Explosion3.txt")                                                                \
    X(Explosion5, "Explosion5.txt")                                                                \
    X(ExpPurple, "Exp_Purple.txt")                                                                 \
    X(Expgreen, "Exp_green.txt")                                                                   \
    X(ExpMotherShip, "Exp_MotherShip.txt")                                                         \
    X(Expblue, "Exp_blue.txt")                                                                     \
    X(ShipExplosion, "ShipExplosion.txt")                                                          \
    X(Explosion106, "Explosion106.txt")                                                            \
    X(MiniBossExplosion, "MiniBossExplosion.txt")

// Pictures; the third column says whether the accessor makes the picture transparent when it
// loads it.
#define KORVANE_PICTURE_ASSETS(X)                                                                  \
    X(QuilloLogo2x1, "QuilloLogo2x1.bmp", true)                                                    \
    X(starsky, "star sky.bmp", false)                                                              \
    X(Bar1, "Bar1.bmp", false)                                                                     \
    X(Bar2, "Bar2.bmp", false)                                                                     \
    X(ShipBulletExplode, "ShipBulletExplode.BMP", false)                                           \
    X(FXgodrays, "FX_godrays.png", false)                                                          \
    X(FXmetalblast, "FX_metalblast.png", false)                                                    \
    X(ExtraShips, "ExtraShips.bmp", false)                                                         \
    X(blastBIG, "blastBIG.png", false)                                                             \
    X(OpeningScreen2ps, "OpeningScreen2ps.bmp", false)                                             \
    X(aboutpic, "aboutpic.bmp", false)                                                             \
    X(FXwoodblast, "FX_woodblast.png", false)                                                      \
    X(FXflamesmoke, "FX_flamesmoke.png", false)                                                    \
    X(BonusesRow, "BonusesRow.bmp", false)                                                         \
    X(HelpBonusesRow, "HelpBonusesRow.bmp", false)                                                 \
    X(flamecone, "flame cone.bmp", false)                                                          \
    X(flamecone2, "flame cone2.bmp", false)

// Sound files, each opened through LoadSound on its accessor's first call and reset by
// ReleaseCaches at shut-down. The extension's case differs between rows (shoot8.WAV beside
// Shoot1.wav) and must match the disk. SetSoundFXVol in Media.cpp keeps its own hand-written array
// naming all 17 of these accessors. A row added here gets no volume there unless it is also added
// to that array, and a row removed here leaves that array naming an accessor that no longer
// exists.
#define KORVANE_SOUND_ASSETS(X)                                                                    \
    X(newenemy, "newenemy.wav")                                                                    \
    X(softexplode, "softexplode.wav")                                                              \
    X(enemyexplode2, "enemyexplode2.wav")                                                          \
    X(shoot8, "shoot8.WAV")                                                                        \
    X(shipexplode, "shipexplode.wav")                                                              \
    X(raiseshields, "raiseshields.wav")                                                            \
    X(Shoot1, "Shoot1.wav")                                                                        \
    X(hitshield, "HitShield.wav")                                                                  \
    X(sbluebomb, "sbluebomb.WAV")                                                                  \
    X(heatseeker, "heat seeker.wav")                                                               \
    X(sshipflyby, "sshipflyby.wav")                                                                \
    X(NewBonus, "NewBonus.wav")                                                                    \
    X(smothershipexplode, "smothershipexplode.wav")                                                \
    X(missedbonus, "MissedBonus.wav")                                                              \
    X(gotbonus, "GotBonus.wav")                                                                    \
    X(WarningAlarm, "WarningAlarm.wav")                                                            \
    X(LastShieldSurvives, "LastShieldSurvives.wav")

// Movie files, opened through LoadMovie on the first call only and reset by ReleaseCaches at
// shut-down. Unlike the sounds, no hand-written list in these files names the movies one by one. A
// new row here needs nothing else to gain its declaration, cache field, accessor and catalogue
// entry of kind Movie. Only the count of 102 stated beside Catalogue in Assets.h would then be
// off.
#define KORVANE_MOVIE_ASSETS(X)                                                                    \
    X(AttackersArrive, "AttackersArrive.mov")                                                      \
    X(PulseAttack, "PulseAttack.mov")                                                              \
    X(GameOver2, "GameOver2.mov")                                                                  \
    X(roids, "roids.mov")                                                                          \
    X(EnergyShieldAttack, "EnergyShieldAttack.mov")                                                \
    X(MotherShipCannons, "MotherShipCannons.mov")                                                  \
    X(Victory, "Victory.mov")                                                                      \
    X(Shaker, "Shaker.mov")                                                                        \
    X(splash, "splash.mov")

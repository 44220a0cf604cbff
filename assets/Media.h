#pragma once

// The media the start-up prepares, kept in Module1's globals: the sound volumes, the
// bullet-impact template, the explosion frame sets and the enemy model templates.
namespace Module1 {

// Puts SoundFXVolume on all 17 effect sounds, in a fixed order, then BackGroundVolume on the
// music that is loaded. Raises NilObjectException at the first effect sound that is missing;
// the sounds after it keep their volume.
void SetSoundFXVol();

// Builds fx_shipbulletexplosion (six 64-pixel frames of ShipBulletExplode at scale 0.3) and cuts
// the five explosion sheets into their frame sets, yielding after every frame. A missing sheet
// raises NilObjectException; the sets cut before it stay.
void PreLoadFXPictures();

// Builds the twelve enemy templates (plenemy ... plUFO) from their model texts.
void PreloadModels();

} // namespace Module1

namespace Assets {

// Connects the start-up's media steps (Services) to the functions above and to a music loader.
void ConnectStartUp();

} // namespace Assets

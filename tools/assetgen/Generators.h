#pragma once

#include <QDir>

// Every file of the bundle's Resources and Music folders is made by one of these, from code and a
// fixed seed, so that the same build always gives the same bytes (the encoded media aside).
namespace assetgen {

void WriteModels(const QDir& resources);  // the 48 model texts
void WriteEffects(const QDir& resources); // the 11 effect descriptions
void WritePictures(const QDir& resources); // the 17 pictures and sprite sheets
void WriteSounds(const QDir& resources);   // the 17 effect sounds
// The 9 movies and the 2 songs are encoded with the ffmpeg command line; scratch holds the frames
// and raw audio on the way.
void WriteMovies(const QDir& resources, const QDir& scratch);
void WriteMusic(const QDir& music, const QDir& scratch);

} // namespace assetgen

#pragma once

#include "assets/AssetList.h"
#include "platform/errors/Ref.h"

#include <QString>

#include <functional>
#include <span>

namespace platform {
class FolderItem;
class Movie;
class Picture;
class Sound;
} // namespace platform

// One accessor per file of the Resources folder, named after the asset (AssetList.h). Nothing
// else in the program builds a path into that folder.
//
// Texts (models and effect descriptions): read once, on the first call, whatever that gives; the
// empty text when the file cannot be read. The first call raises NilObjectException when there
// is no application object or the bundle cannot be walked to; later calls return the empty text.
// Pictures: tried at every call until one loads, then kept for the run and never released.
// Sounds and movies: tried once, on the first call; null when that failed (also after it raised).
// A picture, sound or movie that does not open is a null naming its file (NamedIfNull below).
#define KORVANE_DECLARE_TEXT(name, file) QString name();
#define KORVANE_DECLARE_PICTURE(name, file, transparent) platform::Ref<platform::Picture> name();
#define KORVANE_DECLARE_SOUND(name, file) platform::Ref<platform::Sound> name();
#define KORVANE_DECLARE_MOVIE(name, file) platform::Ref<platform::Movie> name();
KORVANE_MODEL_ASSETS(KORVANE_DECLARE_TEXT)
KORVANE_EFFECT_ASSETS(KORVANE_DECLARE_TEXT)
KORVANE_PICTURE_ASSETS(KORVANE_DECLARE_PICTURE)
KORVANE_SOUND_ASSETS(KORVANE_DECLARE_SOUND)
KORVANE_MOVIE_ASSETS(KORVANE_DECLARE_MOVIE)
#undef KORVANE_DECLARE_TEXT
#undef KORVANE_DECLARE_PICTURE
#undef KORVANE_DECLARE_SOUND
#undef KORVANE_DECLARE_MOVIE

namespace Assets {

enum class AssetKind { Model, Effect, Picture, Sound, Movie };

// One row of the catalogue, with its accessor (the one pointer of its kind is set).
struct AssetEntry {
    const char* name;
    const char* file;
    AssetKind kind;
    QString (*text)() = nullptr;
    platform::Ref<platform::Picture> (*picture)() = nullptr;
    platform::Ref<platform::Sound> (*sound)() = nullptr;
    platform::Ref<platform::Movie> (*movie)() = nullptr;
};

// All 102 assets in the order of AssetList.h: models, effects, pictures, sounds, movies.
std::span<const AssetEntry> Catalogue();

// The shut-down release: drops every cached text, sound and movie. The assets stay tried, so an
// accessor called afterwards gives the empty text or null without touching the disk. Pictures
// are kept.
void ReleaseCaches();

// Back to the state at program start: nothing tried, nothing held, pictures included. For tests;
// the program itself never tries a text, sound or movie twice.
void ResetCaches();

// The message for a file of the bundle that would not open, naming it as the player finds it
// there ("Resources/shoot8.WAV"): "Cannot find" when it is missing, "Cannot read" when it is there
// but damaged or no file at all.
QString CannotOpen(const platform::Ref<platform::FolderItem>& file, const QString& bundleName);

// What a sound, picture or movie file that would not open leaves behind: a null that carries
// CannotOpen's message, so the NilObjectException raised where the null is used names the file.
template <class T>
platform::Ref<T> NamedIfNull(platform::Ref<T> opened,
                             const platform::Ref<platform::FolderItem>& file,
                             const QString& bundleName) {
    if (opened)
        return opened;
    return platform::Ref<T>::NullBecause(CannotOpen(file, bundleName));
}

// Tests stand in for the running executable, from which both ways to the Resources folder walk
// (parent, parent, child "Resources"); the lookup may give null. An empty function restores the
// real walk, which also honours platform::OverrideBundleFolder. Returns the lookup it replaced.
using ExecutableLookup = std::function<platform::Ref<platform::FolderItem>()>;
ExecutableLookup SetExecutableLookup(ExecutableLookup lookup);

} // namespace Assets

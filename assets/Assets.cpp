/*
 * Loads each Resources file behind its accessor and keeps the result in one global Caches struct,
 * generated from AssetList.h with one field per asset. Texts reach the folder through
 * ApplicationResources, which requires an application object; pictures, sounds and movies use
 * BundleResources. Both walk from the executable that gExecutableLookup gives, or else take
 * platform::ResourcesFolder. Texts, sounds and movies mark themselves tried before loading, while
 * a picture counts as loaded only once it is non-null. The same lists also build the catalogue,
 * the shut-down release and the test reset.
 */
#include "assets/Assets.h"

#include "platform/app/Application.h"
#include "platform/files/FolderItem.h"
#include "platform/files/TextStreams.h"
#include "platform/graphics/Picture.h"
#include "platform/movie/Movie.h"
#include "platform/sound/Sound.h"

#include <utility>

using platform::FolderItem;
using platform::Movie;
using platform::Picture;
using platform::Ref;
using platform::Sound;

namespace {

// The loaded flag, not an empty permaText, records that the file was tried, because an empty file
// or a failed open also leaves the text empty.
struct TextCache {
    QString permaText;
    bool loaded = false;
};

// There is no loaded flag here: LoadPicture tests pic itself, so a picture that came back null is
// looked up again on the next call.
struct PictureCache {
    Ref<Picture> pic;
};

struct SoundCache {
    Ref<Sound> permaSound;
    bool loaded = false;
};

struct MovieCache {
    Ref<Movie> permaMovie;
    bool loaded = false;
};

#define KORVANE_TEXT_CACHE(accessor, fileName) TextCache accessor;
#define KORVANE_PICTURE_CACHE(accessor, fileName, transparent) PictureCache accessor;
#define KORVANE_SOUND_CACHE(accessor, fileName) SoundCache accessor;
#define KORVANE_MOVIE_CACHE(accessor, fileName) MovieCache accessor;

// One member per asset, named like its accessor, so the macros below reach each cache as
// gCaches.<accessor>.
struct Caches {
    KORVANE_MODEL_ASSETS(KORVANE_TEXT_CACHE)
    KORVANE_EFFECT_ASSETS(KORVANE_TEXT_CACHE)
    KORVANE_PICTURE_ASSETS(KORVANE_PICTURE_CACHE)
    KORVANE_SOUND_ASSETS(KORVANE_SOUND_CACHE)
    KORVANE_MOVIE_ASSETS(KORVANE_MOVIE_CACHE)
};

Caches gCaches;
// Empty unless a test installs one through SetExecutableLookup; while set, both resource walks
// start from what it returns.
Assets::ExecutableLookup gExecutableLookup;

// How a file of the Resources folder is named in messages: as the player finds it in the bundle.
const QString kResources = QStringLiteral("Resources/");

// For <bundle>/bin/korvane the two parents are <bundle>/bin and <bundle>, so the result is
// <bundle>/Resources.
Ref<FolderItem> ResourcesFrom(const Ref<FolderItem>& executable) {
    return executable->Parent()->Parent()->Child(QStringLiteral("Resources"));
}

// The way the pictures, sounds and movies take: from the running executable, without asking for
// the application object. Raises NilObjectException when the walk breaks off.
Ref<FolderItem> BundleResources() {
    if (gExecutableLookup)
        return ResourcesFrom(gExecutableLookup());
    return platform::ResourcesFolder();
}

// The way the texts take: the same walk, by way of the application object, so a text cannot be
// read before it exists.
Ref<FolderItem> ApplicationResources() {
    const platform::Application* app = platform::Application::Instance();
    if (!app)
        throw platform::NilObjectException(QStringLiteral("No application object"));
    if (gExecutableLookup)
        return ResourcesFrom(gExecutableLookup());
    return platform::ResourcesFolder();
}

QString LoadText(TextCache& cache, const QString& fileName) {
    if (cache.loaded)
        return cache.permaText;
    // Set before anything can fail, so a file is tried once per run whatever happens.
    cache.loaded = true;
    // A raise from here leaves loaded set, so every later call returns the empty text without
    // walking again.
    const Ref<FolderItem> resources = ApplicationResources();
    if (!resources)
        return cache.permaText;
    const Ref<FolderItem> item = resources->Child(fileName);
    const Ref<platform::TextInputStream> stream = item->OpenAsTextFile();
    if (!stream)
        return cache.permaText;
    cache.permaText = stream->ReadAll();
    stream->Close();
    return cache.permaText;
}

Ref<Picture> LoadPicture(PictureCache& cache, const QString& fileName, bool makeTransparent) {
    // Only a non-null picture returns early; a null left by NamedIfNull falls through and the file
    // is looked up again.
    if (cache.pic)
        return cache.pic;
    const Ref<FolderItem> resources = BundleResources();
    // With no folder, the lookup is skipped and NamedIfNull still produces a null that names the
    // file.
    const Ref<FolderItem> item = resources ? resources->Child(fileName) : nullptr;
    cache.pic =
        Assets::NamedIfNull(item ? item->OpenAsPicture() : nullptr, item, kResources + fileName);
    // Only on the call that loads it: a caller's later change of the setting stays.
    if (makeTransparent && cache.pic)
        cache.pic->SetTransparent(1);
    return cache.pic;
}

// Sounds and movies differ only in how the file is opened.
template <class T, class Open>
Ref<T> LoadOnce(Ref<T>& held, bool& loaded, const QString& fileName, Open open) {
    // held and loaded are the caller's cache fields, passed by reference so the template writes
    // straight into gCaches.
    if (loaded)
        return held;
    // Set before the walk, so a raise from BundleResources still uses up the one try and held
    // stays null.
    loaded = true;
    const Ref<FolderItem> resources = BundleResources();
    const Ref<FolderItem> item = resources ? resources->Child(fileName) : nullptr;
    held = Assets::NamedIfNull(item ? open(*item) : nullptr, item, kResources + fileName);
    return held;
}

Ref<Sound> LoadSound(SoundCache& cache, const QString& fileName) {
    return LoadOnce(cache.permaSound, cache.loaded, fileName,
                    [](const FolderItem& item) { return item.OpenAsSound(); });
}

Ref<Movie> LoadMovie(MovieCache& cache, const QString& fileName) {
    return LoadOnce(cache.permaMovie, cache.loaded, fileName,
                    [](const FolderItem& item) { return item.OpenAsMovie(); });
}

} // namespace

#define KORVANE_DEFINE_TEXT(accessor, fileName)                                                    \
    QString accessor() {                                                                           \
        return LoadText(gCaches.accessor, QStringLiteral(fileName));                               \
    }
#define KORVANE_DEFINE_PICTURE(accessor, fileName, transparent)                                    \
    Ref<Picture> accessor() {                                                                      \
        return LoadPicture(gCaches.accessor, QStringLiteral(fileName), transparent);               \
    }
#define KORVANE_DEFINE_SOUND(accessor, fileName)                                                   \
    Ref<Sound> accessor() {                                                                        \
        return LoadSound(gCaches.accessor, QStringLiteral(fileName));                              \
    }
#define KORVANE_DEFINE_MOVIE(accessor, fileName)                                                   \
    Ref<Movie> accessor() {                                                                        \
        return LoadMovie(gCaches.accessor, QStringLiteral(fileName));                              \
    }

// Each expansion defines one global accessor per row, outside any namespace, which is why the
// catalogue entries below take their addresses as ::accessor.
KORVANE_MODEL_ASSETS(KORVANE_DEFINE_TEXT)
KORVANE_EFFECT_ASSETS(KORVANE_DEFINE_TEXT)
KORVANE_PICTURE_ASSETS(KORVANE_DEFINE_PICTURE)
KORVANE_SOUND_ASSETS(KORVANE_DEFINE_SOUND)
KORVANE_MOVIE_ASSETS(KORVANE_DEFINE_MOVIE)

namespace Assets {
namespace {

// #accessor turns the identifier into the row's name, so a catalogue name always matches the
// accessor's spelling, such as FXblue beside the file FX_blue.3DMF.
#define KORVANE_MODEL_ENTRY(accessor, fileName)                                                    \
    AssetEntry{.name = #accessor, .file = fileName, .kind = AssetKind::Model, .text = &::accessor},
#define KORVANE_EFFECT_ENTRY(accessor, fileName)                                                   \
    AssetEntry{.name = #accessor, .file = fileName, .kind = AssetKind::Effect, .text = &::accessor},
#define KORVANE_PICTURE_ENTRY(accessor, fileName, transparent)                                     \
    AssetEntry{                                                                                    \
        .name = #accessor, .file = fileName, .kind = AssetKind::Picture, .picture = &::accessor},
#define KORVANE_SOUND_ENTRY(accessor, fileName)                                                    \
    AssetEntry{.name = #accessor, .file = fileName, .kind = AssetKind::Sound, .sound = &::accessor},
#define KORVANE_MOVIE_ENTRY(accessor, fileName)                                                    \
    AssetEntry{.name = #accessor, .file = fileName, .kind = AssetKind::Movie, .movie = &::accessor},

// clang-format off
const AssetEntry kCatalogue[] = {
    KORVANE_MODEL_ASSETS(KORVANE_MODEL_ENTRY)
    KORVANE_EFFECT_ASSETS(KORVANE_EFFECT_ENTRY)
    KORVANE_PICTURE_ASSETS(KORVANE_PICTURE_ENTRY)
    KORVANE_SOUND_ASSETS(KORVANE_SOUND_ENTRY)
    KORVANE_MOVIE_ASSETS(KORVANE_MOVIE_ENTRY)
};
// clang-format on

} // namespace

std::span<const AssetEntry> Catalogue() {
    return kCatalogue;
}

void ReleaseCaches() {
// Texts are cleared and sounds and movies reset, but every loaded flag stays true. No picture
// macro is expanded, so pictures are kept.
#define KORVANE_RELEASE_TEXT(accessor, fileName) gCaches.accessor.permaText.clear();
#define KORVANE_RELEASE_SOUND(accessor, fileName) gCaches.accessor.permaSound.Reset();
#define KORVANE_RELEASE_MOVIE(accessor, fileName) gCaches.accessor.permaMovie.Reset();
    KORVANE_MODEL_ASSETS(KORVANE_RELEASE_TEXT)
    KORVANE_EFFECT_ASSETS(KORVANE_RELEASE_TEXT)
    KORVANE_SOUND_ASSETS(KORVANE_RELEASE_SOUND)
    KORVANE_MOVIE_ASSETS(KORVANE_RELEASE_MOVIE)
}

void ResetCaches() {
    // Assigning a value-initialised Caches clears every flag and field at once, pictures included.
    gCaches = Caches();
}

QString CannotOpen(const Ref<FolderItem>& file, const QString& bundleName) {
    // A null file counts as missing: with no Resources folder, Bar1.bmp gives "Cannot find
    // Resources/Bar1.bmp".
    return (file && file->Exists() ? QStringLiteral("Cannot read ")
                                   : QStringLiteral("Cannot find ")) +
           bundleName;
}

ExecutableLookup SetExecutableLookup(ExecutableLookup lookup) {
    // std::exchange stores the new lookup and hands back the old one, so a test can put it back
    // afterwards.
    return std::exchange(gExecutableLookup, std::move(lookup));
}

} // namespace Assets

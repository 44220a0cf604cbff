#pragma once

#include "platform/errors/Ref.h"

#include <QString>

namespace platform {

class Movie;
class Picture;
class Sound;
class TextInputStream;
class TextOutputStream;

// A path in the file system, which need not exist. Items are held by Ref and never cache what
// they find on disk: every query looks again.
class FolderItem final {
public:
    explicit FolderItem(QString path);

    // Never null: a missing name gives an item that does not exist (and opens as null).
    Ref<FolderItem> Child(const QString& name) const;
    // Null for the root folder.
    Ref<FolderItem> Parent() const;

    bool Exists() const;
    bool Directory() const;
    QString Name() const;
    QString NativePath() const { return mPath; }

    // These three report failure by their result and raise nothing, so that callers can go on
    // without the folder or file (a read-only home still runs the game).
    bool CreateAsFolder() const; // missing parents too; true when the folder exists afterwards
    bool Delete() const;         // folders with everything in them; true when nothing is left
    bool RenameTo(const QString& newName) const; // in the same folder, replacing that name

    // Copies this file, or this folder with everything in it, so that destination becomes the
    // copy (missing parents are made, existing files replaced). Raises IOException on failure.
    void CopyTo(const Ref<FolderItem>& destination) const;

    // Null when the item is missing, a folder or unreadable. The whole file is read at once.
    Ref<TextInputStream> OpenAsTextFile() const;
    // Writes to a temporary file beside this one; the stream's Close renames it over this file.
    // Null when the temporary file cannot be created.
    Ref<TextOutputStream> CreateTextFile() const;
    // Replaces the whole file with text in one atomic step; raises IOException on failure, and
    // then the old file is untouched.
    void WriteAllText(const QString& text) const;

    // BMP or PNG through QImage; null when missing or unreadable.
    Ref<Picture> OpenAsPicture() const;
    // WAV or MP3; null when missing or unreadable. Silent without a sound device.
    Ref<Sound> OpenAsSound() const;
    // A movie whose video libavcodec decodes; null when missing or unreadable.
    Ref<Movie> OpenAsMovie() const;

private:
    QString mPath; // absolute and clean
};

// The running executable; null before the application object exists.
Ref<FolderItem> ExecutableFile();
// ExecutableFile().Parent().Parent(); raises NilObjectException when a step is missing.
Ref<FolderItem> BundleFolder();
// The bundle's "Resources" child, not tested for existence.
Ref<FolderItem> ResourcesFolder();
// A relative path resolved against the bundle folder, never the working folder; an absolute
// path is taken as it is.
Ref<FolderItem> GetFolderItem(const QString& path);
// Tests and tools point the bundle somewhere else; an empty path restores the executable's.
void OverrideBundleFolder(const QString& path);

namespace UserFolders {
// $XDG_DATA_HOME, or ~/.local/share
Ref<FolderItem> ApplicationData();
// $XDG_CONFIG_HOME, or ~/.config
Ref<FolderItem> Preferences();
} // namespace UserFolders

} // namespace platform

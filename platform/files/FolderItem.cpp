/*
 * Implements FolderItem, which holds one cleaned absolute path, and the functions that find the
 * executable, bundle and user folders. Each query asks the file system again. Creating, deleting
 * and renaming report failure by their result, while copying and WriteAllText raise IOException.
 * The bundle folder comes from the override, else from two levels above the executable.
 */
#include "platform/files/FolderItem.h"

#include "platform/files/TextStreams.h"
#include "platform/graphics/Picture.h"
#include "platform/movie/Movie.h"
#include "platform/sound/Sound.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform {
namespace {

QString gBundleOverride;

QString CleanAbsolute(const QString& path) {
    // A relative path is resolved against the working folder, and cleanPath folds "." and ".." and
    // drops a trailing slash, so "/a/b/../c/" becomes "/a/c".
    if (path.isEmpty())
        return QDir::currentPath();
    return QDir::cleanPath(QDir::isAbsolutePath(path) ? path
                                                      : QDir::current().absoluteFilePath(path));
}

// A symbolic link to a folder is copied as nothing rather than followed: following one can loop.
void CopyTree(const QString& from, const QString& to, int depth) {
    // Stops runaway nesting at 256 levels below the starting item.
    if (depth > 256)
        throw IOException(QStringLiteral("Folder nesting too deep: %1").arg(from));
    const QFileInfo source(from);
    if (source.isSymLink() && source.isDir())
        return;
    if (source.isDir()) {
        if (!QDir().mkpath(to))
            throw IOException(QStringLiteral("Cannot create folder %1").arg(to));
        const QStringList names = QDir(from).entryList(
            QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
        for (const QString& name : names)
            CopyTree(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name, depth + 1);
        return;
    }
    const QFileInfo target(to);
    // A real folder in the way is never overwritten by a file; a symbolic link there is replaced
    // like a file.
    if (target.isDir() && !target.isSymLink())
        throw IOException(QStringLiteral("Cannot replace folder %1 with a file").arg(to));
    if (!QDir().mkpath(target.absolutePath()))
        throw IOException(QStringLiteral("Cannot create folder %1").arg(target.absolutePath()));
    // QFile::copy fails when the target name exists, so an existing file or link is removed first.
    if ((target.exists() || target.isSymLink()) && !QFile::remove(to))
        throw IOException(QStringLiteral("Cannot replace %1").arg(to));
    QFile file(from);
    if (!file.copy(to))
        throw IOException(
            QStringLiteral("Cannot copy %1 to %2: %3").arg(from, to, file.errorString()));
}

Ref<FolderItem> FolderFromEnvironment(const char* variable, const QString& fallback) {
    const QString value = qEnvironmentVariable(variable);
    // Relative values are invalid by the XDG rules and ignored.
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return New<FolderItem>(value);
    // An unset or empty variable also lands here, giving for example the home folder's
    // .local/share.
    return New<FolderItem>(QDir::homePath() + QLatin1Char('/') + fallback);
}

} // namespace

FolderItem::FolderItem(QString path) : mPath(CleanAbsolute(path)) {}

Ref<FolderItem> FolderItem::Child(const QString& name) const {
    return New<FolderItem>(mPath + QLatin1Char('/') + name);
}

Ref<FolderItem> FolderItem::Parent() const {
    if (mPath == QLatin1String("/"))
        return nullptr;
    const qsizetype slash = mPath.lastIndexOf(QLatin1Char('/'));
    // "/a/b" gives "/a"; "/a" has its slash at 0 and gives "/".
    return New<FolderItem>(slash <= 0 ? QStringLiteral("/") : mPath.left(slash));
}

bool FolderItem::Exists() const {
    return QFileInfo::exists(mPath);
}

bool FolderItem::Directory() const {
    return QFileInfo(mPath).isDir();
}

QString FolderItem::Name() const {
    return mPath.mid(mPath.lastIndexOf(QLatin1Char('/')) + 1);
}

bool FolderItem::CreateAsFolder() const {
    return QDir().mkpath(mPath);
}

bool FolderItem::Delete() const {
    const QFileInfo info(mPath);
    // A link to a folder is not emptied: only the link itself is removed below.
    if (info.isDir() && !info.isSymLink())
        return QDir(mPath).removeRecursively();
    // Nothing there counts as success; a dangling link does not exist by this test yet is still
    // removed.
    if (!info.exists() && !info.isSymLink())
        return true;
    return QFile::remove(mPath);
}

bool FolderItem::RenameTo(const QString& newName) const {
    // A name with a slash would move the item out of its folder, so it is refused, as is an empty
    // one.
    if (newName.isEmpty() || newName.contains(QLatin1Char('/')))
        return false;
    const Ref<FolderItem> parent = Parent();
    if (!parent)
        return false;
    // rename(2) replaces an existing file in one step, which QFile::rename refuses to do.
    const QByteArray from = QFile::encodeName(mPath);
    const QByteArray to = QFile::encodeName(parent->Child(newName)->NativePath());
    return std::rename(from.constData(), to.constData()) == 0;
}

void FolderItem::CopyTo(const Ref<FolderItem>& destination) const {
    // A null destination raises NilObjectException here.
    const QString to = destination->NativePath();
    if (!Exists())
        throw IOException(QStringLiteral("Cannot copy %1: it does not exist").arg(mPath));
    // Copying "/a" onto "/a" or into "/a/b" is refused, while "/ab" is not inside "/a", hence the
    // added slash.
    if (to == mPath || (Directory() && to.startsWith(mPath + QLatin1Char('/'))))
        throw IOException(QStringLiteral("Cannot copy %1 into itself").arg(mPath));
    CopyTree(mPath, to, 0);
}

Ref<TextInputStream> FolderItem::OpenAsTextFile() const {
    if (Directory())
        return nullptr;
    QFile file(mPath);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray bytes = file.readAll();
    // A read error partway through gives null rather than a partial text.
    if (file.error() != QFileDevice::NoError)
        return nullptr;
    TextEncoding encoding;
    QString text = TextInputStream::Decode(bytes, encoding);
    return New<TextInputStream>(std::move(text), encoding);
}

Ref<TextOutputStream> FolderItem::CreateTextFile() const {
    if (Directory())
        return nullptr;
    // The save file is handed to the stream, which owns it from here on.
    auto file = std::make_unique<QSaveFile>(mPath);
    if (!file->open(QIODevice::WriteOnly))
        return nullptr;
    return New<TextOutputStream>(std::move(file));
}

void FolderItem::WriteAllText(const QString& text) const {
    const Ref<TextOutputStream> out = CreateTextFile();
    // Nothing has been written yet, so the old file stays as it was.
    if (!out)
        throw IOException(QStringLiteral("Cannot create %1").arg(mPath));
    out->Write(text);
    out->Close();
}

Ref<Picture> FolderItem::OpenAsPicture() const {
    if (Directory())
        return nullptr;
    return Picture::Load(mPath);
}

Ref<Sound> FolderItem::OpenAsSound() const {
    return Sound::Open(mPath);
}

Ref<Movie> FolderItem::OpenAsMovie() const {
    return Movie::Open(mPath);
}

Ref<FolderItem> ExecutableFile() {
    if (!QCoreApplication::instance())
        return nullptr;
    const QString path = QCoreApplication::applicationFilePath();
    if (path.isEmpty())
        return nullptr;
    return New<FolderItem>(path);
}

Ref<FolderItem> BundleFolder() {
    if (!gBundleOverride.isEmpty())
        return New<FolderItem>(gBundleOverride);
    // Each -> raises NilObjectException when the step before it is null, for example with no
    // application object.
    return ExecutableFile()->Parent()->Parent();
}

Ref<FolderItem> ResourcesFolder() {
    return BundleFolder()->Child(QStringLiteral("Resources"));
}

Ref<FolderItem> GetFolderItem(const QString& path) {
    if (QDir::isAbsolutePath(path))
        return New<FolderItem>(path);
    // "levels/1.txt" becomes the bundle folder's levels/1.txt, whatever the working folder is.
    return BundleFolder()->Child(path);
}

void OverrideBundleFolder(const QString& path) {
    // Kept as given and cleaned each time BundleFolder makes an item of it, so a relative path
    // follows the working folder at that moment.
    gBundleOverride = path;
}

namespace UserFolders {

Ref<FolderItem> ApplicationData() {
    return FolderFromEnvironment("XDG_DATA_HOME", QStringLiteral(".local/share"));
}

Ref<FolderItem> Preferences() {
    return FolderFromEnvironment("XDG_CONFIG_HOME", QStringLiteral(".config"));
}

} // namespace UserFolders

} // namespace platform

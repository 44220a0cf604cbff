#include "assets/MacSoundLoader.h"

#include "assets/Assets.h"
#include "assets/Media.h"
#include "core/Module1.h"
#include "platform/files/FolderItem.h"
#include "platform/sound/Sound.h"

namespace {

void LoadSong(const QString& fileName, platform::Ref<platform::Sound>& into) {
    const platform::Ref<platform::FolderItem> music =
        platform::GetFolderItem(QStringLiteral("Music"));
    if (const platform::Ref<platform::FolderItem> item = music->Child(fileName))
        into = Assets::NamedIfNull(item->OpenAsSound(), item, QStringLiteral("Music/") + fileName);
    // Called even when Child gave null and nothing was assigned.
    Module1::SetSoundFXVol();
}

} // namespace

void MacSoundLoader::Event_Run() {
    switch (SongNum) {
    case 1:
        LoadSong(QStringLiteral("Opening.mp3"), Module1::mOpening);
        break;
    case 2:
        LoadSong(QStringLiteral("Song1.mp3"), Module1::mMusic);
        break;
    default:
        break;
    }
}

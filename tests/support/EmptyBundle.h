#pragma once

#include "assets/Assets.h"
#include "platform/errors/Ref.h"
#include "platform/files/FolderItem.h"

#include <QDir>
#include <QTemporaryDir>

// For its lifetime the asset catalogue looks in a bundle whose Resources folder is empty, with
// fresh caches; the real bundle and fresh caches come back when it ends.
class EmptyBundle {
public:
    EmptyBundle() {
        QDir(mRoot.path()).mkpath(QStringLiteral("Resources"));
        Assets::ResetCaches();
        Assets::SetExecutableLookup([path = mRoot.path()] {
            return platform::New<platform::FolderItem>(path + QStringLiteral("/bin/korvane"));
        });
    }
    ~EmptyBundle() {
        Assets::SetExecutableLookup({});
        Assets::ResetCaches();
    }
    EmptyBundle(const EmptyBundle&) = delete;
    EmptyBundle& operator=(const EmptyBundle&) = delete;

private:
    QTemporaryDir mRoot;
};

#pragma once

#include "platform/errors/Ref.h"

#include <QString>

#include <cstdint>

namespace platform {
class FolderItem;
enum class TextEncoding;
} // namespace platform

// The preferences file "Korvane.ini". Caches nothing: every read reads the whole file, every write
// rewrites it whole (atomically, so an interrupted write leaves the old file as it was).
class iniClass {
public:
    explicit iniClass(platform::Ref<platform::FolderItem> file); // touches no file
    virtual ~iniClass() = default;

    // Fills value and returns its length; 0 with value empty when the file, the section, the key
    // or the value is missing. A file that exists but cannot be read raises NilObjectException.
    virtual int32_t GetPreference(const QString& section, const QString& key, QString& value);
    // Replaces or adds one key line. A file that exists but cannot be read, or a missing file that
    // cannot be created, raises NilObjectException; an existing file whose replacement cannot be
    // written stays as it was, silently.
    virtual void SetPreference(const QString& section, const QString& key, const QString& value);

protected:
    platform::Ref<platform::FolderItem> iniFileName;

private:
    QString ReadWholeFile(platform::TextEncoding* encoding = nullptr) const;
};

namespace modINICheck {
// Carries the folder of an older installation over from the preferences folder when the
// application-data folder has none. Never raises.
void CheckINILocation(const QString& folderName);
} // namespace modINICheck

/*
 * Stores preferences in one text file and moves only whole files. Each read loads the file and
 * asks IniText for the value. Each write loads the file, lets IniText edit the text and writes it
 * all back. A null or missing file reads as empty, and the first write creates the file.
 */
#include "core/iniClass.h"

#include "core/IniText.h"
#include "platform/files/FolderItem.h"
#include "platform/files/TextStreams.h"

// The file may be null; both accessors then do nothing.
iniClass::iniClass(platform::Ref<platform::FolderItem> file) : iniFileName(std::move(file)) {}

// Raises when the file cannot be opened; the callers test Exists first.
QString iniClass::ReadWholeFile(platform::TextEncoding* encoding) const {
    auto stream = iniFileName->OpenAsTextFile();
    if (!stream)
        throw platform::NilObjectException(QStringLiteral("Cannot read ") +
                                           iniFileName->NativePath());
    QString text = stream->ReadAll();
    if (encoding)
        *encoding = stream->Encoding();
    stream->Close();
    return text;
}

int32_t iniClass::GetPreference(const QString& section, const QString& key, QString& value) {
    value.clear();
    if (!iniFileName || !iniFileName->Exists())
        return 0;
    value = IniText::Read(ReadWholeFile(), section, key);
    // The length doubles as the result, so 0 means missing or empty.
    return static_cast<int32_t>(value.size());
}

void iniClass::SetPreference(const QString& section, const QString& key, const QString& value) {
    if (!iniFileName)
        return;
    if (!iniFileName->Exists()) {
        auto out = iniFileName->CreateTextFile();
        if (!out)
            throw platform::NilObjectException(QStringLiteral("Cannot create ") +
                                               iniFileName->NativePath());
        out->Write(IniText::NewFile(section, key, value));
        out->Close();
        return;
    }
    // Captured while reading, so the rewrite uses the same encoding.
    platform::TextEncoding encoding;
    const QString text = IniText::Write(ReadWholeFile(&encoding), section, key, value);
    auto out = iniFileName->CreateTextFile();
    if (!out)
        return;
    // A hand-edited file keeps its bytes: only the value changes.
    out->SetEncoding(encoding);
    out->Write(text);
    try {
        out->Close();
    } catch (const platform::IOException&) {
        // The replacement could not be committed; the old file is still whole.
    }
}

namespace modINICheck {

// Copies the old preferences folder into the data folder only when the new folder is absent, so
// the copy happens at most once and never overwrites.
void CheckINILocation(const QString& folderName) {
    try {
        const auto current = platform::UserFolders::ApplicationData()->Child(folderName);
        if (current->Exists())
            return;
        const auto legacy = platform::UserFolders::Preferences()->Child(folderName);
        if (!legacy->Exists())
            return;
        legacy->CopyTo(current);
    } catch (const std::exception&) {
        // Start-up goes on without the old folder.
    }
}

} // namespace modINICheck

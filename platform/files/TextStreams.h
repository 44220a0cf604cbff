#pragma once

#include <QSaveFile>
#include <QString>

#include <memory>

namespace platform {

// Text read from a file as UTF-8 (a file that is not valid UTF-8 reads as Latin-1); line
// endings are kept as they are. The content is read when the stream opens.
class TextInputStream final {
public:
    explicit TextInputStream(QString text) : mText(std::move(text)) {}

    // Everything from the present position on.
    QString ReadAll();
    // Up to the next CR, LF or CR LF, which is consumed but not returned.
    QString ReadLine();
    // The framework's EOF; that name is a C library macro.
    bool EndOfFile() const { return mPos >= mText.size(); }
    // Later reads give empty text.
    void Close();

    static QString Decode(const QByteArray& bytes);

private:
    QString mText;
    qsizetype mPos = 0;
};

// Text written as UTF-8 to a temporary file; Close renames it over the target in one step.
// A stream dropped without Close leaves the old file as it was.
class TextOutputStream final {
public:
    explicit TextOutputStream(std::unique_ptr<QSaveFile> file) : mFile(std::move(file)) {}
    TextOutputStream(const TextOutputStream&) = delete;
    TextOutputStream& operator=(const TextOutputStream&) = delete;

    // Raises IOException after Close.
    void Write(const QString& text);
    // Commits; raises IOException when the text could not be written or renamed, leaving the old
    // file whole. A second Close does nothing.
    void Close();

private:
    std::unique_ptr<QSaveFile> mFile;
};

} // namespace platform

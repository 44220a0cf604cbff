#pragma once

#include <QSaveFile>
#include <QString>

#include <memory>

namespace platform {

// How a file's bytes became its text. Text written back the same way gives the same bytes, so a
// file that is read, changed in one place and rewritten keeps every other byte.
enum class TextEncoding { Utf8, Utf8WithBom, Latin1 };

// Text read from a file as UTF-8 (a file that is not valid UTF-8 reads as Latin-1); line
// endings are kept as they are. The content is read when the stream opens.
class TextInputStream final {
public:
    explicit TextInputStream(QString text, TextEncoding encoding = TextEncoding::Utf8)
        : mText(std::move(text)), mEncoding(encoding) {}

    // Everything from the present position on.
    QString ReadAll();
    // Up to the next CR, LF or CR LF, which is consumed but not returned.
    QString ReadLine();
    // The framework's EOF; that name is a C library macro.
    bool EndOfFile() const { return mPos >= mText.size(); }
    // Later reads give empty text.
    void Close();

    // How the file was decoded.
    TextEncoding Encoding() const { return mEncoding; }

    static QString Decode(const QByteArray& bytes);
    static QString Decode(const QByteArray& bytes, TextEncoding& encoding);

private:
    QString mText;
    qsizetype mPos = 0;
    TextEncoding mEncoding;
};

// Text written as UTF-8 (or as SetEncoding says) to a temporary file; Close renames it over the
// target in one step. A stream dropped without Close leaves the old file as it was.
class TextOutputStream final {
public:
    explicit TextOutputStream(std::unique_ptr<QSaveFile> file) : mFile(std::move(file)) {}
    TextOutputStream(const TextOutputStream&) = delete;
    TextOutputStream& operator=(const TextOutputStream&) = delete;

    // Raises IOException after Close.
    void Write(const QString& text);
    // For the writes that follow; UTF-8 without a byte order mark unless set. Latin-1 writes a
    // character it cannot hold as '?'.
    void SetEncoding(TextEncoding encoding);
    // Commits; raises IOException when the text could not be written or renamed, leaving the old
    // file whole. A second Close does nothing.
    void Close();

private:
    std::unique_ptr<QSaveFile> mFile;
    TextEncoding mEncoding = TextEncoding::Utf8;
    bool mWritten = false; // the byte order mark goes in front of the first write only
};

} // namespace platform

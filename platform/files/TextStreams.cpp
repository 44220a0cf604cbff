#include "platform/files/TextStreams.h"

#include "platform/errors/Exceptions.h"

#include <QStringDecoder>

namespace platform {

QString TextInputStream::Decode(const QByteArray& bytes) {
    TextEncoding encoding;
    return Decode(bytes, encoding);
}

QString TextInputStream::Decode(const QByteArray& bytes, TextEncoding& encoding) {
    // Stateless: a sequence cut off at the very end is an error, not held back for more bytes
    // that never come, so such a file reads as Latin-1 with its last byte.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (utf8.hasError()) {
        encoding = TextEncoding::Latin1;
        return QString::fromLatin1(bytes);
    }
    // The decoder drops a leading byte order mark; remember it for writing back.
    encoding = bytes.startsWith("\xEF\xBB\xBF") ? TextEncoding::Utf8WithBom : TextEncoding::Utf8;
    return text;
}

QString TextInputStream::ReadAll() {
    QString rest = mText.mid(mPos);
    mPos = mText.size();
    return rest;
}

QString TextInputStream::ReadLine() {
    qsizetype end = mPos;
    while (end < mText.size() && mText[end] != QLatin1Char('\r') && mText[end] != QLatin1Char('\n'))
        ++end;
    QString line = mText.mid(mPos, end - mPos);
    if (end < mText.size()) {
        const bool crlf = mText[end] == QLatin1Char('\r') && end + 1 < mText.size() &&
                          mText[end + 1] == QLatin1Char('\n');
        end += crlf ? 2 : 1;
    }
    mPos = end;
    return line;
}

void TextInputStream::Close() {
    mText.clear();
    mPos = 0;
}

void TextOutputStream::Write(const QString& text) {
    if (!mFile)
        throw IOException(QStringLiteral("Write to a closed text file"));
    QByteArray bytes = mEncoding == TextEncoding::Latin1 ? text.toLatin1() : text.toUtf8();
    if (mEncoding == TextEncoding::Utf8WithBom && !mWritten)
        bytes.prepend("\xEF\xBB\xBF");
    mWritten = true;
    if (mFile->write(bytes) != bytes.size()) {
        // Make sure nothing of it is ever committed, even by a later Close.
        const QString reason = mFile->errorString();
        mFile->cancelWriting();
        throw IOException(QStringLiteral("Cannot write %1: %2").arg(mFile->fileName(), reason));
    }
}

void TextOutputStream::SetEncoding(TextEncoding encoding) {
    mEncoding = encoding;
}

void TextOutputStream::Close() {
    if (!mFile)
        return;
    const std::unique_ptr<QSaveFile> file = std::move(mFile);
    if (!file->commit())
        throw IOException(
            QStringLiteral("Cannot save %1: %2").arg(file->fileName(), file->errorString()));
}

} // namespace platform

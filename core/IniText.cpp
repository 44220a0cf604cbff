#include "core/IniText.h"

namespace IniText {
namespace {

constexpr QChar CR = u'\r';
constexpr QChar LF = u'\n';

// A hand-edited file whose lines all end in line feeds (an editor converted it) has no CR at all.
// It is read and written as if its line feeds were CRs and keeps them; otherwise every value the
// program wrote to it would be lost to the next start.
bool LineFeedsOnly(const QString& text) {
    return !text.contains(CR) && text.contains(LF);
}
QString WithCRs(QString text) {
    return text.replace(LF, CR);
}

QString Header(const QString& section) {
    return u'[' + section + u']';
}

// Where the section's header starts: the first "[section]" that a CR follows, or one that ends a
// hand-edited file without its last line break. The reader and the writer take the same one, so
// that a value written is always read back.
qsizetype FindHeader(const QString& text, const QString& section) {
    const QString header = Header(section);
    const qsizetype found = text.indexOf(header + CR, 0, Qt::CaseInsensitive);
    if (found >= 0)
        return found;
    return text.endsWith(header, Qt::CaseInsensitive) ? text.size() - header.size() : -1;
}
QString KeyLine(const QString& key, const QString& value) {
    return key + u'=' + value + CR;
}

// Text up to the next CR, or to the end when a hand-edited file lacks its last line break.
QString UpToCR(const QString& text, qsizetype from) {
    const qsizetype end = text.indexOf(CR, from);
    return end < 0 ? text.mid(from) : text.mid(from, end - from);
}

// Keeps a hand-edited last line that lacks its CR from running into what is appended behind it.
// A tail of blanks or line feeds (CR LF files) is no line of its own.
QString Terminated(const QString& text) {
    const QString tail = text.mid(text.lastIndexOf(CR) + 1);
    return tail.trimmed().isEmpty() ? text : text + CR;
}

} // namespace

QString Read(const QString& text, const QString& section, const QString& key) {
    if (LineFeedsOnly(text))
        return Read(WithCRs(text), section, key);
    const qsizetype header = FindHeader(text, section);
    if (header < 0)
        return {};
    const QString rest = text.mid(header + 1);
    const qsizetype match = rest.indexOf(key + u'=', 0, Qt::CaseInsensitive);
    if (match < 0)
        return {};
    const QString line = UpToCR(rest, match + 1);
    return line.mid(line.indexOf(u'=') + 1);
}

QString Write(const QString& text, const QString& section, const QString& key,
              const QString& value) {
    if (LineFeedsOnly(text))
        return Write(WithCRs(text), section, key, value).replace(CR, LF);
    const qsizetype header = FindHeader(text, section);
    if (header < 0)
        return Terminated(text) + Header(section) + CR + KeyLine(key, value);

    const QString front = text.left(header);
    const qsizetype headerEnd = text.indexOf(CR, header);
    const QString headerLine =
        headerEnd < 0 ? text.mid(header) + CR : text.mid(header, headerEnd - header + 1);
    const QString body = headerEnd < 0 ? QString() : text.mid(headerEnd + 1);

    // A section's lines run up to the first CR that a "[" follows; the next header onward stays
    // untouched.
    const qsizetype nextHeader = body.indexOf(QString(CR) + u'[');
    QString lines = nextHeader < 0 ? body : body.left(nextHeader + 1);
    const QString following = nextHeader < 0 ? QString() : body.mid(nextHeader + 1);

    const qsizetype match = lines.indexOf(key + u'=', 0, Qt::CaseInsensitive);
    if (match >= 0) {
        const qsizetype valueStart = match + key.size() + 1;
        const qsizetype lineEnd = lines.indexOf(CR, valueStart);
        lines = lines.left(valueStart) + value + CR +
                (lineEnd < 0 ? QString() : lines.mid(lineEnd + 1));
    } else {
        lines = Terminated(lines) + KeyLine(key, value);
    }
    return front + headerLine + lines + following;
}

QString NewFile(const QString& section, const QString& key, const QString& value) {
    return Header(section) + CR + KeyLine(key, value);
}

} // namespace IniText

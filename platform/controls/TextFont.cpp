/*
 * Turns a TextFont into a QFont: an empty name or "System" in any letter case gives a sans-serif
 * family with a matching style hint, and a size of 0 or less becomes 12 pixels.
 */
#include "platform/controls/TextFont.h"

namespace platform {

QFont ToQFont(const TextFont& font) {
    QFont result;
    if (font.name.isEmpty() ||
        font.name.compare(QLatin1String("System"), Qt::CaseInsensitive) == 0) {
        result.setFamily(QStringLiteral("Sans Serif"));
        result.setStyleHint(QFont::SansSerif);
    } else {
        result.setFamily(font.name);
    }
    result.setPixelSize(font.size > 0 ? font.size : 12);
    result.setBold(font.bold);
    result.setItalic(font.italic);
    result.setUnderline(font.underline);
    return result;
}

} // namespace platform

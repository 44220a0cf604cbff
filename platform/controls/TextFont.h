#pragma once

#include <QFont>
#include <QString>

namespace platform {

// A control's font. Sizes are pixels; "System" (or an empty name) is the default sans-serif,
// and size 0 means 12.
struct TextFont {
    QString name = QStringLiteral("System");
    int size = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

QFont ToQFont(const TextFont& font);

enum class TextAlign { Left, Center, Right };

} // namespace platform

#pragma once

#include "platform/app/Control.h"
#include "platform/controls/TextFont.h"

#include <QColor>

class QLabel;

namespace platform {

struct StaticTextStyle {
    QString text{};
    TextFont font{};
    QColor textColor = Qt::black;
    QColor backColor{}; // invalid: transparent
    TextAlign align = TextAlign::Left;
    bool multiline = false;
};

// A label. It takes no clicks of its own: a press on it goes to its OnMouseDown, else to the
// window.
class StaticText : public Control {
public:
    StaticText(Window& owner, const ControlLayout& layout, const StaticTextStyle& style = {});

    QString Text() const { return mStyle.text; }
    void SetText(const QString& text);
    QColor TextColor() const { return mStyle.textColor; }
    void SetTextColor(const QColor& color);
    void SetTextFont(const TextFont& font);
    void SetAlign(TextAlign align);

private:
    void ApplyStyle();

    QLabel* mLabel;
    StaticTextStyle mStyle;
};

} // namespace platform

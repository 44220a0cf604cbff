/*
 * Wraps a plain-text QLabel whose look lives in mStyle. The constructor and the colour, font and
 * alignment setters write mStyle and then reapply all of it through ApplyStyle, while SetText
 * touches only the text. Setters still record their value when the widget is gone, so the getters
 * stay accurate.
 */
#include "platform/controls/StaticText.h"

#include <QLabel>

namespace platform {

StaticText::StaticText(Window& owner, const ControlLayout& layout, const StaticTextStyle& style)
    : Control(owner, new QLabel(owner.Content()), layout), mStyle(style) {
    // mLabel is the widget the base class holds, kept here with its concrete type.
    mLabel = static_cast<QLabel*>(Widget());
    mLabel->setTextFormat(Qt::PlainText);
    ApplyStyle();
}

void StaticText::ApplyStyle() {
    if (!Widget())
        return;
    mLabel->setText(mStyle.text);
    mLabel->setFont(ToQFont(mStyle.font));
    mLabel->setWordWrap(mStyle.multiline);
    // Wrapped text starts at the top; a single line is centred vertically.
    Qt::Alignment align = mStyle.multiline ? Qt::AlignTop : Qt::AlignVCenter;
    align |= mStyle.align == TextAlign::Center  ? Qt::AlignHCenter
             : mStyle.align == TextAlign::Right ? Qt::AlignRight
                                                : Qt::AlignLeft;
    mLabel->setAlignment(align);
    QPalette palette = mLabel->palette();
    palette.setColor(QPalette::WindowText, mStyle.textColor);
    // Greyed halfway towards mid-grey, so that black and white text both read as disabled.
    const QColor& c = mStyle.textColor;
    // Black (0,0,0) becomes (64,64,64) and white (255,255,255) becomes (191,191,191).
    const QColor disabled((c.red() + 128) / 2, (c.green() + 128) / 2, (c.blue() + 128) / 2);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
    if (mStyle.backColor.isValid())
        palette.setColor(QPalette::Window, mStyle.backColor);
    mLabel->setPalette(palette);
    // With no back colour the label fills nothing, so whatever lies under it shows through.
    mLabel->setAutoFillBackground(mStyle.backColor.isValid());
}

void StaticText::SetText(const QString& text) {
    mStyle.text = text;
    if (Widget())
        mLabel->setText(text);
}

void StaticText::SetTextColor(const QColor& color) {
    mStyle.textColor = color;
    ApplyStyle();
}

void StaticText::SetTextFont(const TextFont& font) {
    mStyle.font = font;
    ApplyStyle();
}

void StaticText::SetAlign(TextAlign align) {
    mStyle.align = align;
    ApplyStyle();
}

} // namespace platform

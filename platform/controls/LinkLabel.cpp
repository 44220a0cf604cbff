/*
 * Gives a label the link look, blue underlined text over an otherwise default style, and reads its
 * trimmed text as the address.
 */
#include "platform/controls/LinkLabel.h"

namespace platform {

LinkLabel::LinkLabel(Window& owner, const ControlLayout& layout, StaticTextStyle style)
    : StaticText(owner, layout, style) {}

StaticTextStyle LinkLabel::LinkStyle() {
    StaticTextStyle style;
    style.textColor = QColor(0x00, 0x00, 0xFF);
    style.font.underline = true;
    return style;
}

QString LinkLabel::Address() const {
    return Text().trimmed();
}

} // namespace platform

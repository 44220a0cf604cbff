#pragma once

#include "platform/controls/StaticText.h"

namespace platform {

// A label that reads as a link: blue and underlined unless the style says otherwise. Like any
// label it takes no clicks of its own; the window binds OnMouseDown to follow it, and sets the
// pointing finger over it (MouseCursor).
class LinkLabel : public StaticText {
public:
    LinkLabel(Window& owner, const ControlLayout& layout, StaticTextStyle style = LinkStyle());

    // Blue (#0000FF), underlined, on one line.
    static StaticTextStyle LinkStyle();
    // The address the label shows: its text without surrounding blanks.
    QString Address() const;
};

} // namespace platform

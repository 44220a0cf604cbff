/*
 * Wraps a QPushButton whose clicks, and the window's key presses through PressByKey, all end in
 * Push, which raises OnAction through Raise. The caption and both flags live in mStyle so the
 * getters answer without the widget.
 */
#include "platform/controls/PushButton.h"

#include <QPushButton>

namespace platform {

PushButton::PushButton(Window& owner, const ControlLayout& layout, const PushButtonStyle& style)
    : Control(owner, new QPushButton(owner.Content()), layout), mStyle(style) {
    mButton = static_cast<QPushButton*>(Widget());
    mButton->setText(style.caption);
    mButton->setFont(ToQFont(style.font));
    // Keys stay with the window, which presses the default and cancel buttons itself.
    mButton->setFocusPolicy(Qt::NoFocus);
    // No button becomes the default on its own; only isDefault sets it.
    mButton->setAutoDefault(false);
    mButton->setDefault(style.isDefault);
    QObject::connect(mButton, &QPushButton::clicked, mButton, [this] { Push(); });
}

void PushButton::SetCaption(const QString& caption) {
    mStyle.caption = caption;
    // Without a widget only the stored caption changes.
    if (Widget())
        mButton->setText(caption);
}

void PushButton::SetDefault(bool on) {
    mStyle.isDefault = on;
    if (Widget())
        mButton->setDefault(on);
}

void PushButton::SetCancel(bool on) {
    // Only stored: the window reads it through AnswersKey.
    mStyle.isCancel = on;
}

bool PushButton::AnswersKey(DialogKey key) const {
    // Any key other than Default reads isCancel.
    return key == DialogKey::Default ? mStyle.isDefault : mStyle.isCancel;
}

void PushButton::Push() {
    if (OnAction)
        Raise(OnAction);
}

} // namespace platform

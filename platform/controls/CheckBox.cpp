#include "platform/controls/CheckBox.h"

#include <QCheckBox>

namespace platform {

CheckBox::CheckBox(Window& owner, const ControlLayout& layout, const CheckBoxStyle& style)
    : Control(owner, new QCheckBox(owner.Content()), layout), mStyle(style) {
    mBox = static_cast<QCheckBox*>(Widget());
    mBox->setText(style.caption);
    mBox->setFont(ToQFont(style.font));
    mBox->setChecked(style.value);
    // Keys stay with the window: Return and Escape belong to its buttons.
    mBox->setFocusPolicy(Qt::NoFocus);
    QObject::connect(mBox, &QCheckBox::toggled, mBox, [this](bool on) { Changed(on); });
}

void CheckBox::SetCaption(const QString& caption) {
    mStyle.caption = caption;
    if (Widget())
        mBox->setText(caption);
}

void CheckBox::SetValue(bool value) {
    if (Widget()) {
        // The box reports its own change, so a click and a call take one path.
        mBox->setChecked(value);
        return;
    }
    Changed(value);
}

void CheckBox::Changed(bool value) {
    if (value == mStyle.value)
        return;
    mStyle.value = value;
    if (OnAction)
        Raise(OnAction);
}

} // namespace platform

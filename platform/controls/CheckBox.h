#pragma once

#include "platform/app/Control.h"
#include "platform/controls/TextFont.h"

#include <functional>

class QCheckBox;

namespace platform {

struct CheckBoxStyle {
    QString caption{}; // "&" marks the mnemonic, "&&" shows one ampersand
    TextFont font{};
    bool value = false; // as laid out; raises no Action
};

// A box that is ticked or not. Action follows every change of the value after the layout,
// whether a click or the program made it; setting the value it already has changes nothing.
class CheckBox : public Control {
public:
    CheckBox(Window& owner, const ControlLayout& layout, const CheckBoxStyle& style = {});

    QString Caption() const { return mStyle.caption; }
    void SetCaption(const QString& caption);
    bool Value() const { return mStyle.value; }
    void SetValue(bool value);

    std::function<void()> OnAction;

protected:
    bool TakesClicks() const override { return true; }

private:
    void Changed(bool value);

    QCheckBox* mBox;
    CheckBoxStyle mStyle;
};

} // namespace platform

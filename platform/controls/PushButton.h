#pragma once

#include "platform/app/Control.h"
#include "platform/controls/TextFont.h"

#include <functional>

class QPushButton;

namespace platform {

struct PushButtonStyle {
    QString caption{}; // "&" marks the mnemonic, "&&" shows one ampersand
    TextFont font{};
    bool isDefault = false; // pressed by Return and Enter
    bool isCancel = false;  // pressed by Escape
};

class PushButton : public Control {
public:
    PushButton(Window& owner, const ControlLayout& layout, const PushButtonStyle& style = {});

    QString Caption() const { return mStyle.caption; }
    void SetCaption(const QString& caption);
    bool Default() const { return mStyle.isDefault; }
    void SetDefault(bool on);
    bool Cancel() const { return mStyle.isCancel; }
    void SetCancel(bool on);
    // Presses the button as a click would.
    void Push();

    std::function<void()> OnAction;

protected:
    bool TakesClicks() const override { return true; }
    bool AnswersKey(DialogKey key) const override;
    void PressByKey() override { Push(); }

private:
    QPushButton* mButton;
    PushButtonStyle mStyle;
};

} // namespace platform

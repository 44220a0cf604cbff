#pragma once

#include "platform/app/Control.h"
#include "platform/controls/TextFont.h"

#include <QColor>
#include <QString>

#include <functional>

class QLineEdit;

namespace platform {

struct EditFieldStyle {
    QString text{};
    TextFont font{};
    QColor textColor = Qt::black;
    QColor backColor = Qt::white;
    TextAlign align = TextAlign::Left;
    bool border = true;
};

// A single-line text field. Typed text goes to the field while it has the focus; Return, Enter
// and Escape pass on to the window, which presses its default or cancel button with them.
class EditField : public Control {
public:
    EditField(Window& owner, const ControlLayout& layout, const EditFieldStyle& style = {});

    QString Text() const;
    void SetText(const QString& text);

    // The selection in characters; a length of 0 is the insertion point.
    int SelStart() const;
    int SelLength() const;
    QString SelText() const;
    void SetSelection(int start, int length);
    void SelectAll();

    // The keyboard focus within its window: the field that typing reaches while the window is
    // active.
    void SetFocus();
    bool HasFocus() const;

    // Raised for every change of the text, typed or set.
    std::function<void()> OnTextChange;
    // The typed character (control characters for keys without text) before the field takes
    // it; true keeps it from the field.
    std::function<bool(const QString& key)> OnKeyDown;

protected:
    bool TakesClicks() const override { return true; }

private:
    friend class EditFieldWidget;
    bool KeyDown(const QString& key);

    QLineEdit* mEdit;
};

} // namespace platform

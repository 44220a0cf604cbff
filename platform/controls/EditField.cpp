/*
 * Backs a single-line field with a QLineEdit subclass that filters keys first. Return, Enter and
 * Escape are left to the window, and typed text goes to OnKeyDown, which may consume it. Any text
 * change, whether typed or from SetText, raises OnTextChange. The accessors fall back to empty or
 * zero once the widget is released.
 */
#include "platform/controls/EditField.h"

#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>

namespace platform {

class EditFieldWidget final : public QLineEdit {
public:
    explicit EditFieldWidget(QWidget* parent) : QLineEdit(parent) {}
    EditField* mField = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        const int key = event->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
            // The window's dialog keys: the content area below presses its buttons.
            event->ignore();
            return;
        }
        // Only keys that produce text reach OnKeyDown; arrows and other editing keys go straight
        // to QLineEdit.
        if (mField && mField->OnKeyDown && !event->text().isEmpty() &&
            mField->KeyDown(event->text())) {
            event->accept();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }
};

EditField::EditField(Window& owner, const ControlLayout& layout, const EditFieldStyle& style)
    : Control(owner, new EditFieldWidget(owner.Content()), layout) {
    auto* widget = static_cast<EditFieldWidget*>(Widget());
    widget->mField = this;
    mEdit = widget;
    mEdit->setFont(ToQFont(style.font));
    mEdit->setFrame(style.border);
    mEdit->setAlignment(style.align == TextAlign::Center  ? Qt::AlignHCenter | Qt::AlignVCenter
                        : style.align == TextAlign::Right ? Qt::AlignRight | Qt::AlignVCenter
                                                          : Qt::AlignLeft | Qt::AlignVCenter);
    QPalette palette = mEdit->palette();
    palette.setColor(QPalette::Text, style.textColor);
    palette.setColor(QPalette::Base, style.backColor);
    mEdit->setPalette(palette);
    mEdit->setFocusPolicy(Qt::StrongFocus);
    mEdit->setText(style.text);
    QObject::connect(mEdit, &QLineEdit::textChanged, mEdit, [this] {
        if (OnTextChange)
            Raise(OnTextChange);
    });
}

bool EditField::KeyDown(const QString& key) {
    bool consumed = false;
    Raise([&] { consumed = OnKeyDown(key); });
    return consumed;
}

QString EditField::Text() const {
    return Widget() ? mEdit->text() : QString();
}

void EditField::SetText(const QString& text) {
    if (Widget())
        mEdit->setText(text);
}

int EditField::SelStart() const {
    if (!Widget())
        return 0;
    // With nothing selected, the caret position is the start and SelLength is 0, which together
    // give the insertion point.
    return mEdit->hasSelectedText() ? mEdit->selectionStart() : mEdit->cursorPosition();
}

int EditField::SelLength() const {
    return Widget() ? static_cast<int>(mEdit->selectedText().size()) : 0;
}

QString EditField::SelText() const {
    return Widget() ? mEdit->selectedText() : QString();
}

void EditField::SetSelection(int start, int length) {
    if (!Widget())
        return;
    const int size = static_cast<int>(mEdit->text().size());
    // With text "abcde", SetSelection(3, 10) selects "de". SetSelection(7, 1) clamps to start 5
    // and length 0, which puts the caret at the end.
    start = std::clamp(start, 0, size);
    length = std::clamp(length, 0, size - start);
    if (length == 0)
        mEdit->setCursorPosition(start);
    else
        mEdit->setSelection(start, length);
}

void EditField::SelectAll() {
    SetSelection(0, static_cast<int>(Text().size()));
}

void EditField::SetFocus() {
    if (Widget())
        mEdit->setFocus(Qt::OtherFocusReason);
}

bool EditField::HasFocus() const {
    // Compares with the top-level widget's focus widget, so this stays true while the window is
    // inactive.
    return Widget() && mEdit->window()->focusWidget() == mEdit;
}

} // namespace platform

#pragma once

#include <QString>

namespace platform {

// A plain message with an OK button, shown modally. Raises PlatformUsageError in a game thread.
void MsgBox(const QString& text);

struct MessageDialogButton {
    QString Caption;
    bool Visible = false;
};

// A modal alert: icon, message, explanation and up to three buttons.
class MessageDialog {
public:
    enum class IconKind { None, Note, Caution, Stop, Question };

    MessageDialog();

    IconKind Icon = IconKind::Note;
    QString Title;
    QString Message;
    QString Explanation;
    MessageDialogButton ActionButton; // "OK", shown; Return presses it
    MessageDialogButton CancelButton; // "Cancel", hidden; Escape presses it
    MessageDialogButton AlternateActionButton;

    // Returns the button pressed. Raises PlatformUsageError in a game thread; during a quit it
    // returns the cancel button without asking.
    MessageDialogButton* ShowModal();
};

} // namespace platform

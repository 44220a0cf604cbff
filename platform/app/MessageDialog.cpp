/*
 * Shows the plain message box and the alert with up to three buttons, through Qt's message box or,
 * when a modal responder is set, through the responder. Both raise in a game thread and give way
 * during a quit: MsgBox returns at once and ShowModal returns the cancel button. The alert's
 * buttons keep a fixed order, action, cancel, alternate, which is both the index the responder
 * answers with and the order roles and Qt buttons follow.
 */
#include "platform/app/MessageDialog.h"

#include "platform/app/Modal.h"
#include "platform/app/Session.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

namespace platform {
namespace {

QMessageBox::Icon QtIcon(MessageDialog::IconKind icon) {
    switch (icon) {
    case MessageDialog::IconKind::Note:
        return QMessageBox::Information;
    case MessageDialog::IconKind::Caution:
        return QMessageBox::Warning;
    case MessageDialog::IconKind::Stop:
        return QMessageBox::Critical;
    case MessageDialog::IconKind::Question:
        return QMessageBox::Question;
    case MessageDialog::IconKind::None:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

// The responder's answer is ignored: the box offers only OK.
void MsgBox(const QString& text) {
    RequireMainContext("MsgBox");
    if (session::Quitting())
        return;
    if (const ModalResponder& responder = CurrentModalResponder()) {
        ModalRequest request;
        request.kind = ModalRequest::Kind::MessageBox;
        request.message = text;
        request.choices << QStringLiteral("OK");
        responder(request);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, QCoreApplication::applicationName(), text,
                    QMessageBox::Ok);
    // Plain text, so markup in the message is shown literally.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

// Only the action button starts visible; the alternate button has no caption until the caller
// gives it one.
MessageDialog::MessageDialog() {
    ActionButton = {QStringLiteral("OK"), true};
    CancelButton = {QStringLiteral("Cancel"), false};
    AlternateActionButton = {QString(), false};
}

MessageDialogButton* MessageDialog::ShowModal() {
    RequireMainContext("MessageDialog::ShowModal");
    // The index into this array is the button number for both the responder and the Qt buttons
    // below.
    MessageDialogButton* const buttons[] = {&ActionButton, &CancelButton, &AlternateActionButton};
    if (session::Quitting())
        return &CancelButton;
    if (const ModalResponder& responder = CurrentModalResponder()) {
        ModalRequest request;
        request.kind = ModalRequest::Kind::MessageDialog;
        request.message = Message;
        request.explanation = Explanation;
        // A hidden button still takes its slot, with an empty caption, so the indices never shift.
        for (MessageDialogButton* b : buttons)
            request.choices << (b->Visible ? b->Caption : QString());
        const int chosen = responder(request);
        // An answer out of range or naming a hidden button counts as cancel; with only OK shown,
        // answer 1 returns the cancel button.
        if (chosen >= 0 && chosen < 3 && buttons[chosen]->Visible)
            return buttons[chosen];
        return &CancelButton;
    }

    QMessageBox box(QtIcon(Icon), Title.isEmpty() ? QCoreApplication::applicationName() : Title,
                    Message);
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(Explanation);
    const QMessageBox::ButtonRole roles[] = {QMessageBox::AcceptRole, QMessageBox::RejectRole,
                                             QMessageBox::DestructiveRole};
    QAbstractButton* made[3] = {nullptr, nullptr, nullptr};
    for (int i = 0; i < 3; ++i)
        if (buttons[i]->Visible)
            made[i] = box.addButton(buttons[i]->Caption, roles[i]);
    // setDefaultButton takes a push button; when the action button is hidden there is no default.
    if (auto* ok = qobject_cast<QPushButton*>(made[0]))
        box.setDefaultButton(ok);
    // Escape presses the cancel button only when it is shown.
    if (made[1])
        box.setEscapeButton(made[1]);
    box.exec();
    // A box closed without any made button clicked is reported as the cancel button, even when
    // that button was hidden.
    for (int i = 0; i < 3; ++i)
        if (made[i] && box.clickedButton() == made[i])
            return buttons[i];
    return &CancelButton;
}

} // namespace platform

#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace platform {

class Window;

// A modal question the platform is about to ask the user.
struct ModalRequest {
    enum class Kind { MessageBox, MessageDialog, PopUpMenu };
    Kind kind = Kind::MessageBox;
    QString message;
    QString explanation;
    // MessageDialog: the captions of the action, cancel and alternate buttons (empty when the
    // button is hidden). PopUpMenu: the item texts, separators included.
    QStringList choices;
};

// Answers modal questions instead of the user (tests): returns the index into choices of the
// button or item chosen, or -1 for none (a dismissed pop-up). Null restores the real dialogs.
using ModalResponder = std::function<int(const ModalRequest&)>;
void SetModalResponder(ModalResponder responder);
const ModalResponder& CurrentModalResponder();

// Called in the modal loop of every Window::ShowModal, once it is running (tests drive the
// window from there). Null removes it.
void SetModalWindowHook(std::function<void(Window&)> hook);
const std::function<void(Window&)>& CurrentModalWindowHook();

// Raises PlatformUsageError when a modal loop is asked for inside a game thread.
void RequireMainContext(const char* what);

} // namespace platform

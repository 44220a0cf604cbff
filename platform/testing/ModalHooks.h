#pragma once

#include "platform/app/Modal.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <vector>

namespace platform {
class Window;
}

namespace platform::testing {

// Answers every message box, message dialog and pop-up menu for its lifetime, and records what
// was asked. Queued answers are used in order; after them, message dialogs get their action
// button (0) and pop-ups nothing (-1). Restores the real dialogs when it ends.
class ModalHooks final {
public:
    ModalHooks();
    ~ModalHooks();
    ModalHooks(const ModalHooks&) = delete;
    ModalHooks& operator=(const ModalHooks&) = delete;

    // The index of the button or item chosen by the next question.
    void Answer(int choice);
    // The next pop-up picks the item with this text (none when it has no such item).
    void AnswerPopUp(const QString& itemText);
    // Runs in every window's modal loop once it is running.
    void OnModalWindow(std::function<void(Window&)> action);

    const std::vector<ModalRequest>& Requests() const { return mRequests; }
    // The message text of each question so far.
    QStringList Messages() const;
    int ModalWindows() const { return mModalWindows; }

private:
    int Respond(const ModalRequest& request);

    std::vector<ModalRequest> mRequests;
    std::deque<std::function<int(const ModalRequest&)>> mAnswers;
    std::function<void(Window&)> mWindowAction;
    int mModalWindows = 0;
};

// Records the addresses given to ShowURL instead of opening a browser, and makes
// ShortDateText give a fixed text. Restores both when it ends.
class DesktopHooks final {
public:
    explicit DesktopHooks(QString dateText = QStringLiteral("1/2/03"));
    ~DesktopHooks();
    DesktopHooks(const DesktopHooks&) = delete;
    DesktopHooks& operator=(const DesktopHooks&) = delete;

    void SetDateText(const QString& text) { mDate = text; }
    const QStringList& Urls() const { return mUrls; }

private:
    QString mDate;
    QStringList mUrls;
};

} // namespace platform::testing

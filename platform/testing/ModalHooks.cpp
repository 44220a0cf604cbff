/*
 * Replaces modal dialogs and desktop services with scripted test doubles for as long as a hooks
 * object lives. Each modal request is recorded and then takes the oldest queued answer; each URL
 * shown is recorded, and the short date is a fixed text. The destructors clear every hook that the
 * constructors set.
 */
#include "platform/testing/ModalHooks.h"

#include "platform/app/Desktop.h"

namespace platform::testing {

ModalHooks::ModalHooks() {
    // The callbacks capture this object, which is why the destructor clears them.
    SetModalResponder([this](const ModalRequest& request) { return Respond(request); });
    SetModalWindowHook([this](Window& window) {
        ++mModalWindows;
        if (mWindowAction)
            mWindowAction(window);
    });
}

ModalHooks::~ModalHooks() {
    SetModalResponder({});
    SetModalWindowHook({});
}

void ModalHooks::Answer(int choice) {
    mAnswers.push_back([choice](const ModalRequest&) { return choice; });
}

void ModalHooks::AnswerPopUp(const QString& itemText) {
    mAnswers.push_back([itemText](const ModalRequest& request) {
        // indexOf gives -1 when the text is not among the choices, the same answer as a dismissed
        // pop-up.
        return static_cast<int>(request.choices.indexOf(itemText));
    });
}

void ModalHooks::OnModalWindow(std::function<void(Window&)> action) {
    mWindowAction = std::move(action);
}

QStringList ModalHooks::Messages() const {
    QStringList messages;
    for (const auto& request : mRequests)
        messages << request.message;
    return messages;
}

int ModalHooks::Respond(const ModalRequest& request) {
    mRequests.push_back(request);
    if (!mAnswers.empty()) {
        auto answer = std::move(mAnswers.front());
        mAnswers.pop_front();
        return answer(request);
    }
    // With no answer queued, a pop-up is dismissed (-1) and any other request gets choice 0.
    return request.kind == ModalRequest::Kind::PopUpMenu ? -1 : 0;
}

DesktopHooks::DesktopHooks(QString dateText) : mDate(std::move(dateText)) {
    // The URL is recorded instead of opened.
    SetShowUrlHook([this](const QString& url) { mUrls << url; });
    SetShortDateHook([this] { return mDate; });
}

DesktopHooks::~DesktopHooks() {
    SetShowUrlHook({});
    SetShortDateHook({});
}

} // namespace platform::testing

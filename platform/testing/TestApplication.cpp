/*
 * TestApplication counts its events and runs optional callbacks. RunToQuit runs an application
 * under a Runtime, with a one-shot watchdog timer. WindowScope sends failures to a TestApplication
 * while it lives.
 */
#include "platform/testing/TestApplication.h"

#include "platform/app/Runtime.h"
#include "platform/app/Windows.h"
#include "platform/errors/Dispatch.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

namespace platform::testing {

void TestApplication::Event_Open() {
    ++opens;
    if (onOpen)
        onOpen();
}

void TestApplication::Event_Close() {
    ++closes;
    if (onClose)
        onClose();
}

bool TestApplication::Event_UnhandledException(const Failure& failure) {
    failures.push_back(failure);
    return handleFailures;
}

void TestApplication::Event_EnableMenuItems() {
    ++enablePasses;
    if (onEnableMenuItems)
        onEnableMenuItems();
}

int RunToQuit(const Ref<Application>& app, int limitMs) {
    Runtime runtime;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    // The watchdog is destroyed when Run returns, so it fires only for a run still going after
    // limitMs. It adds a non-fatal test failure and then quits, so Run still returns.
    QObject::connect(&watchdog, &QTimer::timeout, [limitMs] {
        ADD_FAILURE() << "the run did not quit within " << limitMs << " ms";
        Application::Quit();
    });
    watchdog.start(limitMs);
    return runtime.Run(app);
}

WindowScope::WindowScope(Ref<TestApplication> app) : mApp(std::move(app)) {
    // The raw pointer stays valid because mApp holds the reference, and the destructor clears the
    // handler before mApp is released.
    SetFailureHandler(
        [app = mApp.Get()](const Failure& f) { return app->Event_UnhandledException(f); });
}

WindowScope::~WindowScope() {
    // Windows are disposed and their deletions delivered while failures still reach the
    // application.
    Windows::DisposeAll();
    ReturnToLoop();
    SetFailureHandler({});
}

void WindowScope::ReturnToLoop() {
    QCoreApplication::sendPostedEvents();
    // A plain sendPostedEvents does not deliver deferred deletes; they need this explicit call.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace platform::testing

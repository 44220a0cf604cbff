#pragma once

#include "platform/app/Application.h"
#include "platform/errors/Exceptions.h"
#include "platform/errors/Ref.h"

#include <functional>
#include <vector>

namespace platform::testing {

// An application object that records its events and the failures it receives.
class TestApplication : public Application {
public:
    void Event_Open() override;
    void Event_Close() override;
    bool Event_UnhandledException(const Failure& failure) override;
    void Event_EnableMenuItems() override;

    std::function<void()> onOpen;
    std::function<void()> onClose;
    std::function<void()> onEnableMenuItems;
    bool handleFailures = true; // the answer of Event_UnhandledException

    int opens = 0;
    int closes = 0;
    int enablePasses = 0;
    std::vector<Failure> failures;
};

// Runs the application under a Runtime in this process until it quits and returns the exit
// code. A run still going after limitMs fails the test and is made to quit.
int RunToQuit(const Ref<Application>& app, int limitMs = 10000);

// For tests that work with windows without running the loop: failures go to the application,
// and every window is disposed of when the scope ends.
class WindowScope final {
public:
    explicit WindowScope(Ref<TestApplication> app = New<TestApplication>());
    ~WindowScope();
    WindowScope(const WindowScope&) = delete;
    WindowScope& operator=(const WindowScope&) = delete;

    TestApplication& App() { return *mApp; }
    // Delivers what is posted, deferred deletes included, as a return to the loop would.
    static void ReturnToLoop();

private:
    Ref<TestApplication> mApp;
};

} // namespace platform::testing

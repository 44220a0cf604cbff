/*
 * Checks the application layer built on Qt: TestApplication running Event_Open inside the event
 * loop, failures thrown by event handlers reaching the application, Quit closing windows and
 * ending game threads, and modal dialogs, message boxes and desktop services passing through test
 * hooks. Windows append their closing to a shared log that SetUp clears, so a test can check close
 * order. Tests schedule their later steps with QTimer on a QObject owned by the fixture, and
 * RunToQuit returns the run's exit code.
 */
#include "platform/app/Application.h"
#include "platform/app/Desktop.h"
#include "platform/app/MessageDialog.h"
#include "platform/app/Window.h"
#include "platform/app/Windows.h"
#include "platform/controls/PushButton.h"
#include "platform/errors/Dispatch.h"
#include "platform/testing/Harness.h"
#include "platform/testing/ModalHooks.h"
#include "platform/testing/TestApplication.h"
#include "platform/threads/Thread.h"

#include <QCoreApplication>
#include <QDate>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace platform;
using platform::testing::DesktopHooks;
using platform::testing::ModalHooks;
using platform::testing::RunToQuit;
using platform::testing::TestApplication;
using platform::testing::WindowScope;

namespace {

// Being a function-local static, the log is shared by every Logged window and onClose handler
// across all tests, which is why SetUp clears it.
std::vector<QString>& Log() {
    static std::vector<QString> log;
    return log;
}

class Logged : public Window {
public:
    explicit Logged(QString name, WindowLayout layout = {}) : Window(layout), mName(name) {}
    void Event_Close() override { Log().push_back(mName + QStringLiteral(" closed")); }
    // Every key press raises NilObjectException, so a test can send a failure through a real
    // event.
    bool Event_KeyDown(const QString&) override { throw NilObjectException(); }
    QString mName;
};

class Document final : public Logged {
public:
    Document() : Logged(QStringLiteral("document")) {}
    PushButton Button{*this, {.left = 10, .top = 10}};
};

class Dialog final : public Logged {
public:
    // Created hidden as a movable modal, so it shows only when ShowModal runs.
    Dialog() : Logged(QStringLiteral("dialog"), {.frame = Frame::MovableModal, .visible = false}) {}
};

class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override { Log().clear(); }
    QObject steps; // timers of one test die with it
};

} // namespace

TEST_F(ApplicationTest, EventOpenIsDeliveredByTheLoop) {
    auto app = New<TestApplication>();
    int loopLevel = -1;
    // A loop level of 1 shows that Event_Open ran from inside the event loop, not before it
    // started.
    app->onOpen = [&] { loopLevel = QThread::currentThread()->loopLevel(); };
    EXPECT_EQ(RunToQuit(app), 0);
    EXPECT_EQ(app->opens, 1);
    EXPECT_EQ(loopLevel, 1);
}

TEST_F(ApplicationTest, EventOpenEndingWithoutAWindowQuits) {
    struct Case {
        const char* what;
        bool opensWindow;
        bool fails;
        bool quitsAtOnce;
    };
    // ranOn is set only by a timer 50 ms after Event_Open, so it stays false when the run quits as
    // soon as Event_Open ends with no window open. A window left open keeps the run going until
    // that timer quits it, even after a failure.
    const Case cases[] = {
        {"returns, no window", false, false, true},
        {"fails, no window", false, true, true},
        {"fails after opening a window", true, true, false},
    };
    for (const Case& c : cases) {
        QObject caseSteps;
        auto app = New<TestApplication>();
        bool ranOn = false;
        app->onOpen = [&] {
            if (c.opensWindow)
                Windows::Get<Document>();
            QTimer::singleShot(50, &caseSteps, [&] {
                ranOn = true;
                Application::Quit();
            });
            if (c.fails)
                throw std::runtime_error("start-up failed");
        };
        EXPECT_EQ(RunToQuit(app), 0) << c.what;
        EXPECT_EQ(app->failures.size(), c.fails ? 1u : 0u) << c.what;
        EXPECT_EQ(app->closes, 1) << c.what;
        EXPECT_EQ(ranOn, !c.quitsAtOnce) << c.what;
    }
}

TEST_F(ApplicationTest, AFailingHandlerReachesTheApplicationAndTheLoopGoesOn) {
    auto app = New<TestApplication>();
    bool laterEventRan = false;
    app->onOpen = [&] {
        auto w = Windows::Get<Document>();
        w->Button.OnAction = [] { throw OutOfBoundsException(); };
        // The key press and the button click share one zero-delay step, and their failures must be
        // recorded in that order, key first.
        QTimer::singleShot(0, &steps, [] {
            auto doc = Windows::IfOpen<Document>();
            QTest::keyClick(doc->Content(), Qt::Key_A); // Event_KeyDown raises
            QTest::mouseClick(doc->Button.Widget(), Qt::LeftButton);
        });
        // Runs after both failures, which shows the loop kept going.
        QTimer::singleShot(30, &steps, [&] {
            laterEventRan = true;
            Application::Quit();
        });
    };
    EXPECT_EQ(RunToQuit(app), 0);
    ASSERT_EQ(app->failures.size(), 2u);
    EXPECT_EQ(app->failures[0].kind, FailureKind::NilObject);
    EXPECT_EQ(app->failures[1].kind, FailureKind::OutOfBounds);
    EXPECT_TRUE(laterEventRan);
}

TEST_F(ApplicationTest, AnUnhandledFailureEndsTheRunWithCodeOne) {
    auto app = New<TestApplication>();
    // With failure handling off, the first failure ends the run with exit code 1.
    app->handleFailures = false;
    bool laterEventRan = false;
    app->onOpen = [&] {
        Windows::Get<Document>();
        QTimer::singleShot(
            0, &steps, [] { QTest::keyClick(Windows::IfOpen<Document>()->Content(), Qt::Key_A); });
        // Due well after the failure, so it must never run once the run has ended.
        QTimer::singleShot(200, &steps, [&] { laterEventRan = true; });
    };
    EXPECT_EQ(RunToQuit(app), 1);
    EXPECT_EQ(app->failures.size(), 1u);
    EXPECT_FALSE(laterEventRan);
    EXPECT_EQ(app->closes, 0) << "no game code runs after a fatal failure";
    EXPECT_TRUE(Log().empty());
    // No window is left open once the run ends.
    EXPECT_EQ(Windows::OpenCount(), 0);
}

TEST_F(ApplicationTest, QuitFromInsideAModalLoopClosesEverythingNewestFirst) {
    auto app = New<TestApplication>();
    bool dialogClosedAfterModal = false;
    bool secondModalReturned = false;
    // Held weakly, so its expiry shows the thread object was released when the run ended.
    std::weak_ptr<Thread> worker;
    int workerSlices = 0;
    bool workerUnwound = false;
    int slicesAtClose = -1;
    int slicesAfterQuit = -1;
    app->onOpen = [&] {
        Windows::Get<Document>();
        auto thread = platform::testing::StartThread([&] {
            // The guard's destructor runs only if the endless loop's stack is unwound, so
            // workerUnwound records that the thread ended that way.
            struct Unwound {
                bool& flag;
                ~Unwound() { flag = true; }
            } guard{workerUnwound};
            for (;;) {
                ++workerSlices;
                Thread::Yield();
            }
        });
        worker = thread.Shared();
        auto dialog = Windows::Get<Dialog>();
        // Quit fires 30 ms later, while the dialog's modal loop is running.
        QTimer::singleShot(30, &steps, [] { Application::Quit(); });
        dialog->ShowModal();
        // Code after the modal call goes on and finds its windows closed.
        dialogClosedAfterModal = dialog->Closed();
        // A modal shown after Quit is expected to return at once.
        Windows::Get<Dialog>()->ShowModal();
        secondModalReturned = true;
        // Events still run here, game threads no longer do.
        for (int i = 0; i < 5; ++i)
            Application::DoEvents(5);
        // Worker slices counted after onClose must be zero: events still run in these DoEvents
        // calls, but the game thread no longer does.
        slicesAfterQuit = workerSlices - slicesAtClose;
    };
    app->onClose = [&] {
        Log().push_back(QStringLiteral("application closed"));
        slicesAtClose = workerSlices;
    };
    EXPECT_EQ(RunToQuit(app), 0);
    EXPECT_TRUE(dialogClosedAfterModal);
    EXPECT_TRUE(secondModalReturned);
    // The application closes first, then the windows newest first, so the dialog closes before the
    // document.
    const std::vector<QString> expected = {"application closed", "dialog closed",
                                           "document closed"};
    EXPECT_EQ(Log(), expected);
    EXPECT_GT(workerSlices, 0);
    EXPECT_EQ(slicesAfterQuit, 0);
    EXPECT_TRUE(workerUnwound) << "game threads end with the run";
    EXPECT_TRUE(worker.expired());
}

TEST_F(ApplicationTest, DoEventsRunsPendingEventsOrYieldsInAGameThread) {
    WindowScope scope;
    bool ran = false;
    // Queued so it runs only when events are processed, which DoEvents(-1) on the main thread must
    // do.
    QMetaObject::invokeMethod(
        &steps, [&] { ran = true; }, Qt::QueuedConnection);
    Application::DoEvents(-1);
    EXPECT_TRUE(ran);

    platform::testing::Harness harness;
    std::vector<int> order;
    // In a game thread DoEvents yields instead, so the second thread runs between the first
    // thread's 1 and 3.
    platform::testing::StartThread([&] {
        order.push_back(1);
        Application::DoEvents(-1);
        order.push_back(3);
    });
    platform::testing::StartThread([&] { order.push_back(2); });
    harness.RunFor(1000);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST_F(ApplicationTest, MessageBoxesAreAnsweredThroughTheModalHook) {
    WindowScope scope;
    // The hooks record each modal request and answer it with the index given to Answer, so no real
    // dialog opens.
    ModalHooks hooks;
    MsgBox(QStringLiteral("Error: \n1 = gone"));

    MessageDialog d;
    d.Message = QStringLiteral("Clear the list?");
    d.Explanation = QStringLiteral("It cannot be undone.");
    d.ActionButton.Caption = QStringLiteral("Clear");
    d.CancelButton.Visible = true;
    d.AlternateActionButton.Caption = QStringLiteral("Later");

    struct Case {
        bool alternateShown;
        int answer;
        MessageDialogButton* expected;
    };
    // Answers 0, 1 and 2 stand for the action, cancel and alternate buttons.
    const Case cases[] = {
        {false, 0, &d.ActionButton},
        {false, 1, &d.CancelButton},
        {false, 2, &d.CancelButton}, // a hidden button cannot be pressed
        {true, 2, &d.AlternateActionButton},
    };
    for (const Case& c : cases) {
        d.AlternateActionButton.Visible = c.alternateShown;
        hooks.Answer(c.answer);
        EXPECT_EQ(d.ShowModal(), c.expected) << "answer " << c.answer;
    }
    // One MsgBox and four ShowModal calls make five requests; the first dialog request lists an
    // empty third caption because the alternate button was hidden.
    ASSERT_EQ(hooks.Requests().size(), 5u);
    EXPECT_EQ(hooks.Requests()[0].kind, ModalRequest::Kind::MessageBox);
    EXPECT_EQ(hooks.Requests()[0].message, QStringLiteral("Error: \n1 = gone"));
    EXPECT_EQ(hooks.Requests()[1].explanation, QStringLiteral("It cannot be undone."));
    EXPECT_EQ(hooks.Requests()[1].choices, QStringList({"Clear", "Cancel", QString()}));

    // Both calls are refused in a game thread, and neither reaches the hooks, so the count stays
    // at five.
    EXPECT_EQ(platform::testing::RefusedInGameThread(
                  {[] { MsgBox(QStringLiteral("from a thread")); }, [&] { d.ShowModal(); }}),
              2);
    EXPECT_EQ(hooks.Requests().size(), 5u);
}

TEST_F(ApplicationTest, DesktopServicesAreHookableAndTheScreenIsTheMainOne) {
    // Without hooks, ShortDateText gives today in the system locale's short format.
    const QString today = QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
    EXPECT_EQ(ShortDateText(), today);
    {
        DesktopHooks hooks(QStringLiteral("3/4/05"));
        ShowURL(QStringLiteral("https://example.org/korvane"));
        // Inside the hooks' scope, URLs are recorded and the date text is the one passed in;
        // leaving the scope brings back the real date text.
        EXPECT_EQ(hooks.Urls(), QStringList({"https://example.org/korvane"}));
        EXPECT_EQ(ShortDateText(), QStringLiteral("3/4/05"));
    }
    EXPECT_EQ(ShortDateText(), today);

    // Screen 0 is the primary screen, and an index below 0 or equal to ScreenCount throws
    // OutOfBoundsException.
    const QRect main = QGuiApplication::primaryScreen()->geometry();
    const ScreenInfo screen = Screen(0);
    EXPECT_EQ(QRect(screen.Left, screen.Top, screen.Width, screen.Height), main);
    EXPECT_THROW(Screen(ScreenCount()), OutOfBoundsException);
    EXPECT_THROW(Screen(-1), OutOfBoundsException);
}

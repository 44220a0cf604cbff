/*
 * Tests the window registry and window lifecycle: Windows::Get opens at most one window per class
 * and returns the open one, IfOpen only looks, and Close runs Event_Close once, retires timers
 * first and unregisters the window. Probe subclasses record events and counts, and their hooks let
 * each test inject behaviour into open, close and mouse-down. Tests in the WindowsTest fixture
 * reset the construction counter and hold a WindowScope. The WindowsQuit tests instead run a
 * TestApplication through RunToQuit, closing windows from timers parented to a local QObject to
 * check when the program quits.
 */
#include "platform/app/Windows.h"
#include "platform/app/Application.h"
#include "platform/app/Desktop.h"
#include "platform/app/Window.h"
#include "platform/controls/PushButton.h"
#include "platform/controls/StaticText.h"
#include "platform/testing/Harness.h"
#include "platform/testing/ModalHooks.h"
#include "platform/testing/TestApplication.h"
#include "platform/timers/Timer.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace platform;
using platform::testing::ModalHooks;
using platform::testing::RunToQuit;
using platform::testing::TestApplication;
using platform::testing::WindowScope;

namespace {

// A window that records what happens to it; tests set the hooks they need.
class Probe : public Window {
public:
    // Counts every construction in made, so tests can tell a reused window from a new one; the
    // fixture's SetUp resets it.
    explicit Probe(WindowLayout layout = {}) : Window(layout) { ++made; }

    static inline int made = 0;
    std::vector<QString> log;
    int closes = 0;
    int mouseUps = 0;
    // Value Event_MouseDown returns; when it is false, the window does not get Event_MouseUp for
    // that click.
    bool answerMouseDown = false;
    std::vector<QString> keys;
    // Optional hooks run after the matching event is logged or counted; empty ones are skipped.
    std::function<void()> onOpen, onClose, onMouseDown;

    void Event_Open() override {
        log.push_back(QStringLiteral("open"));
        if (onOpen)
            onOpen();
    }
    void Event_Close() override {
        ++closes;
        log.push_back(QStringLiteral("close"));
        if (onClose)
            onClose();
    }
    bool Event_KeyDown(const QString& key) override {
        keys.push_back(key);
        // Returning true claims every key, so keys holds each key that reached Event_KeyDown, in
        // arrival order.
        return true;
    }
    bool Event_MouseDown(int, int) override {
        if (onMouseDown)
            onMouseDown();
        return answerMouseDown;
    }
    void Event_MouseUp(int, int) override { ++mouseUps; }
};

// Distinct classes: the registry keeps one window per class.
class ProbeA final : public Probe {};
class ProbeB final : public Probe {};

// Layout for windows that must stay hidden until a test shows them, as HiddenProbe does for the
// modal tests.
WindowLayout Hidden() {
    WindowLayout layout;
    layout.visible = false;
    return layout;
}

class HiddenProbe final : public Probe {
public:
    HiddenProbe() : Probe(Hidden()) {}
};

// A key poll as the cut scenes have it: a 1 ms timer whose action closes the window.
class PollingWindow final : public Probe {
public:
    // Each tick closes the window, so a tick after Close would push polls above one; the close
    // hook samples Poll.Retired() so the test can check the timer was retired before Event_Close
    // ran.
    PollingWindow() {
        AddTimer(Poll);
        Poll.OnAction = [this] {
            ++polls;
            Close();
        };
        Poll.SetPeriod(1);
        Poll.SetMode(2);
        onClose = [this] { pollRetiredAtClose = Poll.Retired(); };
    }
    Timer Poll;
    int polls = 0;
    bool pollRetiredAtClose = false;
};

// The window's own layout of controls, for the open order.
class OrderedWindow final : public Probe {
public:
    // Logs layout in the constructor, before the controls' OnOpen hooks and Event_Open add their
    // entries; the open hook also logs whether the registry already returns this window and
    // whether it is visible yet.
    OrderedWindow() {
        log.push_back(QStringLiteral("layout"));
        First.OnOpen = [this] { log.push_back(QStringLiteral("first control")); };
        Second.OnOpen = [this] { log.push_back(QStringLiteral("second control")); };
        onOpen = [this] {
            log.push_back(Windows::IfOpen<OrderedWindow>().Get() == this
                              ? QStringLiteral("registered")
                              : QStringLiteral("unknown"));
            log.push_back(Visible() ? QStringLiteral("shown") : QStringLiteral("not shown"));
        };
    }
    // Controls declared in this order open in this order, which the expected log relies on.
    StaticText First{*this, {.left = 0, .top = 0}};
    StaticText Second{*this, {.left = 0, .top = 30}};
};

class WindowsTest : public ::testing::Test {
protected:
    // made is static, so it is reset before each test to count only the windows that test
    // constructs.
    void SetUp() override { Probe::made = 0; }
    WindowScope scope;
};

// Sends a full left click, press then release, to the content area at the given point, 10,10 by
// default.
void ClickContent(Window& window, QPoint at = {10, 10}) {
    QTest::mousePress(window.Content(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(window.Content(), Qt::LeftButton, Qt::NoModifier, at);
}

} // namespace

TEST_F(WindowsTest, GetLaysOutRegistersOpensControlsThenWindowThenShows) {
    // Expected order: constructor, controls in declaration order, then Event_Open, which already
    // finds the window registered but not yet visible; it becomes visible only after Event_Open
    // returns.
    auto w = Windows::Get<OrderedWindow>();
    const std::vector<QString> expected = {"layout", "first control", "second control",
                                           "open",   "registered",    "not shown"};
    EXPECT_EQ(w->log, expected);
    EXPECT_TRUE(w->Visible());
    EXPECT_EQ(Windows::Get<OrderedWindow>().Get(), w.Get()); // the open one, not a new one
    EXPECT_EQ(Probe::made, 1);
}

TEST_F(WindowsTest, IfOpenNeverCreates) {
    EXPECT_FALSE(Windows::IfOpen<ProbeA>());
    EXPECT_EQ(Probe::made, 0);

    auto first = Windows::Get<ProbeA>();
    // Get on an open class returns that instance; another class has no entry until it is asked for
    // with Get.
    EXPECT_EQ(Windows::IfOpen<ProbeA>().Get(), first.Get());
    EXPECT_FALSE(Windows::IfOpen<ProbeB>()) << "one window per class";

    // Closing removes the class's entry, so IfOpen reports nothing and the next Get constructs a
    // new ProbeA, raising made to 2.
    first->Close();
    EXPECT_FALSE(Windows::IfOpen<ProbeA>());
    EXPECT_EQ(Probe::made, 1);

    auto second = Windows::Get<ProbeA>();
    EXPECT_NE(second.Get(), first.Get()) << "a closed window is never handed out again";
    EXPECT_EQ(Probe::made, 2);
}

TEST_F(WindowsTest, CloseTwiceRunsEventCloseOnce) {
    auto w = Windows::Get<ProbeA>();
    EXPECT_EQ(Windows::OpenCount(), 1);
    // The second Close does nothing: Event_Close runs once and the open count goes from 1 to 0.
    w->Close();
    w->Close();
    EXPECT_EQ(w->closes, 1);
    EXPECT_TRUE(w->Closed());
    EXPECT_FALSE(w->Visible());
    EXPECT_EQ(Windows::OpenCount(), 0);
}

TEST_F(WindowsTest, TimersAreRetiredBeforeEventCloseSoAFastPollClosesOnce) {
    platform::testing::Harness harness;
    auto w = Windows::Get<PollingWindow>();
    // Runs the loop through the harness long enough for the 1 ms poll to fire many times if it
    // were still live; only one poll may be seen.
    harness.RunFor(200000);
    EXPECT_EQ(w->polls, 1) << "the poll fired again after the window closed";
    EXPECT_EQ(w->closes, 1);
    EXPECT_TRUE(w->pollRetiredAtClose);
}

TEST_F(WindowsTest, ShowAndShowModalAfterCloseDoNothing) {
    ModalHooks hooks;
    auto w = Windows::Get<ProbeA>();
    w->Close();
    // After Close, neither Show nor ShowModal makes the window visible, and no modal loop is
    // reported to the hooks.
    w->Show();
    EXPECT_FALSE(w->Visible());
    w->ShowModal(); // would wait for ever if it ran a loop
    EXPECT_FALSE(w->Visible());
    EXPECT_EQ(hooks.ModalWindows(), 0);
    EXPECT_EQ(w->closes, 1);
}

TEST_F(WindowsTest, ClosingFromItsOwnHandlerKeepsTheWindowUntilTheLoopIsBack) {
    std::weak_ptr<Window> watched;
    bool aliveAfterEvents = false;
    {
        auto w = Windows::Get<ProbeA>();
        watched = w.Shared();
        Probe* raw = w.Get();
        // The handler closes the window inside its own mouse-down event, then keeps using its
        // members and runs a nested event turn; the window must survive both.
        raw->onMouseDown = [raw, &watched, &aliveAfterEvents] {
            raw->Close();
            raw->log.push_back(QStringLiteral("after close")); // members still usable
            Application::DoEvents(-1);                         // a nested turn must not free it
            aliveAfterEvents = !watched.expired();
            raw->log.push_back(QStringLiteral("after events"));
        };
    }
    // lock() yields a temporary shared_ptr released at the end of this statement, so during the
    // click only the registry holds the window.
    Window* raw = watched.lock().get(); // no reference of the test's own during the click
    ClickContent(*raw);
    EXPECT_TRUE(aliveAfterEvents);
    // Only once control goes back to the loop may the registry release the closed window, which
    // frees it here.
    WindowScope::ReturnToLoop();
    EXPECT_TRUE(watched.expired()) << "the registry still holds a closed window";
}

TEST_F(WindowsTest, AFiberHoldingAClosedWindowKeepsItClosedAndSilent) {
    auto w = Windows::Get<ProbeA>();
    w->Close();
    WindowScope::ReturnToLoop();
    // After ReturnToLoop the registry has dropped the closed window, so w is its last holder; Show
    // and a click on it must still have no effect.
    ASSERT_EQ(w.UseCount(), 1) << "only this test holds it now";
    w->Show();
    ClickContent(*w);
    EXPECT_FALSE(w->Visible());
    EXPECT_EQ(w->closes, 1);
    EXPECT_EQ(w->mouseUps, 0);
}

TEST_F(WindowsTest, MouseUpFollowsOnlyATrueMouseDown) {
    // Each pass closes its window so the next Get constructs a fresh ProbeA with no mouse-ups
    // counted.
    for (bool answer : {true, false}) {
        auto w = Windows::Get<ProbeA>();
        w->answerMouseDown = answer;
        ClickContent(*w);
        EXPECT_EQ(w->mouseUps, answer ? 1 : 0) << "mouse-down answered " << answer;
        w->Close();
    }
}

TEST_F(WindowsTest, KeysReachEventKeyDownWithTheirCharacterAutoRepeatIncluded) {
    auto w = Windows::Get<ProbeA>();
    // keyClick sends a press and a release, and only the press reaches Event_KeyDown, so each
    // click adds one entry.
    QTest::keyClick(w->Content(), Qt::Key_A, Qt::NoModifier);
    // A hand-built press with autorepeat set and text "a"; it must be delivered like a first
    // press.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"), true);
    QCoreApplication::sendEvent(w->Content(), &repeat);
    QTest::keyClick(w->Content(), Qt::Key_Left, Qt::NoModifier);
    const std::vector<QString> expected = {"a", "a", QString(QChar(28))};
    EXPECT_EQ(w->keys, expected);
}

TEST_F(WindowsTest, ReturnAndEscapePressTheDefaultAndCancelButtonsWhenThereAreSome) {
    struct Case {
        bool isDefault, isCancel;
        Qt::Key key;
        bool pressed; // else the key reaches Event_KeyDown
    };
    // Return and Enter press a default button, Escape presses a cancel button, and a button that
    // is both answers either key; in every other case the key goes to Event_KeyDown instead.
    const Case cases[] = {
        {true, false, Qt::Key_Return, true},   {true, false, Qt::Key_Enter, true},
        {true, false, Qt::Key_Escape, false},  {false, true, Qt::Key_Escape, true},
        {false, true, Qt::Key_Return, false},  {false, false, Qt::Key_Return, false},
        {false, false, Qt::Key_Escape, false}, {true, true, Qt::Key_Escape, true},
        {true, true, Qt::Key_Return, true},
    };
    for (const Case& c : cases) {
        class Dialog final : public Probe {
        public:
            PushButton Button{*this, {.left = 10, .top = 10, .width = 80}};
        };
        auto w = Windows::Get<Dialog>();
        w->Button.SetDefault(c.isDefault);
        w->Button.SetCancel(c.isCancel);
        int presses = 0;
        w->Button.OnAction = [&presses] { ++presses; };
        QTest::keyClick(w->Content(), c.key);
        SCOPED_TRACE(::testing::Message() << "default " << c.isDefault << ", cancel " << c.isCancel
                                          << ", key " << std::hex << c.key);
        EXPECT_EQ(presses, c.pressed ? 1 : 0);
        EXPECT_EQ(w->keys.size(), c.pressed ? 0u : 1u);
        // Closing lets the next pass's Get build a new Dialog instead of returning this one with
        // its default and cancel flags already set.
        w->Close();
    }
}

TEST_F(WindowsTest, WindowManagerCloseNeedsACloseBox) {
    for (bool closeBox : {true, false}) {
        class Boxed final : public Probe {
        public:
            explicit Boxed(bool box)
                : Probe([box] {
                      WindowLayout l;
                      l.closeBox = box;
                      return l;
                  }()) {}
        };
        // New builds the window without Windows::Get; it is shown before the window manager's
        // close request goes to its top-level widget.
        auto w = New<Boxed>(closeBox);
        w->Show();
        QCloseEvent event;
        QCoreApplication::sendEvent(w->TopLevel(), &event);
        EXPECT_EQ(w->Closed(), closeBox);
        EXPECT_EQ(w->closes, closeBox ? 1 : 0);
        EXPECT_EQ(w->Visible(), !closeBox);
        // With a close box this Close does nothing more; without one it shuts the still-visible
        // window before the next pass.
        w->Close();
    }
}

TEST_F(WindowsTest, PlacementCentresWithTruncatedHalves) {
    class Parent final : public Probe {
    public:
        // The ParentWindow cases centre on this window: left 10, top 20, 100 wide and 300 high.
        Parent() : Probe({.left = 10, .top = 20, .width = 100, .height = 300}) {}
    };
    struct Case {
        Placement placement;
        int width, height;
        int left, top;
    };
    const ScreenInfo screen = Screen(0);
    // For 51 by 101, left is 10 + (100 - 51) / 2 = 10 + 24 and top is 20 + (300 - 101) / 2 = 20 +
    // 99; for 301 wide, (100 - 301) / 2 is -201 / 2, truncated to -100; Default keeps the layout's
    // own 7 and 9.
    const Case cases[] = {
        // (W - w) / 2 with a half truncated, toward zero when the window is larger.
        {Placement::MainScreen, 301, 201, screen.Left + (screen.Width - 301) / 2,
         screen.Top + (screen.Height - 201) / 2},
        {Placement::ParentWindow, 51, 101, 10 + 24, 20 + 99},
        {Placement::ParentWindow, 301, 11, 10 - 100, 20 + 144},
        {Placement::Default, 50, 50, 7, 9},
    };
    // An odd difference makes the main-screen case depend on the half being truncated rather than
    // rounded up.
    ASSERT_EQ((screen.Width - 301) % 2, 1) << "the case needs an odd difference";
    // The parent is opened before the placed windows are built, since each position is checked
    // straight after construction while the window is still hidden.
    Windows::Get<Parent>();
    for (const Case& c : cases) {
        auto w = New<Probe>(WindowLayout{.left = 7,
                                         .top = 9,
                                         .width = c.width,
                                         .height = c.height,
                                         .visible = false,
                                         .placement = c.placement});
        EXPECT_EQ(w->Left(), c.left) << "width " << c.width;
        EXPECT_EQ(w->Top(), c.top) << "height " << c.height;
        EXPECT_EQ(w->Width(), c.width);
        EXPECT_EQ(w->Height(), c.height);
    }
}

TEST_F(WindowsTest, ShowModalWaitsUntilTheWindowClosesOrHides) {
    for (bool hide : {false, true}) {
        ModalHooks hooks;
        auto w = Windows::Get<HiddenProbe>();
        // A timer of the modal window itself ends the wait: timers run inside the loop.
        QObject steps;
        // The hook receives the modal window, and timers owned by steps run inside its loop: the
        // 20 ms one ends the wait, the 5000 ms one fails the test if the loop has not returned,
        // and both are cancelled when steps is destroyed.
        hooks.OnModalWindow([hide, &steps](Window& modal) {
            QTimer::singleShot(20, &steps, [&modal, hide] { hide ? modal.Hide() : modal.Close(); });
            QTimer::singleShot(5000, &steps, [&modal] {
                ADD_FAILURE() << "the modal loop outlived its window";
                modal.Close();
            });
        });
        w->ShowModal();
        EXPECT_EQ(hooks.ModalWindows(), 1);
        EXPECT_FALSE(w->Visible());
        // Hiding ends the wait but leaves the window open, so only the close case reports Closed;
        // the final Close then shuts the hidden one.
        EXPECT_EQ(w->Closed(), !hide);
        w->Close();
    }
}

TEST_F(WindowsTest, ModalLoopsRefuseToRunInAGameThread) {
    auto w = Windows::Get<HiddenProbe>();
    // RefusedInGameThread returns how many of the given actions were refused, here the single
    // ShowModal, which must also leave the window hidden.
    EXPECT_EQ(platform::testing::RefusedInGameThread({[&] { w->ShowModal(); }}), 1);
    EXPECT_FALSE(w->Visible());
}

TEST_F(WindowsTest, FrontIsTheVisibleWindowShownLast) {
    auto a = Windows::Get<ProbeA>();
    auto b = Windows::Get<ProbeB>();
    // b was shown after a, so it is in front; reshowing a brings it forward, hiding a hands the
    // front back to b, and once b is closed the only open window is hidden, so Front is null.
    EXPECT_EQ(Windows::Front().Get(), b.Get());
    a->Show();
    EXPECT_EQ(Windows::Front().Get(), a.Get());
    a->Hide();
    EXPECT_EQ(Windows::Front().Get(), b.Get());
    b->Close();
    EXPECT_FALSE(Windows::Front()) << "a hidden window is not in front";
    EXPECT_EQ(Windows::OpenCount(), 1) << "but it still counts as open";
}

// Quitting, with the real loop in this process.

TEST(WindowsQuit, LastCloseWithAutoQuitQuitsOnce) {
    // With AutoQuit, the last close at 20 ms, after ProbeB is reopened and closed in that same
    // turn, quits before the 200 ms timer; without it that timer quits, and the second Quit must
    // not close the application again.
    for (bool autoQuit : {true, false}) {
        QObject steps; // cancels what did not fire when this run ends
        auto app = New<TestApplication>();
        bool quitExplicitly = false;
        app->onOpen = [&] {
            app->AutoQuit = autoQuit;
            Windows::Get<ProbeA>();
            Windows::Get<ProbeB>();
            QTimer::singleShot(10, &steps, [] { Windows::IfOpen<ProbeB>()->Close(); });
            QTimer::singleShot(20, &steps, [] {
                Windows::IfOpen<ProbeA>()->Close();
                Windows::Get<ProbeB>()->Close(); // open and close again in the quit's turn
            });
            QTimer::singleShot(200, &steps, [&] {
                quitExplicitly = true;
                Application::Quit();
                Application::Quit();
            });
        };
        // RunToQuit returns 0 in both modes, the application closes exactly once, and no window
        // stays open.
        EXPECT_EQ(RunToQuit(app), 0);
        EXPECT_EQ(app->closes, 1) << "AutoQuit " << autoQuit;
        EXPECT_EQ(quitExplicitly, !autoQuit);
        EXPECT_EQ(Windows::OpenCount(), 0);
    }
}

TEST(WindowsQuit, AHiddenWindowKeepsTheProgram) {
    QObject steps;
    auto app = New<TestApplication>();
    int openWhenQuitting = -1;
    app->onOpen = [&] {
        app->AutoQuit = true;
        // ProbeA is hidden but open, so closing ProbeB at 10 ms must not trigger AutoQuit; closing
        // ProbeA at 100 ms is the last close, and the close hook then sees no window open.
        Windows::Get<ProbeA>()->Hide();
        Windows::Get<ProbeB>();
        QTimer::singleShot(10, &steps, [] { Windows::IfOpen<ProbeB>()->Close(); });
        QTimer::singleShot(100, &steps, [&] {
            EXPECT_EQ(app->closes, 0) << "quit with a hidden window open";
            Windows::IfOpen<ProbeA>()->Close();
        });
    };
    app->onClose = [&] { openWhenQuitting = Windows::OpenCount(); };
    EXPECT_EQ(RunToQuit(app), 0);
    EXPECT_EQ(app->closes, 1);
    EXPECT_EQ(openWhenQuitting, 0);
}

TEST(WindowsQuit, ShowThenCloseHandOverNeverQuits) {
    // The launch window's way: show the next window, then close this one.
    QObject steps;
    auto app = New<TestApplication>();
    bool handedOver = false;
    app->onOpen = [&] {
        app->AutoQuit = true;
        auto launch = Windows::Get<PollingWindow>();
        // Replaces the constructor's poll action: ProbeB opens before the launch window closes, so
        // there is always an open window and AutoQuit never fires during the hand-over.
        launch->Poll.OnAction = [&handedOver, w = launch.Get()] {
            Windows::Get<ProbeB>();
            w->Close();
            handedOver = true;
        };
        QTimer::singleShot(100, &steps, [&] {
            EXPECT_EQ(app->closes, 0) << "quit during the hand-over";
            Windows::IfOpen<ProbeB>()->Close();
        });
    };
    EXPECT_EQ(RunToQuit(app), 0);
    EXPECT_TRUE(handedOver);
    EXPECT_EQ(app->closes, 1);
}

/*
 * Tests how a menu bar shared by document windows routes commands. Automatic items are enabled by
 * an enabling pass, shortcuts and clicks go to the front window's handlers first and then to the
 * application's, disabled items block both, and a modal window in front hides the document
 * windows' commands. MakeBar builds a fixed two-menu bar. SharedBar keeps it in a static so the
 * layouts from DocumentWithBar can name it; the fixture installs it on the application before each
 * test and drops it afterwards. CommandWindow counts commands, enabling passes and plain key
 * presses per window, so each test can see which handler ran.
 */
#include "platform/app/Application.h"
#include "platform/app/MenuBar.h"
#include "platform/app/Window.h"
#include "platform/app/Windows.h"
#include "platform/testing/Harness.h"
#include "platform/testing/ModalHooks.h"
#include "platform/testing/TestApplication.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>

using namespace platform;
using platform::testing::ModalHooks;
using platform::testing::RunToQuit;
using platform::testing::TestApplication;
using platform::testing::WindowScope;

namespace {

// With autoEnable false the enabling pass leaves the item alone and only SetEnabled changes it, as
// the first test checks with mnuManual.
Ref<MenuItem> MakeItem(const char* name, const char* text, const char* shortcut,
                       MenuItem::Kind kind = MenuItem::Kind::Plain, bool autoEnable = true) {
    auto item = New<MenuItem>(kind);
    item->SetName(QString::fromLatin1(name));
    item->SetText(QString::fromLatin1(text));
    item->SetShortcut(QString::fromLatin1(shortcut));
    item->SetAutoEnable(autoEnable);
    return item;
}

// Game: New Game (Cmd+N), -, Exit (Cmd+Q). Options: Pause (Cmd+P), Manual (Cmd+M, not automatic).
Ref<MenuBar> MakeBar() {
    auto bar = New<MenuBar>();
    // A menu is itself a MenuItem; its children are appended by looking it up by name on the bar.
    auto game = MakeItem("FileMenu", "&Game", "", MenuItem::Kind::Plain, true);
    bar->Append(game);
    bar->Child(QStringLiteral("FileMenu"))->Append(MakeItem("mnuNewGame", "New Game", "Cmd+N"));
    bar->Child(QStringLiteral("FileMenu"))
        ->Append(MakeItem("mnuDash", "-", "", MenuItem::Kind::Separator));
    bar->Child(QStringLiteral("FileMenu"))
        ->Append(MakeItem("FileQuit", "E&xit", "Cmd+Q", MenuItem::Kind::Quit));
    auto options = MakeItem("Options", "&Options", "");
    bar->Append(options);
    options->Append(MakeItem("mnuPause", "Pause", "Cmd+P"));
    options->Append(MakeItem("mnuManual", "Manual", "Cmd+M", MenuItem::Kind::Plain, false));
    return bar;
}

// A window that answers the commands it is given and counts them.
class CommandWindow : public Window {
public:
    explicit CommandWindow(WindowLayout layout) : Window(layout) {}

    void Answer(const char* item, bool result = true) {
        // The handler counts the command under the item's text and returns result; the tests use
        // false to check that the command then also reaches the application.
        AddMenuHandler(QString::fromLatin1(item), [this, item, result] {
            ++commands[item];
            return result;
        });
    }
    // Counts how often the enabling pass reaches this window; the tests use it to show that only
    // the front window takes part.
    void Event_EnableMenuItems() override { ++enablePasses; }
    // Counts key presses the window receives as keys rather than as used shortcuts.
    bool Event_KeyDown(const QString&) override {
        ++keys;
        return true;
    }

    std::map<std::string, int> commands;
    int enablePasses = 0;
    int keys = 0;
};

// A function-local static so the fixture and every window layout share one bar; the fixture resets
// it after each test so the next test builds a fresh one.
Ref<MenuBar>& SharedBar() {
    static Ref<MenuBar> bar;
    return bar;
}

WindowLayout DocumentWithBar() {
    WindowLayout layout;
    // Copies the reference current at the call, so a window must be built after the fixture has
    // set SharedBar, as every test here does.
    layout.menuBar = SharedBar();
    return layout;
}

class GameWindow final : public CommandWindow {
public:
    GameWindow() : CommandWindow(DocumentWithBar()) {}
};
class OtherGameWindow final : public CommandWindow {
public:
    OtherGameWindow() : CommandWindow(DocumentWithBar()) {}
};
class ModalBox final : public CommandWindow {
public:
    // Its layout names no menu bar, which the bar test checks by finding no QMenuBar under its top
    // level.
    ModalBox() : CommandWindow({.frame = Frame::ModalDialog, .closeBox = false}) {}
};

class MenusTest : public ::testing::Test {
protected:
    MenusTest() {
        // Set before any window exists so DocumentWithBar picks up this bar.
        SharedBar() = MakeBar();
        app().SetMenuBar(SharedBar());
    }
    // Dropping the reference here keeps one test's bar out of the next test.
    ~MenusTest() override { SharedBar().Reset(); }

    TestApplication& app() { return scope.App(); }
    MenuItem& item(const char* name) { return *SharedBar()->Child(QString::fromLatin1(name)); }
    int appCommands(const char* name) { return appCalls[name]; }
    void AppAnswers(const char* name, bool result = true) {
        // Keyed by the name's text like Answer; the tests clear appCalls themselves when they need
        // a fresh count.
        app().AddMenuHandler(QString::fromLatin1(name), [this, name, result] {
            ++appCalls[name];
            return result;
        });
    }
    // Qt::Key_A is the code of 'A' and the letters follow in order, so key - Qt::Key_A + 1 gives 1
    // for A and 16 for P. autoRepeat marks presses that come from a held key.
    static void Press(Window& w, Qt::Key key, bool autoRepeat = false) {
        // Control and a letter type the letter's control character.
        const QString text(QChar(key - Qt::Key_A + 1));
        QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier, text, autoRepeat);
        // Sent straight to the given window's content, so that window receives the key even when
        // another window is in front.
        QCoreApplication::sendEvent(w.Content(), &press);
    }

    WindowScope scope;
    std::map<std::string, int> appCalls;
};

} // namespace

TEST_F(MenusTest, AutomaticItemsAreEnabledExactlyWhenTheFrontWindowOrTheApplicationBindsThem) {
    // The window got later ends in front, so here front is on top and back lies behind it.
    auto back = Windows::Get<OtherGameWindow>();
    back->Answer("mnuNewGame"); // bound only behind the front window
    auto front = Windows::Get<GameWindow>();
    front->Answer("mnuPause");
    AppAnswers("FileQuit");
    item("mnuManual").SetEnabled(false); // not automatic: keeps what it was given

    // The pass sets each automatic item from the bindings of the front window and the application
    // only, and calls the enabling hook on just those two, as the pass counts show.
    EnableMenuItems();
    const std::map<const char*, bool> expected = {
        {"mnuPause", true},    // the front window binds it
        {"FileQuit", true},    // the application binds it
        {"mnuNewGame", false}, // a window behind binds it
        {"mnuManual", false},  // set by hand
        {"FileMenu", true},    // menus stay usable
    };
    for (const auto& [name, enabled] : expected)
        EXPECT_EQ(item(name).Enabled(), enabled) << name;
    EXPECT_EQ(app().enablePasses, 1);
    EXPECT_EQ(front->enablePasses, 1);
    EXPECT_EQ(back->enablePasses, 0);

    // The other window in front changes the answer.
    back->Show();
    // back was shown before this pass, so it is now in front and its binding decides instead of
    // front's.
    EnableMenuItems();
    EXPECT_TRUE(item("mnuNewGame").Enabled());
    EXPECT_FALSE(item("mnuPause").Enabled());
}

TEST_F(MenusTest, OpeningAMenuRunsTheEnablingPass) {
    auto w = Windows::Get<GameWindow>();
    w->Answer("mnuPause");
    item("mnuPause").SetEnabled(false);
    // Emits the signal Qt sends just before a menu opens; the pass it starts re-enables the item
    // the window binds.
    emit item("Options").Menu()->aboutToShow();
    EXPECT_TRUE(item("mnuPause").Enabled());
    EXPECT_EQ(app().enablePasses, 1);
}

TEST_F(MenusTest, ShortcutsGoToTheFrontWindow) {
    auto a = Windows::Get<GameWindow>();
    auto b = Windows::Get<OtherGameWindow>();
    a->Answer("mnuPause");
    b->Answer("mnuPause");

    // b was got last, so it is the front window here.
    QTest::keyClick(b->Content(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(b->commands["mnuPause"], 1);
    EXPECT_EQ(a->commands["mnuPause"], 0);

    a->Show();
    Press(*b, Qt::Key_P); // wherever the key lands, the front window answers
    EXPECT_EQ(a->commands["mnuPause"], 1);
    EXPECT_EQ(b->commands["mnuPause"], 1);
    EXPECT_EQ(a->keys + b->keys, 0) << "a used shortcut is not a key for the window";
}

TEST_F(MenusTest, AHeldShortcutActsOnce) {
    auto w = Windows::Get<GameWindow>();
    w->Answer("mnuPause");
    Press(*w, Qt::Key_P);
    // The two presses marked as auto-repeat count as the key being held, so only the first runs
    // the command.
    Press(*w, Qt::Key_P, true);
    Press(*w, Qt::Key_P, true);
    EXPECT_EQ(w->commands["mnuPause"], 1);
}

TEST_F(MenusTest, FalsePassesTheCommandFromTheFrontWindowToTheApplication) {
    // One round with the front window answering true and one answering false; true ends the
    // command at the window, false passes it on to the application.
    for (bool frontAnswer : {true, false}) {
        auto w = Windows::Get<GameWindow>();
        w->Answer("mnuPause", frontAnswer);
        appCalls.clear();
        AppAnswers("mnuPause");
        item("mnuPause").Action()->trigger(); // a click in the menu
        EXPECT_EQ(w->commands["mnuPause"], 1);
        EXPECT_EQ(appCommands("mnuPause"), frontAnswer ? 0 : 1) << "front answered " << frontAnswer;
        // Closed so the next round's window is a new front window with its own counts.
        w->Close();
    }
}

TEST_F(MenusTest, DisabledItemsIgnoreShortcutsAndClicks) {
    auto back = Windows::Get<OtherGameWindow>();
    back->Answer("mnuNewGame");
    auto front = Windows::Get<GameWindow>();
    AppAnswers("mnuManual");
    // mnuManual is not automatic, so this setting holds through any pass.
    item("mnuManual").SetEnabled(false);
    // A stale enabled state must not let the command through: the pass runs first.
    item("mnuNewGame").SetEnabled(true);

    // N is bound only by the window behind, so the pass run before the shortcut disables it and
    // the press stays a key. M is disabled by hand, so it stays a key as well.
    Press(*front, Qt::Key_N);
    Press(*front, Qt::Key_M);
    // A triggered action is refused the same way as a shortcut for a disabled item.
    item("mnuNewGame").Action()->trigger();
    EXPECT_EQ(back->commands["mnuNewGame"], 0);
    EXPECT_EQ(appCommands("mnuManual"), 0);
    EXPECT_EQ(front->keys, 2) << "an unused shortcut stays a key for the window";
}

TEST_F(MenusTest, AModalWindowInFrontDisablesTheGameWindowsItems) {
    auto game = Windows::Get<GameWindow>();
    game->Answer("mnuPause");
    AppAnswers("FileQuit");
    auto box = Windows::Get<ModalBox>();
    // Getting the modal box puts it in front, so the pass and shortcuts consult it rather than the
    // game window.
    ASSERT_EQ(Windows::Front().Get(), box.Get());

    Press(*game, Qt::Key_P);
    EXPECT_EQ(game->commands["mnuPause"], 0);
    EXPECT_FALSE(item("mnuPause").Enabled());
    EXPECT_TRUE(item("FileQuit").Enabled()) << "the application's own items stay";

    // With the box closed the game window is in front again and its binding works.
    box->Close();
    Press(*game, Qt::Key_P);
    EXPECT_EQ(game->commands["mnuPause"], 1);
}

TEST_F(MenusTest, EveryDocumentWindowNamingTheBarShowsTheSameActions) {
    auto a = Windows::Get<GameWindow>();
    auto b = Windows::Get<OtherGameWindow>();
    auto box = Windows::Get<ModalBox>();
    // Every document window's bar must show the shared bar's two top-level actions, in order.
    const QList<QAction*> expected = {item("FileMenu").Action(), item("Options").Action()};
    for (Window* w : {static_cast<Window*>(a.Get()), static_cast<Window*>(b.Get())}) {
        // findChild searches the whole widget tree under the top level for a QMenuBar.
        auto* bar = w->TopLevel()->findChild<QMenuBar*>();
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->actions(), expected);
        EXPECT_GE(w->Content()->y(), bar->height()) << "the bar sits above the content";
    }
    EXPECT_EQ(box->TopLevel()->findChild<QMenuBar*>(), nullptr);
    // Three actions in the Game menu: New Game, the separator and Exit.
    EXPECT_EQ(item("FileMenu").Menu()->actions().size(), 3);
    EXPECT_TRUE(item("mnuDash").Action()->isSeparator());
    // "Cmd" in the shortcut text is read as Qt::CTRL, which Qt maps to the Command key on macOS.
    EXPECT_EQ(item("mnuPause").KeySequence(), QKeySequence(Qt::CTRL | Qt::Key_P));
}

TEST_F(MenusTest, PopUpReturnsTheChosenItemOrNull) {
    // ModalHooks records each pop-up request with its choices and answers requests from the
    // answers set on it. Only one answer is set here, so the second PopUp returns null.
    ModalHooks hooks;
    auto levels = New<MenuItem>();
    for (int i = 1; i <= 3; ++i) {
        auto level = New<MenuItem>();
        level->SetText(QStringLiteral("Level %1").arg(i));
        levels->Append(level);
    }
    hooks.AnswerPopUp(QStringLiteral("Level 2"));
    // The answer matches an item by its text, so "Level 2" returns the second item, Item(1).
    Ref<MenuItem> chosen = levels->PopUp();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen.Get(), levels->Item(1).Get());
    EXPECT_FALSE(levels->PopUp()) << "dismissed";
    ASSERT_EQ(hooks.Requests().size(), 2u);
    EXPECT_EQ(hooks.Requests()[0].choices, QStringList({"Level 1", "Level 2", "Level 3"}));
    // Three items, at indexes 0 to 2.
    EXPECT_THROW(levels->Item(3), OutOfBoundsException);

    // A PopUp issued through the game-thread helper must be refused, and the helper counts one
    // refusal.
    EXPECT_EQ(platform::testing::RefusedInGameThread({[&] { levels->PopUp(); }}), 1);
}

// Runs without the fixture because it builds its own application and bar and runs the application
// until it quits.
TEST(MenusQuit, AQuitItemQuitsUnlessAHandlerAnswersIt) {
    for (bool answered : {false, true}) {
        // steps is the context object of both timers, so they are dropped with it at the end of
        // each round.
        QObject steps;
        SharedBar() = MakeBar();
        auto app = New<TestApplication>();
        app->SetMenuBar(SharedBar());
        int handlerCalls = 0;
        // Returning true answers Quit, so the application keeps running; returning false lets the
        // Quit item quit.
        app->AddMenuHandler(QStringLiteral("FileQuit"), [&] {
            ++handlerCalls;
            return answered;
        });
        bool stillRunning = false;
        app->onOpen = [&] {
            Windows::Get<GameWindow>();
            // Fires on the first turn of the event loop after the window opens, acting as a click
            // on Exit.
            QTimer::singleShot(0, &steps, [] {
                SharedBar()->Child(QStringLiteral("FileQuit"))->Action()->trigger();
            });
            // If the application still runs 100 ms later, the handler answered Quit. This timer
            // records that and quits, so RunToQuit returns in both rounds.
            QTimer::singleShot(100, &steps, [&] {
                stillRunning = true;
                Application::Quit();
            });
        };
        EXPECT_EQ(RunToQuit(app), 0);
        EXPECT_EQ(handlerCalls, 1);
        // One close in both rounds: either the Quit item or the fallback timer ends the run.
        EXPECT_EQ(app->closes, 1);
        EXPECT_EQ(stillRunning, answered) << "handler answered " << answered;
        SharedBar().Reset();
    }
}

/*
 * Drives the new-high-score name window through Module1::CheckHighScore. The fixture loads the
 * default list, sets the remembered name to Unknown and wires Services::RunNameEntry to
 * frmNewHigh::RunNameEntry, so that a qualifying score opens the window modally. GameOverWith
 * installs a modal hook that runs a test's script against the open window and removes the hook
 * afterwards. Inside the script, the harness advances time and QTest types keys. Results are read
 * back from the in-memory list through FieldOf and from the saved XML file, and DesktopHooks fixes
 * the date text that new entries record.
 */
#include "core/App.h"
#include "core/HighScores.h"
#include "core/Module1.h"
#include "core/Services.h"
#include "dialogs/frmNewHigh.h"
#include "platform/app/Windows.h"
#include "platform/files/FolderItem.h"
#include "platform/gl/View.h"
#include "platform/testing/Harness.h"
#include "platform/testing/ModalHooks.h"
#include "platform/testing/TestApplication.h"
#include "platform/xml/XmlDocument.h"

#include "tests/support/TempUserFolders.h"

#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using platform::Ref;
namespace pt = platform::testing;

namespace {

// RunFor counts in units one thousandth of a millisecond, so kMs is one millisecond. 500 * kMs is
// half a second, which is how the check below arrives at Return at 999 ms.
constexpr double kMs = 1000.0;

// Reads one field of one entry in the in-memory list: field 0 is the name, 1 the score and 2 the
// date. No step of the chain is checked, so the entry and the field must both exist.
QString FieldOf(int entry, int field) {
    return Module1::myhighScores->Root()->Child(entry)->Child(field)->FirstChild()->Value();
}

// A game window stand-in holding the 3D view the name entry centres itself over.
class ViewWindow final : public platform::Window {
public:
    // The view's layout is relative to this 640-square window, so the centring test adds the
    // window's position and the view's offset.
    ViewWindow(int left, int top, const platform::ControlLayout& view)
        : Window({.left = left, .top = top, .width = 640, .height = 640}), View(*this, view) {}
    platform::View View;
};

// The program as a game over finds it: preferences in a temporary folder, the default list, the
// start-up name, the check wired to the name entry, and every modal question answered.
class NameEntry : public ::testing::Test {
protected:
    // With no file present, GetHighScores is expected to give the default list. The name entry is
    // plugged into Services here and unplugged in the destructor, so no later test calls into it.
    NameEntry() {
        Module1::ResetAll();
        QDir().mkpath(folders.GamePath());
        app.myINI = platform::New<iniClass>(
            platform::New<platform::FolderItem>(folders.GamePath() + "/Korvane.ini"));
        Module1::GetHighScores();
        Module1::LastHighScoreName = QStringLiteral("Unknown");
        Services::RunNameEntry = frmNewHigh::RunNameEntry;
    }
    ~NameEntry() override {
        Services::RunNameEntry = nullptr;
        Module1::ResetAll();
    }

    // Runs the high-score check for a score; while the name entry is modal, script runs with
    // the window. Returns how many name entries opened.
    int GameOverWith(int32_t score, const std::function<void(frmNewHigh&)>& script) {
        int opened = 0;
        // Runs each time a modal window opens. Any other kind of window fails the test. A script
        // that leaves the name entry open is reported, and the window is then closed here.
        modal.OnModalWindow([&](platform::Window& window) {
            auto* entry = dynamic_cast<frmNewHigh*>(&window);
            ASSERT_NE(entry, nullptr);
            ++opened;
            script(*entry);
            if (!entry->Closed()) {
                ADD_FAILURE() << "the name entry is still open";
                entry->Close();
            }
        });
        Module1::CheckHighScore(score);
        // Clearing the hook keeps a later modal window in the same test from running a script that
        // captured this call's locals.
        modal.OnModalWindow({});
        return opened;
    }

    // Types into the field as the keyboard would once the field has the focus.
    static void Type(frmNewHigh& w, const QString& text) {
        // keyClicks sends each character to the field's widget, so the text passes through the
        // field's own key handling.
        QTest::keyClicks(w.EditField1.Widget(), text);
    }
    static void PressReturn(frmNewHigh& w) {
        QTest::keyClick(w.EditField1.Widget(), Qt::Key_Return);
    }

    QByteArray SavedFile() const { return folders.ReadData("Korvane/HighScores.xml"); }

    TempUserFolders folders;
    pt::WindowScope scope;
    App app;
    pt::Harness harness;
    pt::ModalHooks modal;
    // Fixes the date text that each new entry records, so the saved file can be matched exactly.
    pt::DesktopHooks desktop{QStringLiteral("12/12/26")};
};

} // namespace

TEST_F(NameEntry, TheScoreTakesItsPlaceTheRestMoveDownAndTheListIsSaved) {
    struct Case {
        int32_t score;
        int place; // -1: no name entry
    };
    const int defaults[] = {15000, 10000, 7500, 5000, 3000, 2000, 1000, 500, 250, 50};
    // Each case starts again from the defaults with no saved file. 12345 falls between 15000 and
    // 10000, so it takes place 1. 7500 ties the third default and is placed below it, at 3. 50
    // ties the last default and opens no entry at all, so a tie never displaces an existing score.
    for (const Case c :
         {Case{15001, 0}, Case{12345, 1}, Case{7500, 3}, Case{51, 9}, Case{50, -1}, Case{0, -1}}) {
        SCOPED_TRACE(c.score);
        Module1::myhighScores = HighScores::DefaultList();
        QFile::remove(folders.GamePath() + "/HighScores.xml");
        const int opened = GameOverWith(c.score, [&](frmNewHigh& w) {
            EXPECT_EQ(w.newHighIndex, c.place);
            EXPECT_EQ(w.StaticText1.Text(), QString::number(c.score));
            harness.RunFor(5 * kMs);
            Type(w, QStringLiteral("Ace"));
            w.PushButton1.Push();
        });
        if (c.place < 0) {
            EXPECT_EQ(opened, 0);
            EXPECT_TRUE(SavedFile().isEmpty());
            continue;
        }
        EXPECT_EQ(opened, 1);
        for (int i = 0; i < 10; ++i) {
            const bool isNew = i == c.place;
            // Rows below the new entry hold the default from one place higher; with place 3, row 5
            // holds defaults[4].
            const int was = i < c.place ? i : i - 1;
            EXPECT_EQ(FieldOf(i, 0), isNew ? QStringLiteral("Ace") : QStringLiteral("Unknown"));
            EXPECT_EQ(FieldOf(i, 1), QString::number(isNew ? c.score : defaults[was])) << i;
            EXPECT_EQ(FieldOf(i, 2), isNew ? QStringLiteral("12/12/26") : QStringLiteral("None"));
        }
        EXPECT_EQ(Module1::LastHighScoreName, "Ace");
        // The saved file shows that the new entry reached disk as well as memory.
        EXPECT_TRUE(SavedFile().contains("<Name>Ace</Name><Score>" + QByteArray::number(c.score) +
                                         "</Score><Date>12/12/26</Date>"));
        EXPECT_TRUE(modal.Messages().isEmpty());
    }
}

// Return is expected to count as OK only once the button has become default, which happens after
// the first second. At 500 ms and at 999 ms Return leaves the window open; at 1001 ms it closes
// it.
TEST_F(NameEntry, ReturnPressesOkOnlyAfterTheFirstSecond) {
    GameOverWith(20000, [&](frmNewHigh& w) {
        harness.RunFor(500 * kMs);
        EXPECT_FALSE(w.PushButton1.Default());
        PressReturn(w);
        EXPECT_FALSE(w.Closed());
        harness.RunFor(499 * kMs);
        PressReturn(w);
        EXPECT_FALSE(w.Closed()) << "Return at 999 ms";
        harness.RunFor(2 * kMs);
        EXPECT_TRUE(w.PushButton1.Default());
        PressReturn(w);
        EXPECT_TRUE(w.Closed());
    });
    // The offered name was never edited, so Unknown is stored, and 20000 pushes 15000 down to row
    // 1.
    EXPECT_EQ(FieldOf(0, 0), "Unknown");
    EXPECT_EQ(FieldOf(0, 1), "20000");
    EXPECT_EQ(FieldOf(1, 1), "15000");
}

TEST_F(NameEntry, TheOfferedNameIsSelectedSoTheFirstKeyReplacesIt) {
    Module1::LastHighScoreName = QStringLiteral("Maverick");
    // After 2 ms the offered name is expected to be fully selected with the focus in the field, so
    // typing Q replaces all eight characters instead of inserting one.
    GameOverWith(16000, [&](frmNewHigh& w) {
        EXPECT_EQ(w.EditField1.Text(), "Maverick");
        harness.RunFor(2 * kMs);
        EXPECT_EQ(w.EditField1.SelStart(), 0);
        EXPECT_EQ(w.EditField1.SelLength(), 8);
        EXPECT_TRUE(w.EditField1.HasFocus());
        Type(w, QStringLiteral("Q"));
        EXPECT_EQ(w.EditField1.Text(), "Q");
        w.PushButton1.Push();
    });
    EXPECT_EQ(FieldOf(0, 0), "Q");
}

TEST_F(NameEntry, ABlankNameAsksForCreditAndKeepsTheWindowOpen) {
    // The blanks are an empty text, spaces only, and a tab among spaces. Each must be refused with
    // the message while the field, the list, the remembered name and the file all stay unchanged.
    // Then a name padded with spaces is accepted and stored trimmed.
    for (const QString& blank : {QString(), QStringLiteral("   "), QStringLiteral(" \t ")}) {
        SCOPED_TRACE(blank.toStdString());
        Module1::myhighScores = HighScores::DefaultList();
        QFile::remove(folders.GamePath() + "/HighScores.xml");
        const int asked = static_cast<int>(modal.Requests().size());
        GameOverWith(16000, [&](frmNewHigh& w) {
            harness.RunFor(2 * kMs);
            w.EditField1.SetText(blank);
            w.PushButton1.Push();
            EXPECT_FALSE(w.Closed());
            ASSERT_EQ(static_cast<int>(modal.Requests().size()), asked + 1);
            EXPECT_EQ(modal.Messages().last(), "Give yourself some credit!");
            EXPECT_EQ(w.EditField1.Text(), blank) << "the field stays as it was";
            EXPECT_EQ(FieldOf(0, 0), "Unknown");
            EXPECT_EQ(Module1::LastHighScoreName, "Unknown");
            EXPECT_TRUE(SavedFile().isEmpty());
            w.EditField1.SetText(QStringLiteral("  Iceman  "));
            w.PushButton1.Push();
        });
        EXPECT_EQ(FieldOf(0, 0), "Iceman");
        EXPECT_EQ(Module1::LastHighScoreName, "Iceman");
        // The remembered name is put back so that the next case again offers Unknown.
        Module1::LastHighScoreName = QStringLiteral("Unknown");
    }
}

TEST_F(NameEntry, ALaterEntryOfTheSameRunOffersTheLastNameWithoutItsBlanks) {
    // A 300-character name is stored and offered in full. The blanks at its ends are trimmed
    // before it is stored and remembered, and the blank inside it stays.
    const QString longName(300, u'x');
    GameOverWith(16000, [&](frmNewHigh& w) {
        EXPECT_EQ(w.EditField1.Text(), "Unknown");
        w.EditField1.SetText(QStringLiteral("  Goose ") + longName + QStringLiteral("  "));
        w.PushButton1.Push();
    });
    GameOverWith(12000, [&](frmNewHigh& w) {
        EXPECT_EQ(w.EditField1.Text(), QStringLiteral("Goose ") + longName);
        w.PushButton1.Push();
    });
    // 16000 took place 0 and pushed 15000 down to place 1, so 12000 lands at place 2. Both new
    // rows carry the trimmed name.
    EXPECT_EQ(FieldOf(0, 0), QStringLiteral("Goose ") + longName);
    EXPECT_EQ(FieldOf(2, 0), QStringLiteral("Goose ") + longName);
    EXPECT_EQ(FieldOf(1, 0), "Unknown");
}

TEST_F(NameEntry, OpensCentredOverTheGameView) {
    struct Case {
        int windowLeft, windowTop;
        platform::ControlLayout view;
        int top, left;
    };
    // The sums fit a name entry 200 wide and 130 high. The second case's view is exactly that size
    // and gives 0,0. In the third, 331 - 130 = 201 halves to 100, dropping the half just as the
    // first case does.
    const Case cases[] = {
        // 84 + 80 + (520 - 130) / 2 and 100 + 7 + (613 - 200) / 2 (a half pixel dropped)
        {100, 84, {.left = 7, .top = 80, .width = 613, .height = 520}, 359, 313},
        {0, 0, {.left = 0, .top = 0, .width = 200, .height = 130}, 0, 0},
        {50, 60, {.left = 10, .top = 20, .width = 300, .height = 331}, 60 + 20 + 100, 50 + 10 + 50},
    };
    for (const Case& c : cases) {
        auto game = platform::New<ViewWindow>(c.windowLeft, c.windowTop, c.view);
        // The aliasing shared_ptr keeps the game window alive for as long as GlobalView points at
        // its member view. Reset drops it before the window goes out of scope.
        Module1::GlobalView =
            Ref<platform::View>(std::shared_ptr<platform::View>(game.Shared(), &game->View));
        GameOverWith(16000, [&](frmNewHigh& w) {
            EXPECT_EQ(w.Top(), c.top);
            EXPECT_EQ(w.Left(), c.left);
            w.PushButton1.Push();
        });
        Module1::GlobalView.Reset();
    }
}

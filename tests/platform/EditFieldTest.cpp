/*
 * Tests of EditField's selection clamping, typing, key filtering, Return and Escape handling, and
 * focus. Each test runs on a fresh Form inside the fixture's WindowScope. Form holds a field that
 * starts as "Unknown", OK and Cancel buttons that count their actions into oks and cancels, and a
 * window key handler that records every key it sees.
 */
#include "platform/controls/EditField.h"
#include "platform/app/Window.h"
#include "platform/controls/PushButton.h"
#include "platform/testing/TestApplication.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace platform;
using platform::testing::WindowScope;

namespace {

// A field with an OK button and a Cancel button, which the tests make default and cancel.
class Form final : public Window {
public:
    Form() : Window({.width = 300, .height = 120}) {
        Ok.OnAction = [this] { ++oks; };
        Cancel.OnAction = [this] { ++cancels; };
    }

    EditField Field{*this,
                    {.left = 10, .top = 10, .width = 200, .height = 22},
                    {.text = QStringLiteral("Unknown")}};
    PushButton Ok{*this, {.left = 10, .top = 60, .width = 80, .height = 22}, {.caption = "OK"}};
    PushButton Cancel{
        *this, {.left = 100, .top = 60, .width = 80, .height = 22}, {.caption = "Cancel"}};

    // Every key that reaches the window is logged and left unclaimed, which shows which keys the
    // field and the buttons did not take.
    bool Event_KeyDown(const QString& key) override {
        windowKeys << key;
        return false;
    }

    int oks = 0;
    int cancels = 0;
    QStringList windowKeys;
};

class EditFieldTest : public ::testing::Test {
protected:
    WindowScope scope;
};

} // namespace

TEST_F(EditFieldTest, SelectionsAreKeptInsideTheText) {
    struct Case {
        int start, length;
        int selStart, selLength;
        const char* selected;
    };
    // SetSelection clamps into the 7-character text. Start 5 with length 99 becomes 5,2 ("wn"),
    // start -4 becomes 0, and start 9 becomes 7 with length 0.
    const Case cases[] = {
        {0, 7, 0, 7, "Unknown"}, {2, 3, 2, 3, "kno"}, {5, 99, 5, 2, "wn"},
        {-4, 2, 0, 2, "Un"},     {9, 1, 7, 0, ""},    {3, 0, 3, 0, ""},
    };
    auto form = New<Form>();
    for (const Case& c : cases) {
        form->Field.SetSelection(c.start, c.length);
        EXPECT_EQ(form->Field.SelStart(), c.selStart) << c.start << "+" << c.length;
        EXPECT_EQ(form->Field.SelLength(), c.selLength) << c.start << "+" << c.length;
        EXPECT_EQ(form->Field.SelText(), c.selected) << c.start << "+" << c.length;
    }
    // After SetText, SelectAll covers the new five-character text.
    form->Field.SetText(QStringLiteral("Goose"));
    form->Field.SelectAll();
    EXPECT_EQ(form->Field.SelStart(), 0);
    EXPECT_EQ(form->Field.SelLength(), 5);
}

// Typing over the full selection replaces the text and raises OnTextChange once per character,
// three times here. SetText raises it once more.
TEST_F(EditFieldTest, TypingReplacesTheSelectionAndReportsEveryChange) {
    auto form = New<Form>();
    int changes = 0;
    form->Field.OnTextChange = [&] { ++changes; };
    form->Field.SelectAll();
    QTest::keyClicks(form->Field.Widget(), QStringLiteral("Ace"));
    EXPECT_EQ(form->Field.Text(), "Ace");
    EXPECT_EQ(changes, 3);
    form->Field.SetText(QStringLiteral("Set"));
    EXPECT_EQ(changes, 4);
    EXPECT_TRUE(form->windowKeys.isEmpty()) << "typed text stays with the field";
}

TEST_F(EditFieldTest, AKeyHandlerCanKeepAKeyFromTheField) {
    auto form = New<Form>();
    form->Field.SetText(QString());
    QStringList seen;
    // Returning true keeps the key from the field, so "x" is seen but never inserted, and the text
    // ends as "ab".
    form->Field.OnKeyDown = [&](const QString& key) {
        seen << key;
        return key == QStringLiteral("x");
    };
    QTest::keyClicks(form->Field.Widget(), QStringLiteral("axb"));
    EXPECT_EQ(seen, (QStringList{"a", "x", "b"}));
    EXPECT_EQ(form->Field.Text(), "ab");
}

TEST_F(EditFieldTest, ReturnAndEscapeReachTheWindowsButtonsFromTheField) {
    struct Case {
        bool okDefault, cancelIsCancel;
        Qt::Key key;
        int oks, cancels;
        QString windowKey; // what the window's key handler saw, empty for nothing
    };
    // With a default button, Return and Enter push OK, and a cancel button takes Escape. Without
    // one, the key reaches the window as character 13 or 27. The field text is expected to stay
    // "Unknown" in every case.
    const Case cases[] = {
        {true, true, Qt::Key_Return, 1, 0, {}},
        {true, true, Qt::Key_Enter, 1, 0, {}},
        {true, true, Qt::Key_Escape, 0, 1, {}},
        {false, true, Qt::Key_Return, 0, 0, QString(QChar(13))},
        {true, false, Qt::Key_Escape, 0, 0, QString(QChar(27))},
    };
    for (const Case& c : cases) {
        auto form = New<Form>();
        form->Ok.SetDefault(c.okDefault);
        form->Cancel.SetCancel(c.cancelIsCancel);
        QTest::keyClick(form->Field.Widget(), c.key);
        EXPECT_EQ(form->oks, c.oks) << c.key;
        EXPECT_EQ(form->cancels, c.cancels) << c.key;
        EXPECT_EQ(form->windowKeys.join(QString()), c.windowKey) << c.key;
        EXPECT_EQ(form->Field.Text(), "Unknown") << c.key;
    }
}

// After Show the field has no focus until SetFocus. The top-level window's focus widget then
// passes typed keys into the field.
TEST_F(EditFieldTest, TheFieldTakesTheFocusFromTheWindow) {
    auto form = New<Form>();
    form->Show();
    EXPECT_FALSE(form->Field.HasFocus()) << "a shown window keeps the keys itself";
    form->Field.SetFocus();
    EXPECT_TRUE(form->Field.HasFocus());
    QWidget* focus = form->TopLevel()->focusWidget();
    ASSERT_NE(focus, nullptr);
    form->Field.SelectAll();
    QTest::keyClicks(focus, QStringLiteral("Viper"));
    EXPECT_EQ(form->Field.Text(), "Viper");
}

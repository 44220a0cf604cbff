/*
 * Tests a popup menu control backed by a QComboBox, through a Form window with a four-item Picker
 * starting on "Two" and a hidden three-item menu with no choice. The OnChange handlers record the
 * ListIndex each change saw. Tests can then check that a change fires once for each new choice,
 * made by code or by a simulated pick. It must not fire for repeats, wheel turns, failed calls or
 * the initial layout. ComboOf reaches the widget directly, so tests can compare the control's
 * state with what Qt displays and drive the open list as a user would.
 */
#include "platform/controls/PopupMenu.h"
#include "platform/app/Window.h"
#include "platform/app/Windows.h"
#include "platform/errors/Exceptions.h"
#include "platform/testing/TestApplication.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace platform;
using platform::testing::WindowScope;

namespace {

// A picker of four items laid out on "Two", and a hidden one of three laid out on none.
class Form final : public Window {
public:
    Form() : Window({.width = 300, .height = 200}) {
        // Reading ListIndex inside the handler checks that the new index is already in place by
        // the time Change runs.
        Picker.OnChange = [this] { changes.push_back(Picker.ListIndex()); };
        Hidden.OnChange = [this] { ++hiddenChanges; };
    }

    bool Event_MouseDown(int x, int y) override {
        windowDowns.push_back(QPoint(x, y));
        return false;
    }

    // listIndex 1 chooses "Two" while the window is built; the first test shows this fires no
    // Change.
    PopupMenu Picker{*this,
                     {.left = 10, .top = 10, .width = 120, .height = 24},
                     {.items = {QStringLiteral("One"), QStringLiteral("Two"),
                                QStringLiteral("Three"), QStringLiteral("Four")},
                      .listIndex = 1,
                      .font = {.size = 12}}};
    // With no listIndex given, the menu starts with no choice: ListIndex is -1 and Text is empty.
    PopupMenu Hidden{*this,
                     {.left = 10, .top = 100, .width = 120, .height = 24, .visible = false},
                     {.items = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}}};

    std::vector<int> changes; // ListIndex as each Change saw it
    int hiddenChanges = 0;
    std::vector<QPoint> windowDowns;
};

// Assumes the control's widget is a QComboBox; static_cast does no runtime check.
QComboBox& ComboOf(PopupMenu& menu) {
    return *static_cast<QComboBox*>(menu.Widget());
}

// What a player does: opens the menu and clicks the item in it.
void Pick(PopupMenu& menu, int index) {
    QComboBox& combo = ComboOf(menu);
    // The list must be open for its items to have rectangles. An invalid rectangle fails the
    // ASSERT, which in a void helper returns from Pick only, not from the calling test.
    combo.showPopup();
    QAbstractItemView* list = combo.view();
    const QRect item = list->visualRect(list->model()->index(index, 0));
    ASSERT_TRUE(item.isValid()) << "item " << index << " is in the open menu";
    // Clicks the centre of the item on the list's viewport, the widget that receives mouse input
    // in an item view.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, item.center());
}

struct PopupMenuTest : ::testing::Test {
    WindowScope scope;
};

} // namespace

TEST_F(PopupMenuTest, TheLayoutGivesItemsAndChoiceAndRaisesNothing) {
    auto w = Windows::Get<Form>();
    EXPECT_EQ(w->Picker.ListCount(), 4);
    QStringList items;
    for (int i = 0; i < w->Picker.ListCount(); ++i)
        items << w->Picker.List(i);
    EXPECT_EQ(items, (QStringList{"One", "Two", "Three", "Four"}));
    EXPECT_EQ(w->Picker.ListIndex(), 1);
    EXPECT_EQ(w->Picker.Text(), QStringLiteral("Two"));
    EXPECT_EQ(ComboOf(w->Picker).currentText(), QStringLiteral("Two")) << "what the button shows";
    EXPECT_EQ(ComboOf(w->Picker).count(), 4);

    // The hidden menu was given no listIndex, so it has no choice and no text.
    EXPECT_EQ(w->Hidden.ListIndex(), -1);
    EXPECT_EQ(w->Hidden.Text(), QString());
    EXPECT_FALSE(w->Hidden.Visible());
    EXPECT_TRUE(w->changes.empty());
    EXPECT_EQ(w->hiddenChanges, 0);
}

TEST_F(PopupMenuTest, ChangeFollowsEveryNewChoiceByPickOrCodeAndNothingElse) {
    auto w = Windows::Get<Form>();
    w->Show();
    struct Step {
        const char* what;
        std::function<void()> act;
        int index;
        std::vector<int> changes;
    };
    // Each expected vector is the full record so far, e.g. after "another pick" it is {3, 0, 2}.
    // Setting 1 while 1 is chosen, or picking item 0 again, adds nothing.
    const Step steps[] = {
        {"the same item by code", [&] { w->Picker.SetListIndex(1); }, 1, {}},
        {"another by code", [&] { w->Picker.SetListIndex(3); }, 3, {3}},
        {"a pick", [&] { Pick(w->Picker, 0); }, 0, {3, 0}},
        {"the chosen item picked again", [&] { Pick(w->Picker, 0); }, 0, {3, 0}},
        {"another pick", [&] { Pick(w->Picker, 2); }, 2, {3, 0, 2}},
        {"none by code", [&] { w->Picker.SetListIndex(-1); }, -1, {3, 0, 2, -1}},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(w->Picker.ListIndex(), step.index) << step.what;
        EXPECT_EQ(ComboOf(w->Picker).currentIndex(), step.index) << step.what;
        EXPECT_EQ(w->changes, step.changes) << step.what;
    }
    // After SetListIndex(-1) there is no chosen item, so Text is empty.
    EXPECT_EQ(w->Picker.Text(), QString());
}

TEST_F(PopupMenuTest, IndexesOutsideTheItemsRaiseAndChangeNothing) {
    auto w = Windows::Get<Form>();
    // -1 is accepted by SetListIndex as no choice, so -2 is the first bad negative; 4 is one past
    // the last of the four items.
    for (int bad : {-2, 4, 99}) {
        EXPECT_THROW(w->Picker.SetListIndex(bad), OutOfBoundsException) << bad;
        EXPECT_EQ(w->Picker.ListIndex(), 1) << bad;
    }
    // List takes an item position, so -1 names no item and raises here.
    for (int bad : {-1, 4}) {
        EXPECT_THROW(w->Picker.List(bad), OutOfBoundsException) << bad;
    }
    EXPECT_TRUE(w->changes.empty());
}

TEST_F(PopupMenuTest, TheWheelPicksNothing) {
    auto w = Windows::Get<Form>();
    w->Show();
    QComboBox& combo = ComboOf(w->Picker);
    for (int delta : {-120, 120, -120}) {
        const QPointF at(10, 10);
        // An angle delta of 120 is one wheel notch in Qt's eighths of a degree. Each event goes
        // straight to the combo at a point on it, up, down and up again.
        QWheelEvent wheel(at, combo.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&combo, &wheel);
    }
    // A plain QComboBox steps its current item on the wheel. The index staying at 1 with no Change
    // shows the control blocks this.
    EXPECT_EQ(w->Picker.ListIndex(), 1);
    EXPECT_TRUE(w->changes.empty());
}

TEST_F(PopupMenuTest, AShownMenuTakesItsClicksAHiddenOneLeavesThemToTheWindow) {
    auto w = Windows::Get<Form>();
    w->Show();
    QWidget* content = w->Content();
    // (20, 110) falls on the hidden menu's rectangle (top 100, height 24). While the menu is
    // hidden, the click reaches the window's Event_MouseDown at the same content point.
    const QPoint onHidden(20, 110);
    QTest::mouseClick(content, Qt::LeftButton, Qt::NoModifier, onHidden);
    EXPECT_EQ(w->windowDowns, (std::vector<QPoint>{onHidden}));

    w->Hidden.SetVisible(true);
    QComboBox& combo = ComboOf(w->Hidden);
    // The point is local to the combo. Once the menu is shown, the click opens its list and never
    // reaches the window.
    QTest::mouseClick(&combo, Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
    EXPECT_EQ(w->windowDowns.size(), 1u) << "the shown menu kept the click";
    EXPECT_TRUE(combo.view()->isVisible()) << "the click opened the menu";
    // Closing the list without clicking an item makes no choice, so the hidden menu's change count
    // stays 0.
    combo.hidePopup();
    EXPECT_EQ(w->hiddenChanges, 0);
}

TEST_F(PopupMenuTest, AClosedWindowsMenuKeepsItsChoiceAndRaisesNothing) {
    auto w = Windows::Get<Form>();
    // After Close the control still keeps its own state: SetListIndex updates both the index and
    // the text and fires no Change.
    w->Close();
    w->Picker.SetListIndex(2);
    EXPECT_EQ(w->Picker.ListIndex(), 2);
    EXPECT_EQ(w->Picker.Text(), QStringLiteral("Three"));
    EXPECT_TRUE(w->changes.empty());
}

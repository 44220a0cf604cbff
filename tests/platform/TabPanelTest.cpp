/*
 * Checks that a tab panel shows only the controls assigned to its selected page. A three-tab form
 * puts one label on each page and a default button on the middle page. The tests select pages by
 * call and by clicking the real QTabBar, and compare label visibility and the recorded change
 * events. They also check that Return is ignored by a button on a hidden page, that RemoveTab
 * drops a page's controls and adjusts the selection, and that bad indices raise
 * OutOfBoundsException.
 */
#include "platform/controls/TabPanel.h"
#include "platform/app/Window.h"
#include "platform/app/Windows.h"
#include "platform/controls/PushButton.h"
#include "platform/controls/StaticText.h"
#include "platform/errors/Exceptions.h"
#include "platform/testing/TestApplication.h"

#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace platform;
using platform::testing::WindowScope;

namespace {

// Three tabs with one label each; the second tab also holds a default button.
class Form final : public Window {
public:
    // All members are built before this body runs, so Assign can reach every control; page 1 gets
    // two controls, Second and Apply.
    Form() : Window({.width = 400, .height = 300}) {
        Tabs.Assign(0, First);
        Tabs.Assign(1, Second);
        Tabs.Assign(1, Apply);
        Tabs.Assign(2, Third);
        // changes collects Value() after each OnChange, so it lists the selected indices in order.
        Tabs.OnChange = [this] { changes.push_back(Tabs.Value()); };
        Apply.OnAction = [this] { ++applied; };
    }

    TabPanel Tabs{
        *this,
        {.left = 10, .top = 10, .width = 380, .height = 250},
        {.captions = {QStringLiteral("Audio"), QStringLiteral("Video"), QStringLiteral("Screen")}}};
    // The three labels share one position, so only their visibility tells which page is showing.
    StaticText First{*this, {.left = 20, .top = 50}, {.text = QStringLiteral("one")}};
    StaticText Second{*this, {.left = 20, .top = 50}, {.text = QStringLiteral("two")}};
    PushButton Apply{*this,
                     {.left = 20, .top = 100, .width = 80, .height = 22},
                     {.caption = QStringLiteral("Apply"), .isDefault = true}};
    StaticText Third{*this, {.left = 20, .top = 50}, {.text = QStringLiteral("three")}};

    std::vector<int> changes;
    int applied = 0;

    // Which of the three labels show, in order.
    std::vector<bool> Shown() const { return {First.Visible(), Second.Visible(), Third.Visible()}; }
    // The test clicks this bar so that a selection arrives the way a user makes it.
    QTabBar* Bar() const { return Tabs.Widget()->findChild<QTabBar*>(); }
};

struct TabPanelTest : ::testing::Test {
    WindowScope scope;
};

} // namespace

TEST_F(TabPanelTest, OnlyTheSelectedPagesControlsShow) {
    auto w = Windows::Get<Form>();
    w->Show();
    EXPECT_EQ(w->Tabs.Value(), 0);
    EXPECT_EQ(w->Shown(), (std::vector<bool>{true, false, false}));

    w->Tabs.SetValue(2);
    EXPECT_EQ(w->Shown(), (std::vector<bool>{false, false, true}));
    EXPECT_FALSE(w->Apply.Visible());

    // A click on a tab of the bar selects it like the call does.
    QTabBar* bar = w->Bar();
    ASSERT_NE(bar, nullptr);
    // Clicking the centre of tab 1's rectangle selects page 1, which also makes Apply visible.
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(1).center());
    EXPECT_EQ(w->Tabs.Value(), 1);
    EXPECT_EQ(w->Shown(), (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(w->Apply.Visible());

    w->Tabs.SetValue(1); // no change, no event
    // The first show adds no entry; 2 comes from SetValue and 1 from the click.
    EXPECT_EQ(w->changes, (std::vector<int>{2, 1}));
    EXPECT_EQ(w->Tabs.PageOf(w->Apply), 1);
}

TEST_F(TabPanelTest, AButtonOnAHiddenPageIgnoresItsKey) {
    auto w = Windows::Get<Form>();
    w->Show();
    QTest::keyClick(w->Content(), Qt::Key_Return);
    EXPECT_EQ(w->applied, 0) << "its page is not selected";
    w->Tabs.SetValue(1);
    QTest::keyClick(w->Content(), Qt::Key_Return);
    EXPECT_EQ(w->applied, 1);
}

TEST_F(TabPanelTest, RemovingATabTakesItsControlsAwayAndKeepsTheSelection) {
    struct Case {
        int selected, removed;
        int value;                // afterwards
        QStringList captions;     // afterwards
        std::vector<bool> shown;  // First, Second, Third
        std::vector<int> changes; // OnChange after the removal
    };
    // Selected 2, removed 0: Screen shifts to index 1 and stays selected, so no event. Selected 1,
    // removed 1: the selected tab is gone, Screen at index 1 takes over and OnChange reports 1.
    // Selected 2, removed 2: the last tab goes, so selection falls back to Video at 1.
    const Case cases[] = {
        {0, 2, 0, {"Audio", "Video"}, {true, false, false}, {}},
        {2, 0, 1, {"Video", "Screen"}, {false, false, true}, {}},
        {1, 1, 1, {"Audio", "Screen"}, {false, false, true}, {1}},
        {2, 2, 1, {"Audio", "Video"}, {false, true, false}, {1}},
    };
    for (const Case& c : cases) {
        auto w = Windows::Get<Form>();
        w->Tabs.SetValue(c.selected);
        // Events from SetValue are dropped so that only the ones RemoveTab raises get compared.
        w->changes.clear();
        w->Tabs.RemoveTab(c.removed);
        SCOPED_TRACE(::testing::Message()
                     << "selected " << c.selected << ", removed " << c.removed);
        EXPECT_EQ(w->Tabs.Value(), c.value);
        EXPECT_EQ(w->Tabs.TabCount(), 2);
        // The panel's own count, selection and captions must agree with the QTabWidget it wraps.
        auto* tabs = static_cast<QTabWidget*>(w->Tabs.Widget());
        EXPECT_EQ(tabs->count(), 2);
        EXPECT_EQ(tabs->currentIndex(), c.value);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(w->Tabs.Caption(i), c.captions[i]);
            EXPECT_EQ(tabs->tabText(i), c.captions[i]);
        }
        EXPECT_EQ(w->Shown(), c.shown);
        EXPECT_EQ(w->changes, c.changes);
        // The removed tab's controls stay hidden whichever tab is chosen later.
        for (int tab = 0; tab < 2; ++tab) {
            w->Tabs.SetValue(tab);
            const std::vector<bool> shown = w->Shown();
            // Labels are indexed by their original tab, so the removed tab's index picks its
            // label.
            EXPECT_FALSE(shown[static_cast<std::size_t>(c.removed)]);
        }
        w->Close();
        WindowScope::ReturnToLoop();
    }
}

// With three tabs only 0 to 2 are valid; after one removal only 0 and 1 are, and the failed
// RemoveTab leaves the count at 2.
TEST_F(TabPanelTest, TabsThatAreNotThereRaise) {
    auto w = Windows::Get<Form>();
    EXPECT_THROW(w->Tabs.SetValue(3), OutOfBoundsException);
    EXPECT_THROW(w->Tabs.SetValue(-1), OutOfBoundsException);
    EXPECT_THROW(w->Tabs.Caption(3), OutOfBoundsException);
    EXPECT_THROW(w->Tabs.Assign(5, w->First), OutOfBoundsException);
    w->Tabs.RemoveTab(0);
    EXPECT_THROW(w->Tabs.RemoveTab(2), OutOfBoundsException);
    EXPECT_EQ(w->Tabs.TabCount(), 2);
}

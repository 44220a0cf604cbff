/*
 * Checks CheckBox through a small Form: the box starts ticked, each Action records the value it
 * sees, and a default OK button counts its presses. The tests expect Action only on real value
 * changes, whether made by code or by a click. They also expect Return to reach the default button
 * after the box is clicked, and a closed window's box to keep its state without raising Action.
 */
#include "platform/controls/CheckBox.h"
#include "platform/app/Window.h"
#include "platform/app/Windows.h"
#include "platform/controls/PushButton.h"
#include "platform/testing/TestApplication.h"

#include <QCheckBox>
#include <QTest>

#include <gtest/gtest.h>

using namespace platform;
using platform::testing::WindowScope;

namespace {

class Form final : public Window {
public:
    Form() : Window({.width = 200, .height = 120}) {
        Box.OnAction = [this] { actions.push_back(Box.Value()); };
        Ok.OnAction = [this] { ++okPresses; };
    }

    CheckBox Box{*this,
                 {.left = 10, .top = 10, .width = 150, .height = 20},
                 {.caption = QStringLiteral("Use &Sound"), .value = true}};
    PushButton Ok{*this,
                  {.left = 10, .top = 80, .width = 80, .height = 22},
                  {.caption = QStringLiteral("OK"), .isDefault = true}};

    std::vector<bool> actions; // the value seen by each Action
    int okPresses = 0;
};

struct CheckBoxTest : ::testing::Test {
    WindowScope scope;
};

} // namespace

TEST_F(CheckBoxTest, ActionFollowsEveryChangeByCodeOrClickAndNothingElse) {
    auto w = Windows::Get<Form>();
    EXPECT_TRUE(w->Box.Value()) << "the laid-out value";
    EXPECT_TRUE(w->actions.empty()) << "the layout raises nothing";

    auto* widget = static_cast<QCheckBox*>(w->Box.Widget());
    struct Step {
        const char* what;
        std::function<void()> act;
        bool value;
        std::vector<bool> actions;
    };
    // Steps run in order on one window and the expected action lists are cumulative; setting the
    // value the box already has adds nothing.
    const Step steps[] = {
        {"same value by code", [&] { w->Box.SetValue(true); }, true, {}},
        {"untick by code", [&] { w->Box.SetValue(false); }, false, {false}},
        {"tick by click", [&] { QTest::mouseClick(widget, Qt::LeftButton); }, true, {false, true}},
        {"untick by click",
         [&] { QTest::mouseClick(widget, Qt::LeftButton); },
         false,
         {false, true, false}},
        {"same value again", [&] { w->Box.SetValue(false); }, false, {false, true, false}},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(w->Box.Value(), step.value) << step.what;
        EXPECT_EQ(widget->isChecked(), step.value) << step.what;
        EXPECT_EQ(w->actions, step.actions) << step.what;
    }
}

TEST_F(CheckBoxTest, ReturnStillPressesTheDefaultButtonAfterAClickOnTheBox) {
    auto w = Windows::Get<Form>();
    w->Show();
    // The click unticks the box, and the Return that follows must press OK once without toggling
    // the box back.
    QTest::mouseClick(w->Box.Widget(), Qt::LeftButton);
    QTest::keyClick(w->Content(), Qt::Key_Return);
    EXPECT_EQ(w->okPresses, 1);
    EXPECT_FALSE(w->Box.Value()) << "Return does not toggle the box";
}

TEST_F(CheckBoxTest, AClosedWindowsBoxKeepsItsValueAndRaisesNothing) {
    auto w = Windows::Get<Form>();
    // After Close the box still stores a new value and keeps its caption, & marker included, but
    // Action is not raised.
    w->Close();
    w->Box.SetValue(false);
    EXPECT_FALSE(w->Box.Value());
    EXPECT_TRUE(w->actions.empty());
    EXPECT_EQ(w->Box.Caption(), QStringLiteral("Use &Sound"));
}

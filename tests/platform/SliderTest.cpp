/*
 * Checks that Slider keeps its value between its minimum and maximum, passes that value to the
 * QSlider it wraps, and fires OnValueChanged once for each real change. Form holds a slider over
 * 10 to 50 that starts at 25, and logs every value its handler sees. Each test compares Value(),
 * the Qt widget's own value and that log. The fixture gives each test a WindowScope, and the
 * window comes from Windows::Get.
 */
#include "platform/controls/Slider.h"
#include "platform/app/Window.h"
#include "platform/app/Windows.h"
#include "platform/testing/TestApplication.h"

#include <QSlider>

#include <gtest/gtest.h>

#include <cstdint>

using namespace platform;
using platform::testing::WindowScope;

namespace {

class Form final : public Window {
public:
    // The handler is set in the body, after Stars is built, so the starting value 25 is never
    // logged and only later changes are.
    Form() : Window({.width = 300, .height = 100}) {
        Stars.OnValueChanged = [this] { changes.push_back(Stars.Value()); };
    }

    Slider Stars{*this,
                 {.left = 10, .top = 10, .width = 280, .height = 25},
                 {.minimum = 10, .maximum = 50, .value = 25, .lineStep = 1, .pageStep = 5}};
    // Declared after Stars, but the lambda only runs after construction, so the vector already
    // exists when it is first used.
    std::vector<int> changes; // the value seen by each ValueChanged
};

struct SliderTest : ::testing::Test {
    WindowScope scope;
};

} // namespace

TEST_F(SliderTest, ValuesOutsideTheRangeGiveTheNearerEnd) {
    struct Case {
        int set, value;
        bool changed;
    };
    // Each row starts from the value the row before it left. So -1000 clamps to 10 right after 9
    // already gave 10, and nothing fires. INT32_MIN follows 50, so it fires on its way down to 10.
    // The int extremes clamp like any other value out of range.
    const Case cases[] = {
        {25, 25, false}, {9, 10, true},          {-1000, 10, false},    {50, 50, true},
        {51, 50, false}, {INT32_MAX, 50, false}, {INT32_MIN, 10, true}, {33, 33, true},
    };
    auto w = Windows::Get<Form>();
    // Assumes Widget() is a QSlider. Reading it directly shows that SetValue reached Qt and did
    // not just update the wrapper.
    auto* widget = static_cast<QSlider*>(w->Stars.Widget());
    for (const Case& c : cases) {
        const std::size_t before = w->changes.size();
        w->Stars.SetValue(c.set);
        EXPECT_EQ(w->Stars.Value(), c.value) << "set " << c.set;
        EXPECT_EQ(widget->value(), c.value) << "set " << c.set;
        // The log grows by one only when the clamped value differs from the current one.
        EXPECT_EQ(w->changes.size(), before + (c.changed ? 1 : 0)) << "set " << c.set;
        if (c.changed) {
            EXPECT_EQ(w->changes.back(), c.value);
        }
    }
}

TEST_F(SliderTest, TheLayoutKeepsItsValueInsideItsRangeAndRaisesNothing) {
    class Wide final : public Window {
    public:
        Wide() : Window({.width = 300, .height = 100}) {}
        Slider Low{*this, {.width = 100}, {.minimum = 60, .maximum = 100, .value = 3}};
        Slider High{*this, {.top = 30, .width = 100}, {.minimum = 0, .maximum = 100, .value = 101}};
        Slider Upside{*this, {.top = 60, .width = 100}, {.minimum = 8, .maximum = 2, .value = 5}};
    };
    // No handler is attached here, so only the settled values are checked. 3 rises to 60 and 101
    // falls to 100. For Upside, the maximum 2 is first raised to the minimum 8, and that range
    // then pulls the value 5 up to 8.
    auto w = Windows::Get<Wide>();
    EXPECT_EQ(w->Low.Value(), 60);
    EXPECT_EQ(w->High.Value(), 100);
    EXPECT_EQ(w->Upside.Maximum(), 8) << "a maximum below the minimum is raised to it";
    EXPECT_EQ(w->Upside.Value(), 8);
}

TEST_F(SliderTest, NarrowingTheRangeMovesTheValueInsideOnce) {
    auto w = Windows::Get<Form>();
    w->Stars.SetValue(40);
    w->changes.clear();
    // Trace: 40 lies above the new maximum 30, so the value drops to 30 and logs exactly one
    // event.
    w->Stars.SetMaximum(30);
    EXPECT_EQ(w->Stars.Value(), 30);
    EXPECT_EQ(w->changes, std::vector<int>{30});
    // 35 lies above the maximum 30, so the maximum is raised to 35, which forces the value from 30
    // to 35 with a single event.
    w->Stars.SetMinimum(35);
    EXPECT_EQ(w->Stars.Minimum(), 35);
    EXPECT_EQ(w->Stars.Maximum(), 35) << "the maximum follows a minimum above it";
    EXPECT_EQ(w->Stars.Value(), 35);
    EXPECT_EQ(w->changes, (std::vector<int>{30, 35}));
    w->Stars.SetMaximum(90); // widening leaves the value where it is
    EXPECT_EQ(w->changes, (std::vector<int>{30, 35}));
}

TEST_F(SliderTest, TheUsersStepsReachTheValueAndTheEvent) {
    auto w = Windows::Get<Form>();
    auto* widget = static_cast<QSlider*>(w->Stars.Widget());
    EXPECT_EQ(widget->singleStep(), 1);
    EXPECT_EQ(widget->pageStep(), 5);
    // From 25, a page step of 5 gives 30 and a single step back gives 29. Each action logs one
    // event, so the log becomes {30, 29}.
    widget->triggerAction(QAbstractSlider::SliderPageStepAdd);
    widget->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(w->Stars.Value(), 29);
    EXPECT_EQ(w->changes, (std::vector<int>{30, 29}));
    widget->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(w->Stars.Value(), 50);
}

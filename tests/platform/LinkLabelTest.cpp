/*
 * Checks that a LinkLabel looks like a link, that a press anywhere on it goes to its own
 * OnMouseDown handler and never to the owning window, and that the pointing cursor is set on the
 * label alone. Form counts both paths: followed gains the label's address for each press the label
 * handles, and windowDowns counts presses the window itself receives. Each test compares those
 * counts, or the label widget's font, palette and cursor, against fixed values.
 */
#include "platform/controls/LinkLabel.h"
#include "platform/app/Window.h"
#include "platform/app/Windows.h"
#include "platform/testing/TestApplication.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>

#include <gtest/gtest.h>

using namespace platform;
using platform::testing::WindowScope;

namespace {

class Form final : public Window {
public:
    Form() : Window({.width = 300, .height = 100}) {
        // Records the address once per press, so the click test's three presses must leave exactly
        // three entries here.
        Link.OnMouseDown = [this](int, int) {
            followed.push_back(Link.Address());
            return false;
        };
    }
    // Counts presses that reach the window itself; the click test requires this to stay at zero.
    bool Event_MouseDown(int, int) override {
        ++windowDowns;
        return false;
    }

    // The style text has a space on each side, while the first test expects Address() without
    // them, so the address is read with surrounding spaces removed.
    LinkLabel Link{*this, {.left = 10, .top = 10, .width = 280, .height = 20}, [] {
                       StaticTextStyle style = LinkLabel::LinkStyle();
                       style.text = QStringLiteral(" https://site.example/page ");
                       return style;
                   }()};
    QStringList followed;
    int windowDowns = 0;
};

// A press and release on the label as Qt delivers them: to the label's own widget first.
void ClickLabel(Form& w, QPoint at) {
    QWidget* label = w.Link.Widget();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // The global position is mapped from the local point through the label, so both positions
        // agree. The press reports the left button held and the release reports no button.
        QMouseEvent event(type, at, label->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(label, &event);
    }
}

struct LinkLabelTest : ::testing::Test {
    WindowScope scope;
};

} // namespace

TEST_F(LinkLabelTest, ReadsAsALinkBlueAndUnderlined) {
    auto w = Windows::Get<Form>();
    auto* label = static_cast<QLabel*>(w->Link.Widget());
    EXPECT_TRUE(label->font().underline());
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_EQ(w->Link.TextColor(), QColor(0, 0, 255));
    EXPECT_EQ(w->Link.Address(), QStringLiteral("https://site.example/page"));
}

TEST_F(LinkLabelTest, AClickAnywhereOnItReachesItsHandlerNotTheWindow) {
    auto w = Windows::Get<Form>();
    w->Show();
    // Points near the top-left corner, the middle and the bottom-right corner of the 280 by 20
    // label; each must count as a click on it.
    for (QPoint at : {QPoint(1, 1), QPoint(140, 10), QPoint(278, 18)})
        ClickLabel(*w, at);
    EXPECT_EQ(w->followed.size(), 3);
    EXPECT_EQ(w->windowDowns, 0);
}

TEST_F(LinkLabelTest, ThePointingFingerIsTheLabelsCursorOnly) {
    auto w = Windows::Get<Form>();
    QWidget* label = w->Link.Widget();
    EXPECT_EQ(label->cursor().shape(), Qt::ArrowCursor);
    // The label shows the arrow until this call; afterwards only its own widget changes and the
    // window content keeps the arrow.
    w->Link.MouseCursor(Cursor::PointingFinger);
    EXPECT_EQ(label->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(w->Content()->cursor().shape(), Qt::ArrowCursor);
}

/*
 * Tests a page panel that shows only the controls placed on its current page, using a window with
 * two labelled pages and one label off the panel. Each test builds a fresh Paged window inside the
 * fixture's WindowScope. It switches pages with SetValue or moves controls with Place, then checks
 * visibility through Shown. Shown needs both the control's own Visible flag and an unhidden
 * widget, which separates an owner's hide from the panel's. The tests cover change notifications,
 * an owner's hide outliving page switches, click routing, pages out of range and controls
 * destroyed before the panel.
 */
#include "platform/controls/PagePanel.h"
#include "platform/app/Window.h"
#include "platform/app/Windows.h"
#include "platform/controls/StaticText.h"
#include "platform/errors/Exceptions.h"
#include "platform/testing/TestApplication.h"

#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace platform;
using platform::testing::WindowScope;

namespace {

// A two-page panel along the top with a label on each page and one label beside the panel.
class Paged final : public Window {
public:
    // Front goes on page 0 and Back on page 1. The panel starts on page 0, so only Front shows
    // until a switch.
    Paged() : Window({.width = 300, .height = 200}) {
        Panel.Place(Front, 0);
        Panel.Place(Back, 1);
    }

    // Declared before the labels, so it is constructed first and its widget sits beneath theirs;
    // the click test relies on this order. The last two arguments are the page count and the
    // starting page: a window asking for page 2 of 2 throws.
    PagePanel Panel{*this, {.left = 0, .top = 0, .width = 300, .height = 80}, 2, 0};
    StaticText Front{*this,
                     {.left = 10, .top = 10, .width = 100, .height = 20},
                     {.text = QStringLiteral("front")}};
    StaticText Back{*this,
                    {.left = 10, .top = 40, .width = 100, .height = 20},
                    {.text = QStringLiteral("back")}};
    StaticText Outside{*this,
                       {.left = 10, .top = 120, .width = 100, .height = 20},
                       {.text = QStringLiteral("outside")}};

    // Counts the mouse-downs that reach the window itself, so the click test can tell whether the
    // panel handed a click on.
    int windowDowns = 0;
    bool Event_MouseDown(int, int) override {
        ++windowDowns;
        return false;
    }
};

// Checks both the control's flag and its widget. A control hidden by its owner and one hidden by
// the panel then both read as not shown, and only a control passing both checks counts.
bool Shown(const Control& c) {
    return c.Visible() && c.Widget() && !c.Widget()->isHidden();
}

class PagePanelTest : public ::testing::Test {
protected:
    WindowScope scope;
};

} // namespace

TEST_F(PagePanelTest, OnlyTheControlsOfTheShownPageAreVisible) {
    auto w = New<Paged>();
    w->Show();
    int changes = 0;
    w->Panel.OnChange = [&changes] { ++changes; };

    // The expected page, visibility of each label and running total of OnChange calls after each
    // SetValue.
    struct Step {
        int page;
        bool front, back;
        int changes;
    };
    // Showing the page already shown is no change.
    const Step steps[] = {
        {0, true, false, 0}, {1, false, true, 1}, {1, false, true, 1}, {0, true, false, 2}};
    // The third step asks for page 1 again, so the change count stays at 1; going back to page 0
    // raises it to 2.
    for (const Step& s : steps) {
        w->Panel.SetValue(s.page);
        SCOPED_TRACE(::testing::Message() << "page " << s.page);
        EXPECT_EQ(w->Panel.Value(), s.page);
        EXPECT_EQ(Shown(w->Front), s.front);
        EXPECT_EQ(Shown(w->Back), s.back);
        EXPECT_TRUE(Shown(w->Outside)) << "a control on no page is the panel's business";
        EXPECT_EQ(changes, s.changes);
    }
    // PageOf gives -1 for a control that was never placed on any page.
    EXPECT_EQ(w->Panel.PageOf(w->Front), 0);
    EXPECT_EQ(w->Panel.PageOf(w->Back), 1);
    EXPECT_EQ(w->Panel.PageOf(w->Outside), -1);
}

// The owner's SetVisible(false) must survive the panel hiding and showing the page.
// SetVisible(true) on a hidden page must not show the control until its page is current again.
TEST_F(PagePanelTest, AControlHiddenByItsOwnerStaysHiddenWhenItsPageComesBack) {
    auto w = New<Paged>();
    w->Show();
    w->Front.SetVisible(false);
    w->Panel.SetValue(1);
    w->Panel.SetValue(0);
    EXPECT_FALSE(Shown(w->Front));

    w->Front.SetVisible(true);
    w->Panel.SetValue(1);
    EXPECT_FALSE(Shown(w->Front));
    w->Panel.SetValue(0);
    EXPECT_TRUE(Shown(w->Front));

    // Moving a control to the hidden page hides it; moving it back shows it again.
    w->Panel.Place(w->Front, 1);
    EXPECT_FALSE(Shown(w->Front));
    // Front now shares page 1 with Back, so that page counts two controls; after the move back,
    // page 0 holds Front alone.
    EXPECT_EQ(w->Panel.ControlCount(1), 2);
    w->Panel.Place(w->Front, 0);
    EXPECT_TRUE(Shown(w->Front));
    EXPECT_EQ(w->Panel.ControlCount(0), 1);
}

TEST_F(PagePanelTest, ClicksPassThroughThePanelToItsControlsAndToTheWindow) {
    auto w = New<Paged>();
    w->Show();
    int labelDowns = 0;
    w->Front.OnMouseDown = [&labelDowns](int, int) {
        ++labelDowns;
        return false;
    };
    // childAt(20, 15) finds the Front label, which spans 10..110 by 10..30 on the content widget.
    // The click point (10, 5) is local to that label.
    QTest::mouseClick(w->Content()->childAt(20, 15), Qt::LeftButton, Qt::NoModifier, QPoint(10, 5));
    EXPECT_EQ(labelDowns, 1) << "the panel, made first, lies below the controls on it";

    // (250, 60) lies inside the panel (300 x 80 at the origin) but on no label, so the widget
    // found there must be the panel's own.
    QWidget* bare = w->Content()->childAt(250, 60);
    ASSERT_EQ(bare, w->Panel.Widget());
    // The panel sits at the origin, so this local point is also the content point the window
    // receives.
    QTest::mouseClick(bare, Qt::LeftButton, Qt::NoModifier, QPoint(250, 60));
    EXPECT_EQ(w->windowDowns, 1) << "the bare panel hands its clicks to the window";
}

TEST_F(PagePanelTest, PagesThatAreNotThereRaise) {
    auto w = New<Paged>();
    // Valid pages run from 0 to PageCount() - 1. The failed calls leave the placement and the
    // current page as they were, as the next two checks show.
    EXPECT_THROW(w->Panel.SetValue(2), OutOfBoundsException);
    EXPECT_THROW(w->Panel.SetValue(-1), OutOfBoundsException);
    EXPECT_THROW(w->Panel.Place(w->Outside, 2), OutOfBoundsException);
    EXPECT_EQ(w->Panel.PageOf(w->Outside), -1);
    EXPECT_EQ(w->Panel.Value(), 0);

    // AppendPage adds an empty third page; showing it hides both labels, since neither is placed
    // there.
    w->Panel.AppendPage();
    EXPECT_EQ(w->Panel.PageCount(), 3);
    w->Panel.SetValue(2);
    EXPECT_FALSE(Shown(w->Front));
    EXPECT_FALSE(Shown(w->Back));

    class Bad final : public Window {
    public:
        // A starting page equal to the page count is out of range, so building this window throws.
        PagePanel Panel{*this, {}, 2, 2};
    };
    EXPECT_THROW(New<Bad>(), OutOfBoundsException);
}

TEST_F(PagePanelTest, AControlDestroyedBeforeThePanelIsForgotten) {
    auto w = New<Paged>();
    // The label is owned by this unique_ptr, so reset destroys it while the panel and window still
    // live.
    auto extra = std::make_unique<StaticText>(*w, ControlLayout{.left = 150, .top = 10});
    w->Panel.Place(*extra, 1);
    EXPECT_EQ(w->Panel.ControlCount(1), 2);
    // Destroying the label takes it off page 1, leaving Back alone there.
    extra.reset();
    EXPECT_EQ(w->Panel.ControlCount(1), 1);
    // Switching pages touches only the controls still there (the sanitizer watches).
    w->Panel.SetValue(1);
    w->Panel.SetValue(0);
    EXPECT_TRUE(Shown(w->Front));
}

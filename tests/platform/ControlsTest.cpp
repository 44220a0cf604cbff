/*
 * Tests of how a platform window routes mouse, paint, font, palette and layout behaviour to its
 * controls through Qt event delivery. Panel is a window with a canvas, a caption overlapping the
 * canvas, and a button. Its overridden window handlers, and the control handlers bound by Record,
 * log each mouse event as a Hit naming the receiver with coordinates local to it. SendMouse and
 * Click imitate Qt's delivery to the child widget under a point. Each test builds fresh windows
 * inside the fixture's WindowScope and compares the logged Hit lists with expected ones.
 */
#include "platform/app/Window.h"
#include "platform/app/Windows.h"
#include "platform/controls/Canvas.h"
#include "platform/controls/ControlArray.h"
#include "platform/controls/PushButton.h"
#include "platform/controls/StaticText.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Picture.h"
#include "platform/testing/TestApplication.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QPalette>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace platform;
using platform::testing::WindowScope;

namespace {

// The defaulted == and the operator<< below let EXPECT_EQ compare vectors of hits and print them
// when they differ.
struct Hit {
    QString who;
    int x, y;
    bool operator==(const Hit&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Hit& hit) {
    return out << hit.who.toStdString() << " at " << hit.x << "," << hit.y;
}

// A canvas panel at 20,20 with a caption over it at 30,30 and a button below.
class Panel final : public Window {
public:
    Panel() : Window({.width = 300, .height = 200}) {}

    // Board covers x 20..220 and y 20..120 of the content. Caption is made after it and covers x
    // 30..130 and y 30..50, so a press at 40,35 lands on both; in Caption's own coordinates that
    // point is 10,5.
    Canvas Board{*this, {.left = 20, .top = 20, .width = 200, .height = 100}};
    StaticText Caption{*this,
                       {.left = 30, .top = 30, .width = 100, .height = 20},
                       {.text = QStringLiteral("Score")}};
    PushButton Button{*this,
                      {.left = 20, .top = 150, .width = 80, .height = 30},
                      {.caption = QStringLiteral("&OK")}};

    // Each log collects Hits both from the window's own handlers and from whichever controls
    // Record has bound.
    std::vector<Hit> downs, ups, drags, moves;
    // This is the window mouse-down's return value. The tests expect a mouse-up and a drag to
    // follow only when it is true.
    bool windowAnswer = false;

    bool Event_MouseDown(int x, int y) override {
        downs.push_back({QStringLiteral("window"), x, y});
        return windowAnswer;
    }
    void Event_MouseUp(int x, int y) override { ups.push_back({QStringLiteral("window"), x, y}); }
    void Event_MouseDrag(int x, int y) override {
        drags.push_back({QStringLiteral("window"), x, y});
    }
    void Event_MouseMove(int x, int y) override {
        moves.push_back({QStringLiteral("window"), x, y});
    }

    // Binds a control's mouse events to the logs under its name.
    void Record(Control& control, const QString& name, bool answer) {
        // name and answer are captured by value, so the bound handlers keep them after Record
        // returns. The returned answer decides whether the mouse-up and drag are delivered.
        control.OnMouseDown = [this, name, answer](int x, int y) {
            downs.push_back({name, x, y});
            return answer;
        };
        control.OnMouseUp = [this, name](int x, int y) { ups.push_back({name, x, y}); };
        control.OnMouseDrag = [this, name](int x, int y) { drags.push_back({name, x, y}); };
    }
};

// Sends a press or release as Qt delivers it: to the topmost widget at the point, in its own
// coordinates; what that widget ignores travels up to the content area.
void SendMouse(Window& w, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    // childAt finds the child widget under the content-space point, and the content area itself
    // receives the event when there is none. mapFrom then converts the point into the target's
    // coordinates.
    QWidget* content = w.Content();
    QWidget* target = content->childAt(at);
    if (!target)
        target = content;
    const QPoint local = target->mapFrom(content, at);
    // Moves carry no triggering button, while presses and releases report the left button. The
    // held-buttons mask is what lets a move during a press be logged as a drag.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, local, target->mapToGlobal(local), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

// The move goes one pixel down and right with the button held, and the release happens there. That
// is why the expected mouse-up and drag land at the press point plus 1,1.
void Click(Window& w, QPoint at) {
    SendMouse(w, QEvent::MouseButtonPress, at, Qt::LeftButton);
    SendMouse(w, QEvent::MouseMove, at + QPoint(1, 1), Qt::LeftButton);
    SendMouse(w, QEvent::MouseButtonRelease, at + QPoint(1, 1), Qt::NoButton);
}

class ControlsTest : public ::testing::Test {
protected:
    WindowScope scope;
};

} // namespace

// An unbound caption lets the press fall to the board, at 40-20, 35-20 = 20,15 in board
// coordinates. With nothing bound, or outside every control, the window receives the content
// coordinates unchanged.
TEST_F(ControlsTest, APressGoesToTheInnermostControlWithMouseDownElseToTheWindow) {
    struct Case {
        const char* what;
        bool captionBound, boardBound;
        QPoint at;
        Hit down;
    };
    const Case cases[] = {
        {"caption over the board", true, true, {40, 35}, {"caption", 10, 5}},
        {"unbound caption over the board", false, true, {40, 35}, {"board", 20, 15}},
        {"board alone", true, true, {150, 90}, {"board", 130, 70}},
        {"nothing bound", false, false, {40, 35}, {"window", 40, 35}},
        {"outside every control", true, true, {250, 10}, {"window", 250, 10}},
    };
    for (const Case& c : cases) {
        // Each case runs twice, with every handler answering true and then false, each time on a
        // fresh window that is closed at the end.
        for (bool answer : {true, false}) {
            auto w = New<Panel>();
            w->Show();
            w->windowAnswer = answer;
            if (c.captionBound)
                w->Record(w->Caption, QStringLiteral("caption"), answer);
            if (c.boardBound)
                w->Record(w->Board, QStringLiteral("board"), answer);
            Click(*w, c.at);
            SCOPED_TRACE(::testing::Message() << c.what << ", handler answers " << answer);
            EXPECT_EQ(w->downs, std::vector<Hit>{c.down});
            // The mouse-up and the drag follow the press only after a true answer, to the
            // same receiver, in its coordinates.
            const Hit up{c.down.who, c.down.x + 1, c.down.y + 1};
            EXPECT_EQ(w->ups, answer ? std::vector<Hit>{up} : std::vector<Hit>{});
            EXPECT_EQ(w->drags, answer ? std::vector<Hit>{up} : std::vector<Hit>{});
            w->Close();
        }
    }
}

// A plain click fires OnAction and never reaches the window. Once a bound mouse-down answers true,
// the button's handlers get the down and up at the click point, and OnAction does not run again.
TEST_F(ControlsTest, AButtonTakesItsOwnClicksUnlessItsMouseDownClaimsThem) {
    auto w = New<Panel>();
    w->Show();
    int actions = 0;
    w->Button.OnAction = [&actions] { ++actions; };
    QTest::mouseClick(w->Button.Widget(), Qt::LeftButton);
    EXPECT_EQ(actions, 1);
    EXPECT_TRUE(w->downs.empty()) << "the window never sees a button's click";

    w->Record(w->Button, QStringLiteral("button"), true);
    QTest::mouseClick(w->Button.Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 6));
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(w->downs, std::vector<Hit>({{QStringLiteral("button"), 5, 6}}));
    EXPECT_EQ(w->ups, std::vector<Hit>({{QStringLiteral("button"), 5, 6}}));
}

// The board listens, so a move at 150,90 reaches it as 130,70. The point 250,150 lies outside
// every control, so that move goes to the window's Event_MouseMove in content coordinates.
TEST_F(ControlsTest, MovesGoToTheControlThatListensElseToTheWindow) {
    auto w = New<Panel>();
    w->Show();
    w->Board.OnMouseMove = [&](int x, int y) {
        w->moves.push_back({QStringLiteral("board"), x, y});
    };
    int entered = 0, exited = 0;
    w->Caption.OnMouseEnter = [&entered] { ++entered; };
    w->Caption.OnMouseExit = [&exited] { ++exited; };

    SendMouse(*w, QEvent::MouseMove, {150, 90}, Qt::NoButton);
    SendMouse(*w, QEvent::MouseMove, {250, 150}, Qt::NoButton);
    const std::vector<Hit> expected = {{QStringLiteral("board"), 130, 70},
                                       {QStringLiteral("window"), 250, 150}};
    EXPECT_EQ(w->moves, expected);

    // Enter and leave are sent straight to the caption's widget, and each one must raise its
    // handler exactly once.
    QEnterEvent enter(QPointF(1, 1), QPointF(31, 31), QPointF(31, 31));
    QCoreApplication::sendEvent(w->Caption.Widget(), &enter);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(w->Caption.Widget(), &leave);
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(exited, 1);
}

// The window is closed without being shown. After that, pushing the button, clicking the board and
// pressing Return on the content must raise no handler.
TEST_F(ControlsTest, AClosedWindowsControlsRaiseNothing) {
    auto w = Windows::Get<Panel>();
    int actions = 0;
    w->Button.OnAction = [&actions] { ++actions; };
    w->Record(w->Board, QStringLiteral("board"), true);
    w->Close();
    w->Button.Push();
    Click(*w, {150, 90});
    QTest::keyClick(w->Content(), Qt::Key_Return);
    EXPECT_EQ(actions, 0);
    EXPECT_TRUE(w->downs.empty());
}

// The 40x40 red picture is drawn unscaled at the canvas's top-left corner, and OnPaint then fills
// 5..7 in blue over it. That makes 6,6 blue and 39,39 red, while 41,41 lies outside the backdrop.
TEST_F(ControlsTest, ACanvasDrawsItsBackdropThenItsPaintEvent) {
    auto backdrop = New<Picture>(40, 40);
    auto g = backdrop->Graphics();
    g->SetForeColor(Qt::red);
    g->FillRect(0, 0, 40, 40);

    auto w = Windows::Get<Panel>();
    w->Board.SetBackdrop(backdrop);
    int paints = 0;
    w->Board.OnPaint = [&paints](Graphics& g) {
        ++paints;
        g.SetForeColor(Qt::blue);
        g.FillRect(5, 5, 3, 3);
    };
    // grab renders the widget into a pixmap at once, which runs the canvas's paint.
    const QImage shown = w->Board.Widget()->grab().toImage();
    EXPECT_EQ(QColor(shown.pixel(1, 1)), QColor(Qt::red));
    EXPECT_EQ(QColor(shown.pixel(6, 6)), QColor(Qt::blue)) << "paint comes after the backdrop";
    EXPECT_EQ(QColor(shown.pixel(39, 39)), QColor(Qt::red));
    EXPECT_NE(QColor(shown.pixel(41, 41)), QColor(Qt::red)) << "the backdrop is not stretched";

    // Refresh asks for a repaint at the next loop turn, not at once.
    QCoreApplication::processEvents();
    // Pending events were drained just above, so any later rise in paints comes from Refresh.
    const int before = paints;
    w->Board.Refresh();
    EXPECT_EQ(paints, before);
    // qWaitFor turns the event loop for up to 2000 ms until a new paint is counted.
    EXPECT_TRUE(QTest::qWaitFor([&] { return paints > before; }, 2000));
}

// The three labels are 40 wide at left 10, 60 and 110, so x 70 falls in the second one, index 1.
// Count is 3 and Ubound is the last index, 2; indexes 3 and -1 throw.
TEST_F(ControlsTest, AControlArrayIsIndexedFromZeroAndChecksItsIndex) {
    class Row final : public Window {
    public:
        Row() {
            for (int i = 0; i < 3; ++i) {
                Label.Add(*this, ControlLayout{.left = 10 + 50 * i, .top = 10, .width = 40});
                // i is captured by value, so each label reports its own index.
                Label(i).OnMouseDown = [this, i](int, int) {
                    clicked.push_back(i);
                    return false;
                };
            }
        }
        ControlArray<StaticText> Label;
        std::vector<int> clicked;
    };
    auto w = New<Row>();
    w->Show();
    Click(*w, {70, 15});
    EXPECT_EQ(w->clicked, std::vector<int>{1});
    EXPECT_EQ(w->Label.Count(), 3);
    EXPECT_EQ(w->Label.Ubound(), 2);
    EXPECT_THROW(w->Label(3), OutOfBoundsException);
    EXPECT_THROW(w->Label(-1), OutOfBoundsException);
}

// A font size is taken as pixels, so 20 becomes pixelSize 20. An unstyled label gets pixel size 12
// with a sans-serif style hint.
TEST_F(ControlsTest, FontSizesArePixelsAndSystemIsTheDefaultSansSerif) {
    class Texts final : public Window {
    public:
        StaticText Default{*this, {}, {.text = QStringLiteral("a")}};
        StaticText Big{*this,
                       {},
                       {.text = QStringLiteral("b"),
                        .font = {.name = QStringLiteral("Serif"), .size = 20, .bold = true}}};
    };
    auto w = New<Texts>();
    const QFont normal = w->Default.Widget()->font();
    EXPECT_EQ(normal.pixelSize(), 12);
    EXPECT_EQ(normal.styleHint(), QFont::SansSerif);
    const QFont big = w->Big.Widget()->font();
    EXPECT_EQ(big.pixelSize(), 20);
    EXPECT_TRUE(big.bold());
    EXPECT_EQ(big.family(), QStringLiteral("Serif"));
}

// Black text and white text must both get a disabled colour at least 60 lightness units away from
// normal, with lightness between 41 and 214.
TEST_F(ControlsTest, DisabledTextIsGreyedWhateverItsColour) {
    class Texts final : public Window {
    public:
        StaticText Black{*this, {}, {.text = QStringLiteral("a"), .textColor = Qt::black}};
        StaticText White{*this, {}, {.text = QStringLiteral("b"), .textColor = Qt::white}};
    };
    auto w = New<Texts>();
    for (StaticText* label : {&w->Black, &w->White}) {
        const QPalette palette = label->Widget()->palette();
        const QColor normal = palette.color(QPalette::Active, QPalette::WindowText);
        const QColor greyed = palette.color(QPalette::Disabled, QPalette::WindowText);
        // Far enough from the normal colour to be seen, and not pushed past mid-grey.
        EXPECT_GE(std::abs(greyed.lightness() - normal.lightness()), 60)
            << normal.name().toStdString();
        EXPECT_GT(greyed.lightness(), 40);
        EXPECT_LT(greyed.lightness(), 215);
    }
}

// Right is locked on the right only, so it keeps its width of 40 and its left moves with the edge:
// 150 + (260-200) = 210. Stretch keeps its left of 10 and grows by the change: width 100+60 = 160
// and height 20+30 = 50.
TEST_F(ControlsTest, LockedEdgesFollowTheWindowsSize) {
    class Anchored final : public Window {
    public:
        Anchored() : Window({.width = 200, .height = 100}) {}
        StaticText Right{
            *this, {.left = 150, .top = 10, .width = 40, .lockLeft = false, .lockRight = true}};
        StaticText Stretch{*this,
                           {.left = 10,
                            .top = 10,
                            .width = 100,
                            .height = 20,
                            .lockRight = true,
                            .lockBottom = true}};
    };
    auto w = New<Anchored>();
    w->Show();
    w->SetWidth(260);
    w->SetHeight(130);
    // The new layout may appear only after events are processed. The test waits up to 2000 ms for
    // the moved edge before it reads the other sizes.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->Right.Left() == 210; }, 2000));
    EXPECT_EQ(w->Right.Width(), 40);
    EXPECT_EQ(w->Stretch.Left(), 10);
    EXPECT_EQ(w->Stretch.Width(), 160);
    EXPECT_EQ(w->Stretch.Height(), 50);
    EXPECT_EQ(w->Stretch.Widget()->geometry(), QRect(10, 10, 160, 50));
}

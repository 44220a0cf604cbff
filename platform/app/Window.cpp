/*
 * Wraps each game window in two Qt widgets: a frame the window manager closes, activates and
 * resizes, and a content widget that paints, takes keys and filters mouse events for itself and
 * its control widgets. Both widgets forward to Window, which turns Qt events into Event_ calls and
 * control callbacks, mostly through Raise, which drops calls once the window is closed or
 * disposed. Close is logical: it hides the frame, retires timers, tells controls and may quit the
 * application, while Dispose destroys the widgets. Mouse handling keeps one capture, a flag plus
 * an optional control, so the press that was wanted also gets its drags and release.
 */
#include "platform/app/Window.h"

#include "platform/app/Application.h"
#include "platform/app/Control.h"
#include "platform/app/Desktop.h"
#include "platform/app/MenuBar.h"
#include "platform/app/Modal.h"
#include "platform/app/Session.h"
#include "platform/app/Windows.h"
#include "platform/errors/Dispatch.h"
#include "platform/graphics/Graphics.h"
#include "platform/timers/Timer.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace platform {

// The top-level widget: the window manager's close and activation.
class WindowFrameWidget final : public QWidget {
public:
    // A reference, not ownership: the Window owns this widget through mFrame.
    explicit WindowFrameWidget(Window& owner) : mOwner(owner) {}

protected:
    void closeEvent(QCloseEvent* event) override {
        // Never closed by Qt: our Close hides, and the close box asks for our Close.
        event->ignore();
        // Only windows with a close box act on it.
        mOwner.WindowManagerClose();
    }
    // Activation moves the window to the front of the Windows list.
    bool event(QEvent* event) override {
        if (event->type() == QEvent::WindowActivate)
            mOwner.Activated();
        return QWidget::event(event);
    }
    // Qt's handling runs first so the new size is in place before the bar and content are laid out
    // again.
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        mOwner.FrameResized();
    }

private:
    Window& mOwner;
};

// The content area: painting, keys, and the mouse for itself and its controls.
class WindowContentWidget final : public QWidget {
public:
    WindowContentWidget(Window& owner, QWidget* parent) : QWidget(parent), mOwner(owner) {}

    // True swallows the event; otherwise Qt's default filter decides.
    bool eventFilter(QObject* watched, QEvent* event) override {
        return mOwner.MouseEvent(watched, *event) || QWidget::eventFilter(watched, event);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        mOwner.Paint(painter);
    }
    // Keys the window does not consume go on to QWidget's default handling.
    void keyPressEvent(QKeyEvent* event) override {
        if (!mOwner.KeyPressed(*event))
            QWidget::keyPressEvent(event);
    }
    // Controls follow the content size after each resize.
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        mOwner.ContentResized();
    }

private:
    Window& mOwner;
};

namespace {

// Example: a 300-wide window on a 1024-wide screen at 0 starts at 362; a difference of 725 gives
// 362.5, truncated to 362, and a window 5 wider than its container gives -2.5, truncated to -2.
int CentredStart(int start, int outer, int inner) {
    // Halves are taken in floating point and truncated, as the layouts were designed with.
    return start + static_cast<int>((outer - inner) / 2.0);
}

// The character a key gives: its text, or the control character the classic key codes use for
// keys without text.
QString KeyText(const QKeyEvent& event) {
    // A key with neither an entry here nor text, such as a bare Shift, gives an empty string,
    // which KeyPressed does not consume.
    switch (event.key()) {
    case Qt::Key_Left:
        return QString(QChar(28));
    case Qt::Key_Right:
        return QString(QChar(29));
    case Qt::Key_Up:
        return QString(QChar(30));
    case Qt::Key_Down:
        return QString(QChar(31));
    case Qt::Key_Return:
        return QString(QChar(13));
    case Qt::Key_Enter:
        return QString(QChar(3));
    case Qt::Key_Escape:
        return QString(QChar(27));
    case Qt::Key_Backspace:
        return QString(QChar(8));
    case Qt::Key_Tab:
        return QString(QChar(9));
    case Qt::Key_Delete:
        return QString(QChar(127));
    case Qt::Key_Home:
        return QString(QChar(1));
    case Qt::Key_End:
        return QString(QChar(4));
    case Qt::Key_PageUp:
        return QString(QChar(11));
    case Qt::Key_PageDown:
        return QString(QChar(12));
    default:
        return event.text();
    }
}

// Every cursor but PointingFinger shows the arrow.
Qt::CursorShape ShapeOf(Cursor cursor) {
    return cursor == Cursor::PointingFinger ? Qt::PointingHandCursor : Qt::ArrowCursor;
}

} // namespace

// Document frames are plain top-level windows; the others are dialogs, modal to the whole
// application from the start. ModalDialog has no frame at all; the rest get a title bar and only
// the buttons asked for.
Window::Window(const WindowLayout& layout)
    : mLayout(layout), mFullScreen(layout.fullScreen),
      mFrame(std::make_unique<WindowFrameWidget>(*this)) {
    Qt::WindowFlags flags = layout.frame == Frame::Document ? Qt::Window : Qt::Dialog;
    if (layout.frame == Frame::ModalDialog)
        flags |= Qt::FramelessWindowHint;
    else
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (layout.closeBox)
        flags |= Qt::WindowCloseButtonHint;
    mFrame->setWindowFlags(flags);
    if (layout.frame != Frame::Document)
        mFrame->setWindowModality(Qt::ApplicationModal);
    mFrame->setWindowTitle(layout.title);

    // A child of the frame, so destroying the frame destroys it; mContent is a plain pointer.
    auto* content = new WindowContentWidget(*this, mFrame.get());
    mContent = content;
    mContent->setFocusPolicy(Qt::StrongFocus);
    mContent->setMouseTracking(true);
    // The content filters its own events, so its mouse events reach MouseEvent before its
    // handlers.
    mContent->installEventFilter(content);
    if (layout.backColor.isValid()) {
        // The content only: the menu bar keeps the style's colours.
        QPalette palette = mContent->palette();
        palette.setColor(QPalette::Window, layout.backColor);
        mContent->setPalette(palette);
        mContent->setAutoFillBackground(true);
    }
    // Only document windows get a menu bar, drawn inside the window instead of by the platform.
    if (layout.menuBar && layout.frame == Frame::Document) {
        mMenuBarWidget = new QMenuBar(mFrame.get());
        mMenuBarWidget->setNativeMenuBar(false);
        layout.menuBar->AttachTo(*mMenuBarWidget);
    }
    // Placement rewrites the layout's left and top before ApplyGeometry uses them.
    PlaceOnScreen();
    ApplyGeometry();
}

Window::~Window() {
    // Passing false forgets the timers without retiring them.
    Dispose(false);
}

// Runs once; afterwards every handler sees mDisposed. Modal loops are released and the widget
// pointers cleared before the frame goes, since destroying it deletes the content and bar too.
void Window::Dispose(bool retireTimers) {
    if (mDisposed)
        return;
    if (retireTimers)
        for (Timer* timer : mTimers)
            timer->Retire();
    mDisposed = true;
    mClosed = true;
    mTimers.clear();
    ExitModalLoops();
    mCaptured = false;
    mCaptureControl = nullptr;
    mMenuBarWidget = nullptr;
    mContent = nullptr;
    mFrame.reset();
}

// Centres on the front window for ParentWindow, otherwise on the first screen, or on an empty
// rectangle when there is neither. Example: a 200 by 100 window over a front window at 50,40 of
// 400 by 300 gets left 150 and top 140.
void Window::PlaceOnScreen() {
    if (mLayout.placement == Placement::Default)
        return;
    int left = 0, top = 0, width = 0, height = 0;
    Ref<Window> parent = mLayout.placement == Placement::ParentWindow ? Windows::Front() : nullptr;
    if (parent) {
        left = parent->Left();
        top = parent->Top();
        width = parent->Width();
        height = parent->Height();
    } else if (ScreenCount() > 0) {
        const ScreenInfo screen = Screen(0);
        left = screen.Left;
        top = screen.Top;
        width = screen.Width;
        height = screen.Height;
    }
    mLayout.top = CentredStart(top, height, mLayout.height);
    mLayout.left = CentredStart(left, width, mLayout.width);
}

int Window::MenuBarHeight() const {
    return mMenuBarWidget ? mMenuBarWidget->sizeHint().height() : 0;
}

// The layout describes the content area, so the frame grows by the bar and moves up by it: a 400
// by 300 layout at top 100 with a 22-pixel bar gives a fixed 400 by 322 frame at top 78. Full
// screen skips this, leaving the layout for later.
void Window::ApplyGeometry() {
    if (!mFrame || mFullScreen)
        return;
    const int bar = MenuBarHeight();
    mFrame->setFixedSize(mLayout.width, mLayout.height + bar);
    mFrame->setGeometry(mLayout.left, mLayout.top - bar, mLayout.width, mLayout.height + bar);
    FrameResized();
}

// The content gets what the bar leaves, clamped so a frame shorter than the bar gives an empty
// area.
void Window::FrameResized() {
    if (!mFrame || mDisposed)
        return;
    const int bar = MenuBarHeight();
    if (mMenuBarWidget)
        mMenuBarWidget->setGeometry(0, 0, mFrame->width(), bar);
    mContent->setGeometry(0, bar, mFrame->width(), std::max(0, mFrame->height() - bar));
}

void Window::ContentResized() {
    if (!mContent || mDisposed)
        return;
    for (Control* control : mControls)
        control->FollowContentSize(mContent->width(), mContent->height());
}

// Drops calls after Dispose, and after Close unless evenIfClosed; the strong reference, when a
// shared owner exists, keeps the window alive if the call drops its other owners.
void Window::Raise(const std::function<void()>& call, bool evenIfClosed) {
    if (mDisposed || (mClosed && !evenIfClosed))
        return;
    const std::shared_ptr<Window> keep = weak_from_this().lock();
    Dispatch(call);
}

// Controls get OnOpen in the order added, then Event_Open, then Show if the layout is visible. The
// list is copied because a handler may add or remove controls, and a handler that closes the
// window stops the rest.
void Window::Opened() {
    const std::shared_ptr<Window> keep = weak_from_this().lock();
    const std::vector<Control*> controls = mControls;
    for (Control* control : controls) {
        if (mClosed)
            return;
        if (control->OnOpen)
            Raise([control] { control->OnOpen(); });
    }
    Raise([this] { Event_Open(); });
    if (mLayout.visible)
        Show();
}

void Window::Show() {
    if (mClosed || mDisposed)
        return;
    const bool wasVisible = mFrame->isVisible();
    // The limits set by setFixedSize in ApplyGeometry are lifted, or the frame could not grow to
    // the screen.
    if (mFullScreen) {
        mFrame->setMinimumSize(0, 0);
        mFrame->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        mFrame->showFullScreen();
    } else {
        mFrame->show();
    }
    if (wasVisible) // a newly shown window is on top already
        mFrame->raise();
    mFrame->activateWindow();
    mContent->setFocus(Qt::ActiveWindowFocusReason);
    Windows::ToFront(*this);
}

// Runs a nested loop until Close, Hide or Dispose exits it; nested calls each record their loop,
// and all are exited together. Returns at once when closed, disposed, quitting, or when showing
// left the window hidden.
void Window::ShowModal() {
    RequireMainContext("ShowModal");
    if (mClosed || mDisposed || session::Quitting())
        return;
    const std::shared_ptr<Window> keep = weak_from_this().lock();
    if (mFrame->windowModality() != Qt::ApplicationModal) {
        // Qt applies a modality change only to a hidden window.
        mFrame->hide();
        mFrame->setWindowModality(Qt::ApplicationModal);
    }
    Show();
    if (mClosed || !Visible())
        return;
    QEventLoop loop;
    mModalLoops.push_back(&loop);
    // Queued into the loop so the hook runs only once the loop turns; it is fetched again then,
    // since it may have been removed or the window closed.
    if (CurrentModalWindowHook())
        QMetaObject::invokeMethod(
            &loop,
            [this] {
                if (const auto& hook = CurrentModalWindowHook(); hook && !mClosed)
                    Dispatch([&] { hook(*this); });
            },
            Qt::QueuedConnection);
    loop.exec();
    std::erase(mModalLoops, &loop);
    // Only a hidden document window returns to non-modal, since Qt applies modality changes to
    // hidden windows only.
    if (!mDisposed && mLayout.frame == Frame::Document && !mFrame->isVisible())
        mFrame->setWindowModality(Qt::NonModal);
}

void Window::ExitModalLoops() {
    for (QEventLoop* loop : mModalLoops)
        loop->exit();
}

// Ends any modal loop but leaves the window open, so it can be shown again.
void Window::Hide() {
    if (mDisposed)
        return;
    mFrame->hide();
    ExitModalLoops();
}

// Order matters: the window leaves the Windows list and retires its timers before Event_Close,
// which runs though mClosed is set; a handler that disposes the window skips the rest. Hiding,
// telling controls and exiting loops come before the last-window check.
void Window::Close() {
    if (mClosed || mDisposed)
        return;
    mClosed = true;
    const std::shared_ptr<Window> keep = weak_from_this().lock();
    Windows::Leave(*this);
    // Stopped first, so that a fast timer cannot act on a window that is going.
    for (Timer* timer : mTimers)
        timer->Retire();
    Raise([this] { Event_Close(); }, true);
    if (mDisposed)
        return;
    mCaptured = false;
    mCaptureControl = nullptr;
    mFrame->hide();
    for (Control* control : mControls)
        control->WindowClosed();
    ExitModalLoops();
    // With AutoQuit, closing the last open window quits the application.
    if (Windows::OpenCount() == 0)
        if (Application* app = Application::Instance(); app && app->AutoQuit)
            Application::Quit();
}

void Window::WindowManagerClose() {
    if (mLayout.closeBox && !mClosed && !mDisposed)
        Close();
}

void Window::Activated() {
    if (!mClosed && !mDisposed)
        Windows::ToFront(*this);
}

// Closed or disposed windows count as hidden whatever the frame says.
bool Window::Visible() const {
    return !mClosed && !mDisposed && mFrame->isVisible();
}

// Leaving full screen restores the frame and reapplies the layout geometry; entering only takes
// effect now if shown, otherwise the next Show does it.
void Window::SetFullScreen(bool on) {
    if (mFullScreen == on || mDisposed)
        return;
    mFullScreen = on;
    const bool shown = mFrame->isVisible();
    if (on) {
        if (shown)
            Show();
    } else {
        if (shown)
            mFrame->showNormal();
        ApplyGeometry();
    }
}

QString Window::Title() const {
    return mLayout.title;
}

void Window::SetTitle(const QString& title) {
    mLayout.title = title;
    if (mFrame)
        mFrame->setWindowTitle(title);
}

// While shown, the content's screen position, so a window the user moved reports its new place;
// hidden, the layout value.
int Window::Left() const {
    if (mContent && mContent->isVisible())
        return mContent->mapToGlobal(QPoint(0, 0)).x();
    return mLayout.left;
}

int Window::Top() const {
    if (mContent && mContent->isVisible())
        return mContent->mapToGlobal(QPoint(0, 0)).y();
    return mLayout.top;
}

// Content size: the menu bar is not counted.
int Window::Width() const {
    return mContent ? mContent->width() : mLayout.width;
}
int Window::Height() const {
    return mContent ? mContent->height() : mLayout.height;
}

void Window::SetLeft(int left) {
    mLayout.left = left;
    ApplyGeometry();
}

void Window::SetTop(int top) {
    mLayout.top = top;
    ApplyGeometry();
}

// Negative sizes become 0.
void Window::SetWidth(int width) {
    mLayout.width = std::max(0, width);
    ApplyGeometry();
}

void Window::SetHeight(int height) {
    mLayout.height = std::max(0, height);
    ApplyGeometry();
}

void Window::MouseCursor(Cursor cursor) {
    if (mContent)
        mContent->setCursor(ShapeOf(cursor));
}

void Window::Refresh() {
    if (mContent)
        mContent->update();
}

QWidget* Window::Content() const {
    return mContent;
}
QWidget* Window::TopLevel() const {
    return mFrame.get();
}

void Window::AddMenuHandler(const QString& itemName, std::function<bool()> handler) {
    mMenuHandlers.Add(itemName, std::move(handler));
}

bool Window::BindsMenuItem(const QString& itemName) const {
    return mMenuHandlers.Binds(itemName);
}

// True when a handler is bound and the window is open; handled then gets the handler's own answer.
// A closed window returns false even when bound.
bool Window::RunMenuHandler(const QString& itemName, bool& handled) {
    const auto handler = mMenuHandlers.Find(itemName);
    if (!handler || mClosed)
        return false;
    bool result = true; // a failing handler is abandoned; the command counts as answered
    Raise([&] { result = handler(); });
    handled = result;
    return true;
}

// A timer added to a closed window is retired instead of recorded; the same timer is recorded
// once.
void Window::AddTimer(Timer& timer) {
    if (mClosed) {
        timer.Retire();
        return;
    }
    if (std::find(mTimers.begin(), mTimers.end(), &timer) == mTimers.end())
        mTimers.push_back(&timer);
}

// Defaults: nothing painted, keys and clicks refused.
void Window::Event_Paint(Graphics&) {}
bool Window::Event_KeyDown(const QString&) {
    return false;
}
bool Window::Event_MouseDown(int, int) {
    return false;
}

// Graphics gets the content size, so drawing is in content coordinates.
void Window::Paint(QPainter& painter) {
    if (mClosed || mDisposed)
        return;
    Graphics g(painter, mContent->width(), mContent->height());
    Raise([&] { Event_Paint(g); });
}

// Return, Enter and Escape first press the first visible, enabled control answering that dialog
// key, in the order controls were added; auto-repeats skip this, so a held key presses once. Other
// keys go to Event_KeyDown as one character.
bool Window::KeyPressed(QKeyEvent& event) {
    if (mClosed || mDisposed)
        return false;
    const int key = event.key();
    const bool defaultKey = key == Qt::Key_Return || key == Qt::Key_Enter;
    if ((defaultKey || key == Qt::Key_Escape) && !event.isAutoRepeat()) {
        const DialogKey wanted = defaultKey ? DialogKey::Default : DialogKey::Cancel;
        for (Control* control : mControls) {
            if (control->Visible() && control->Enabled() && control->AnswersKey(wanted)) {
                control->PressByKey();
                return true;
            }
        }
    }
    const QString text = KeyText(event);
    if (text.isEmpty())
        return false;
    bool consumed = false;
    Raise([&] { consumed = Event_KeyDown(text); });
    return consumed;
}

void Window::AddControl(Control& control) {
    mControls.push_back(&control);
}

// A removed control that held the capture releases it, so later mouse events are not sent to it.
void Window::RemoveControl(Control& control) {
    std::erase(mControls, &control);
    if (mCaptureControl == &control) {
        mCaptured = false;
        mCaptureControl = nullptr;
    }
}

Control* Window::ControlOf(const QObject* widget) const {
    for (Control* control : mControls)
        if (control->Widget() == widget)
            return control;
    return nullptr;
}

// Searches from the topmost child down, so an overlapping control above wins; only visible
// controls the predicate accepts count, with point and geometry both in content coordinates.
Control* Window::HitTest(QPoint point, const std::function<bool(const Control&)>& accepts) const {
    if (!mContent)
        return nullptr;
    // Children are listed bottom to top.
    const QObjectList& children = mContent->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        Control* control = ControlOf(*it);
        if (control && control->Visible() && control->Widget()->geometry().contains(point) &&
            accepts(*control))
            return control;
    }
    return nullptr;
}

// True consumes the event; Enter and Leave only notify controls and always pass on.
bool Window::MouseEvent(QObject* watched, QEvent& event) {
    if (mClosed || mDisposed)
        return false;
    const QEvent::Type type = event.type();
    if (type == QEvent::Enter || type == QEvent::Leave) {
        if (Control* control = ControlOf(watched)) {
            const auto& handler =
                type == QEvent::Enter ? control->OnMouseEnter : control->OnMouseExit;
            if (handler)
                control->Raise(handler);
        }
        return false;
    }
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
        type != QEvent::MouseButtonRelease && type != QEvent::MouseMove)
        return false;

    auto& mouse = static_cast<QMouseEvent&>(event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return false;
    const QPoint local = mouse.position().toPoint();
    // A control's events arrive in its widget's coordinates and are mapped into the content's.
    const QPoint point = widget == mContent ? local : widget->mapTo(mContent, local);
    const bool press = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;

    if (widget != mContent) {
        // A control's own widget sees the event first. Only controls that handle clicks keep
        // it; the others ignore it and it reaches the content area below.
        Control* control = ControlOf(widget);
        if (!control || !control->TakesClicks())
            return false;
        // A press wanted by OnMouseDown captures for this control; an unwanted press passes on to
        // the widget.
        if (press && control->OnMouseDown) {
            bool wanted = false;
            control->Raise([&] { wanted = control->OnMouseDown(local.x(), local.y()); });
            if (wanted) {
                mCaptured = true;
                mCaptureControl = control;
                return true;
            }
            return false;
        }
        // The release clears the capture before OnMouseUp, so a handler starting a new capture is
        // not undone.
        if (mCaptured && mCaptureControl == control) {
            if (type == QEvent::MouseButtonRelease) {
                mCaptured = false;
                mCaptureControl = nullptr;
                if (control->OnMouseUp)
                    control->Raise([&] { control->OnMouseUp(local.x(), local.y()); });
            } else if (type == QEvent::MouseMove && control->OnMouseDrag) {
                control->Raise([&] { control->OnMouseDrag(local.x(), local.y()); });
            }
            return true;
        }
        return false;
    }

    // A press on the content drops any earlier capture. Click-taking controls count in the hit
    // test, so one above a press handler hides it.
    if (press) {
        mCaptured = false;
        mCaptureControl = nullptr;
        Control* hit = HitTest(point, [](const Control& c) {
            return static_cast<bool>(c.OnMouseDown) || c.TakesClicks();
        });
        if (hit && hit->TakesClicks())
            return true; // the control passed on a click it does not take: nobody gets it
        bool wanted = false;
        if (hit) {
            // Control coordinates are relative to its widget: a click at 120,50 on a control at
            // 100,40 gives 20,10.
            const QPoint at = point - hit->Widget()->pos();
            hit->Raise([&] { wanted = hit->OnMouseDown(at.x(), at.y()); });
        } else {
            Raise([&] { wanted = Event_MouseDown(point.x(), point.y()); });
        }
        // A wanted press captures the hit control, or null for the window itself; a press that
        // closed the window captures nothing.
        if (wanted && !mClosed) {
            mCaptured = true;
            mCaptureControl = hit;
        }
        return true;
    }

    // A release with no capture is swallowed.
    if (type == QEvent::MouseButtonRelease) {
        if (!mCaptured)
            return true;
        Control* target = mCaptureControl;
        mCaptured = false;
        mCaptureControl = nullptr;
        if (target) {
            const QPoint at = point - target->Widget()->pos();
            if (target->OnMouseUp)
                target->Raise([&] { target->OnMouseUp(at.x(), at.y()); });
        } else {
            Raise([&] { Event_MouseUp(point.x(), point.y()); });
        }
        return true;
    }

    // A move: a drag of the captured click, else a hover.
    if (mCaptured && mouse.buttons() != Qt::NoButton) {
        if (Control* target = mCaptureControl) {
            const QPoint at = point - target->Widget()->pos();
            if (target->OnMouseDrag)
                target->Raise([&] { target->OnMouseDrag(at.x(), at.y()); });
        } else {
            Raise([&] { Event_MouseDrag(point.x(), point.y()); });
        }
        return true;
    }
    // Without a capture, or with no button held, the move is a hover for the topmost control with
    // OnMouseMove, else the window.
    Control* hit =
        HitTest(point, [](const Control& c) { return static_cast<bool>(c.OnMouseMove); });
    if (hit) {
        const QPoint at = point - hit->Widget()->pos();
        hit->Raise([&] { hit->OnMouseMove(at.x(), at.y()); });
    } else {
        Raise([&] { Event_MouseMove(point.x(), point.y()); });
    }
    return true;
}

} // namespace platform

#pragma once

#include "platform/app/MenuHandlers.h"
#include "platform/errors/Ref.h"

#include <QColor>
#include <QPoint>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QEvent;
class QEventLoop;
class QKeyEvent;
class QMenuBar;
class QMouseEvent;
class QObject;
class QPainter;
class QWidget;

namespace platform {

class Control;
class Graphics;
class MenuBar;
class Timer;

enum class Frame {
    Document,     // title bar; close box only when the layout asks for one
    MovableModal, // title bar, movable, modal whenever shown
    ModalDialog   // no title bar, modal whenever shown
};

enum class Placement {
    Default,     // Left and Top as laid out
    MainScreen,  // centred on screen 0
    ParentWindow // centred over the window in front when it opens (else screen 0)
};

enum class Cursor { Standard, PointingFinger };

// A window's layout. Left, Top, Width and Height are the content area, in screen pixels.
struct WindowLayout {
    QString title = QStringLiteral("Untitled");
    Frame frame = Frame::Document;
    int left = 0;
    int top = 0;
    int width = 300;
    int height = 300;
    bool closeBox = true;
    bool visible = true;
    bool fullScreen = false;
    Placement placement = Placement::Default;
    QColor backColor{};     // invalid: the style's window colour
    Ref<MenuBar> menuBar{}; // shown above the content of a Document window
};

// The base of every game window: a parentless top-level widget whose content area holds the
// controls. The derived constructor is the layout; windows are made and found through Windows.
class Window : public std::enable_shared_from_this<Window> {
public:
    explicit Window(const WindowLayout& layout = {});
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    void Show();
    // Application-modal until the window closes or hides; timers, game threads and repaints go
    // on inside. Raises PlatformUsageError in a game thread.
    void ShowModal();
    void Hide();
    // Idempotent: leaves the registry, retires the window's timers, runs Event_Close once, hides.
    void Close();

    bool Visible() const;
    bool Closed() const { return mClosed; }

    bool FullScreen() const { return mFullScreen; }
    void SetFullScreen(bool on);
    QString Title() const;
    void SetTitle(const QString& title);
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void SetLeft(int left);
    void SetTop(int top);
    void SetWidth(int width);
    void SetHeight(int height);
    void MouseCursor(Cursor cursor);
    // Repaints the content area at the next loop turn.
    void Refresh();

    // Menu commands this window answers while it is in front; true means handled.
    void AddMenuHandler(const QString& itemName, std::function<bool()> handler);
    bool BindsMenuItem(const QString& itemName) const;
    Ref<platform::MenuBar> MenuBar() const { return mLayout.menuBar; }

    // The window owns the timer from here on: Close stops it for good, before Event_Close.
    void AddTimer(Timer& timer);

    QWidget* Content() const;
    QWidget* TopLevel() const;

    virtual void Event_Open() {}
    virtual void Event_Close() {}
    // Paints the content area, over its back colour.
    virtual void Event_Paint(Graphics& g);
    // The typed character (control characters for keys without text); true consumes it.
    virtual bool Event_KeyDown(const QString& key);
    // Content coordinates; true asks for the mouse-up (and drags) of this click.
    virtual bool Event_MouseDown(int x, int y);
    virtual void Event_MouseUp(int /*x*/, int /*y*/) {}
    virtual void Event_MouseDrag(int /*x*/, int /*y*/) {}
    virtual void Event_MouseMove(int /*x*/, int /*y*/) {}
    virtual void Event_EnableMenuItems() {}

private:
    friend class Control;
    friend class Windows;
    friend class MenuCommands;
    friend class Runtime;
    friend class WindowFrameWidget;
    friend class WindowContentWidget;

    // Calls into game code for this window: nothing after close (unless asked), a strong
    // reference held across the call, failures to the error path.
    void Raise(const std::function<void()>& call, bool evenIfClosed = false);
    bool RunMenuHandler(const QString& itemName, bool& handled);

    void Opened(); // controls' OnOpen, Event_Open, Show when laid out visible
    // Releases the widgets without events; timers are retired unless their owner is already
    // being destroyed (they are its members).
    void Dispose(bool retireTimers = true);
    void PlaceOnScreen();
    void ApplyGeometry();
    void ExitModalLoops();
    int MenuBarHeight() const;

    void AddControl(Control& control);
    void RemoveControl(Control& control);
    Control* ControlOf(const QObject* widget) const;
    // The topmost visible control at a content point that accepts the event.
    Control* HitTest(QPoint point, const std::function<bool(const Control&)>& accepts) const;

    // From the widgets.
    void WindowManagerClose();
    void Activated();
    void Paint(QPainter& painter);
    bool KeyPressed(QKeyEvent& event);
    bool MouseEvent(QObject* watched, QEvent& event);
    void ContentResized();
    void FrameResized();

    WindowLayout mLayout;
    bool mClosed = false;
    bool mDisposed = false;
    bool mFullScreen = false;
    std::unique_ptr<QWidget> mFrame;    // the top-level widget
    QWidget* mContent = nullptr;        // child of mFrame
    QMenuBar* mMenuBarWidget = nullptr; // child of mFrame
    std::vector<Control*> mControls;    // creation order
    std::vector<Timer*> mTimers;
    std::vector<QEventLoop*> mModalLoops;
    MenuHandlers mMenuHandlers;

    // The click whose mouse-up was asked for: a control, or the window itself.
    bool mCaptured = false;
    Control* mCaptureControl = nullptr;
};

} // namespace platform

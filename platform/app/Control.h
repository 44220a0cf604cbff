#pragma once

#include "platform/app/Window.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace platform {

// Where a control sits in its window's content area (content pixels), and which edges keep
// their distance to the window's edges when the content area resizes.
struct ControlLayout {
    int left = 0;
    int top = 0;
    int width = 100;
    int height = 20;
    bool visible = true;
    bool enabled = true;
    bool lockLeft = true;
    bool lockTop = true;
    bool lockRight = false;
    bool lockBottom = false;
};

// The keys a window answers with a control: Return and Enter, Escape.
enum class DialogKey { Default, Cancel };

// The base of every control. A control is a member of its window, made in the window's
// constructor; its widget is a child of the window's content area. Events are std::function
// members bound by the window's constructor; they are called through the failure dispatch and
// not at all once the window has closed.
class Control {
public:
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    Window& Owner() const { return mOwner; }
    QWidget* Widget() const { return mWidget; }

    int Left() const { return mLeft; }
    int Top() const { return mTop; }
    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    void SetLeft(int left);
    void SetTop(int top);
    void SetWidth(int width);
    void SetHeight(int height);
    bool Visible() const { return mVisible; }
    void SetVisible(bool visible);
    bool Enabled() const { return mEnabled; }
    void SetEnabled(bool enabled);
    void MouseCursor(Cursor cursor);
    // Repaints the control at the next loop turn.
    void Refresh();

    std::function<void()> OnOpen;
    // Control coordinates; true asks for the mouse-up (and drags) of this click.
    std::function<bool(int x, int y)> OnMouseDown;
    std::function<void(int x, int y)> OnMouseUp;
    std::function<void(int x, int y)> OnMouseDrag;
    std::function<void(int x, int y)> OnMouseMove;
    std::function<void()> OnMouseEnter;
    std::function<void()> OnMouseExit;

protected:
    // The subclass makes the widget as a child of owner.Content() and passes it here.
    Control(Window& owner, QWidget* widget, const ControlLayout& layout);

    // Calls game code for this control (see the class comment).
    void Raise(const std::function<void()>& call) const;

    // A control that handles its own clicks (a button): presses reach it unless OnMouseDown
    // takes them, and the window never sees them.
    virtual bool TakesClicks() const { return false; }
    // Whether Return/Enter or Escape press this control, and the press itself.
    virtual bool AnswersKey(DialogKey) const { return false; }
    virtual void PressByKey() {}
    // After the window has closed for good: a control frees what it holds outside its widget.
    virtual void WindowClosed() {}

private:
    friend class Window;
    void ApplyGeometry();
    void FollowContentSize(int contentWidth, int contentHeight);

    Window& mOwner;
    QPointer<QWidget> mWidget;
    int mLeft, mTop, mWidth, mHeight;
    bool mVisible, mEnabled;
    bool mLockLeft, mLockTop, mLockRight, mLockBottom;
    // Distances to the right and bottom content edges when the content size was last known.
    int mRightGap = 0;
    int mBottomGap = 0;
};

} // namespace platform

/*
 * Keeps a control's widget in step with its stored geometry, visibility and enabled state, and
 * anchors it to the window's edges. The constructor records the right and bottom gaps to the
 * owner's content size and registers the control with its window. The setters keep those gaps
 * matching, and FollowContentSize, reached from Window, uses them to stretch or move the control
 * when the content resizes.
 */
#include "platform/app/Control.h"

#include <algorithm>

namespace platform {

Control::Control(Window& owner, QWidget* widget, const ControlLayout& layout)
    : mOwner(owner), mWidget(widget), mLeft(layout.left), mTop(layout.top),
      mWidth(std::max(0, layout.width)), mHeight(std::max(0, layout.height)),
      mVisible(layout.visible), mEnabled(layout.enabled), mLockLeft(layout.lockLeft),
      mLockTop(layout.lockTop), mLockRight(layout.lockRight), mLockBottom(layout.lockBottom) {
    if (mWidget) {
        // The window routes this control's mouse; moves without a button need tracking.
        mWidget->setMouseTracking(true);
        if (QWidget* content = owner.Content())
            mWidget->installEventFilter(content);
        mWidget->setEnabled(mEnabled);
        mWidget->setVisible(mVisible);
    }
    // An owner 400 wide with left 10 and width 100 gives a right gap of 290.
    mRightGap = owner.Width() - (mLeft + mWidth);
    mBottomGap = owner.Height() - (mTop + mHeight);
    ApplyGeometry();
    owner.AddControl(*this);
}

Control::~Control() {
    // Unregisters first, so the window no longer reaches this control while its widget goes.
    mOwner.RemoveControl(*this);
    delete mWidget.data(); // parent-owned until now; gone already once the window is disposed
}

void Control::ApplyGeometry() {
    if (mWidget)
        mWidget->setGeometry(mLeft, mTop, mWidth, mHeight);
}

void Control::FollowContentSize(int contentWidth, int contentHeight) {
    // With that gap of 290 and content now 500 wide, a control locked left and right grows to
    // width 200, and one locked right only moves to left 110; sizes never go below 0.
    if (mLockRight) {
        if (mLockLeft)
            mWidth = std::max(0, contentWidth - mRightGap - mLeft);
        else
            mLeft = contentWidth - mRightGap - mWidth;
    }
    if (mLockBottom) {
        if (mLockTop)
            mHeight = std::max(0, contentHeight - mBottomGap - mTop);
        else
            mTop = contentHeight - mBottomGap - mHeight;
    }
    ApplyGeometry();
}

void Control::SetLeft(int left) {
    // Moving keeps the size, so the right gap changes by the move: left 10 to 20 turns a gap of
    // 290 into 280.
    mRightGap += mLeft - left;
    mLeft = left;
    ApplyGeometry();
}

void Control::SetTop(int top) {
    mBottomGap += mTop - top;
    mTop = top;
    ApplyGeometry();
}

void Control::SetWidth(int width) {
    width = std::max(0, width);
    // Widening takes the same amount from the right gap, so the right edge's distance stays true
    // for FollowContentSize.
    mRightGap += mWidth - width;
    mWidth = width;
    ApplyGeometry();
}

void Control::SetHeight(int height) {
    height = std::max(0, height);
    mBottomGap += mHeight - height;
    mHeight = height;
    ApplyGeometry();
}

void Control::SetVisible(bool visible) {
    mVisible = visible;
    if (mWidget)
        mWidget->setVisible(visible);
}

void Control::SetEnabled(bool enabled) {
    mEnabled = enabled;
    if (mWidget)
        mWidget->setEnabled(enabled);
}

void Control::MouseCursor(Cursor cursor) {
    if (mWidget)
        mWidget->setCursor(cursor == Cursor::PointingFinger ? Qt::PointingHandCursor
                                                            : Qt::ArrowCursor);
}

void Control::Refresh() {
    if (mWidget)
        mWidget->update();
}

void Control::Raise(const std::function<void()>& call) const {
    mOwner.Raise(call);
}

} // namespace platform

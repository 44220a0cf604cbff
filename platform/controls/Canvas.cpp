/*
 * CanvasWidget passes each Qt paint event to its Canvas. Canvas wraps the painter in a Graphics
 * sized to the widget, draws the backdrop at the origin, then calls OnPaint through Raise.
 */
#include "platform/controls/Canvas.h"

#include "platform/graphics/Graphics.h"
#include "platform/graphics/Picture.h"

#include <QPainter>
#include <QWidget>

namespace platform {

class CanvasWidget final : public QWidget {
public:
    explicit CanvasWidget(QWidget* parent) : QWidget(parent) {}
    Canvas* mCanvas = nullptr;

protected:
    void paintEvent(QPaintEvent*) override {
        // Stays null until the Canvas constructor body has run.
        if (!mCanvas)
            return;
        QPainter painter(this);
        mCanvas->Paint(painter);
    }
};

Canvas::Canvas(Window& owner, const ControlLayout& layout, Ref<Picture> backdrop)
    : Control(owner, new CanvasWidget(owner.Content()), layout), mBackdrop(std::move(backdrop)) {
    static_cast<CanvasWidget*>(Widget())->mCanvas = this;
}

void Canvas::SetBackdrop(Ref<Picture> backdrop) {
    mBackdrop = std::move(backdrop);
    Refresh();
}

void Canvas::Paint(QPainter& painter) {
    QWidget* widget = Widget();
    // Null once the control's widget is released.
    if (!widget)
        return;
    Graphics g(painter, widget->width(), widget->height());
    if (mBackdrop)
        g.DrawPicture(mBackdrop, 0, 0);
    if (OnPaint)
        Raise([&] { OnPaint(g); });
}

} // namespace platform

#pragma once

#include "platform/app/Control.h"
#include "platform/errors/Ref.h"

#include <functional>

class QPainter;

namespace platform {

class Graphics;
class Picture;

// A drawing surface: its Backdrop is drawn at 0,0, then OnPaint draws over it. It takes no
// clicks of its own.
class Canvas : public Control {
public:
    Canvas(Window& owner, const ControlLayout& layout, Ref<Picture> backdrop = {});

    Ref<Picture> Backdrop() const { return mBackdrop; }
    // Repaints with the new backdrop at the next loop turn; null shows none.
    void SetBackdrop(Ref<Picture> backdrop);

    std::function<void(Graphics& g)> OnPaint;

private:
    friend class CanvasWidget;
    void Paint(QPainter& painter);

    Ref<Picture> mBackdrop;
};

} // namespace platform

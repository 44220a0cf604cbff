#pragma once

#include "platform/app/Control.h"

#include <functional>

class QSlider;

namespace platform {

struct SliderStyle {
    int minimum = 0;
    int maximum = 100;
    int value = 0; // as laid out, within the range; raises no ValueChanged
    int lineStep = 1;
    int pageStep = 20;
};

// A horizontal slider over a range of whole numbers. The value always lies within the range:
// setting it outside gives the nearer end, and narrowing the range moves it inside. ValueChanged
// follows every change of the value after the layout, by the user or the program.
class Slider : public Control {
public:
    Slider(Window& owner, const ControlLayout& layout, const SliderStyle& style = {});

    int Minimum() const { return mStyle.minimum; }
    int Maximum() const { return mStyle.maximum; }
    int Value() const { return mStyle.value; }
    int LineStep() const { return mStyle.lineStep; }
    int PageStep() const { return mStyle.pageStep; }
    // A maximum below the minimum is raised to it (and the other way round).
    void SetMinimum(int minimum);
    void SetMaximum(int maximum);
    void SetValue(int value);
    void SetLineStep(int step);
    void SetPageStep(int step);

    std::function<void()> OnValueChanged;

protected:
    bool TakesClicks() const override { return true; }

private:
    void ApplyRange();
    void Changed(int value);

    QSlider* mSlider;
    SliderStyle mStyle;
};

} // namespace platform

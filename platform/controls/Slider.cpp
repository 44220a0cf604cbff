#include "platform/controls/Slider.h"

#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>

namespace platform {

Slider::Slider(Window& owner, const ControlLayout& layout, const SliderStyle& style)
    : Control(owner, new QSlider(Qt::Horizontal, owner.Content()), layout), mStyle(style) {
    mSlider = static_cast<QSlider*>(Widget());
    mStyle.maximum = std::max(mStyle.maximum, mStyle.minimum);
    mStyle.value = std::clamp(mStyle.value, mStyle.minimum, mStyle.maximum);
    {
        const QSignalBlocker quiet(mSlider);
        mSlider->setRange(mStyle.minimum, mStyle.maximum);
        mSlider->setValue(mStyle.value);
    }
    mSlider->setSingleStep(mStyle.lineStep);
    mSlider->setPageStep(mStyle.pageStep);
    // Keys stay with the window: Return and Escape belong to its buttons.
    mSlider->setFocusPolicy(Qt::NoFocus);
    QObject::connect(mSlider, &QSlider::valueChanged, mSlider, [this](int v) { Changed(v); });
}

void Slider::SetMinimum(int minimum) {
    mStyle.minimum = minimum;
    mStyle.maximum = std::max(mStyle.maximum, minimum);
    ApplyRange();
}

void Slider::SetMaximum(int maximum) {
    mStyle.maximum = maximum;
    mStyle.minimum = std::min(mStyle.minimum, maximum);
    ApplyRange();
}

void Slider::ApplyRange() {
    const int value = std::clamp(mStyle.value, mStyle.minimum, mStyle.maximum);
    if (Widget()) {
        // The range alone moves no value here; the change below reports it once.
        const QSignalBlocker quiet(mSlider);
        mSlider->setRange(mStyle.minimum, mStyle.maximum);
    }
    SetValue(value);
}

void Slider::SetValue(int value) {
    value = std::clamp(value, mStyle.minimum, mStyle.maximum);
    if (Widget()) {
        mSlider->setValue(value); // reports through valueChanged when it moved
        if (mSlider->value() == value)
            Changed(value); // the widget may already stand there after a quiet range change
        return;
    }
    Changed(value);
}

void Slider::SetLineStep(int step) {
    mStyle.lineStep = step;
    if (Widget())
        mSlider->setSingleStep(step);
}

void Slider::SetPageStep(int step) {
    mStyle.pageStep = step;
    if (Widget())
        mSlider->setPageStep(step);
}

void Slider::Changed(int value) {
    if (value == mStyle.value)
        return;
    mStyle.value = value;
    if (OnValueChanged)
        Raise(OnValueChanged);
}

} // namespace platform

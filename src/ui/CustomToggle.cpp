/*
 * Drives a switch from one progress value, 0 for off and 1 for on. SetToggle stores the value,
 * notifies and starts the Animate routine, which moves the progress frame by frame and passes it
 * to Apply to place the knob, fill and colour.
 */
#include "src/ui/CustomToggle.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/core/Describe.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace vireo {

bool Approximately(float a, float b) {
    const float scale = std::max(std::fabs(a), std::fabs(b));
    // The absolute floor keeps the tolerance from shrinking to nothing when both values are near
    // zero, as at the off end.
    return std::fabs(b - a) < std::max(1e-6f * scale, FLT_EPSILON * 8.f);
}

void CustomToggle::SetToggle(bool val) {
    toggleValue_ = val;
    onToggleValueChanged.Raise(val);
    // While the object is inactive, the value and the event still go out but the visuals stay as
    // they were.
    if (!GetGameObject().ActiveInHierarchy()) return;
    // Two routines running at once would write opposing positions to the same knob.
    if (currentAnimationRoutine_) StopRoutine(currentAnimationRoutine_);
    currentAnimationRoutine_ = StartRoutine(Animate(val));
}

engine::Routine CustomToggle::Animate(bool on) {
    // The run starts at the opposite end, wherever the knob is at that moment.
    float c = on ? 0.f : 1.f;
    const float e = on ? 1.f : 0.f;
    for (;;) {
        if (Approximately(c, e)) {
            Apply(e);
            co_return;
        }
        // With a speed of 5 and frames of 0.1 s, each step covers half of what remains: 0, 0.5,
        // 0.75 and so on. Such steps only approach the end, so the check above finishes the run
        // and applies the exact end value.
        const float remaining = std::fabs(e - c);
        // The step shrinks with the remaining distance (an ease-out); it never passes the end,
        // so a long frame or a high speed lands on it instead of overshooting.
        const float step =
            std::min(remaining, GetTime().DeltaTime() * toggleChangeSpeed * remaining);
        c += e > c ? step : -step;
        Apply(c);
        co_await engine::NextFrame();
    }
}

void CustomToggle::Apply(float c) {
    // At c = 0.5 the fill is 0.5 and the knob is centred; with knobHorizontalPosition 30 it
    // travels from -30 to 30.
    if (engine::Image* f = fill.Get()) f->SetFillAmount(kFillOff + (kFillOn - kFillOff) * c);
    if (engine::RectTransform* k = knob.Get()) {
        k->anchoredPosition = {-knobHorizontalPosition + 2.f * knobHorizontalPosition * c, 0.f};
    }
    if (engine::Image* img = knobImage.Get()) {
        img->color = {offKnobColor.r + (onKnobColor.r - offKnobColor.r) * c,
                      offKnobColor.g + (onKnobColor.g - offKnobColor.g) * c,
                      offKnobColor.b + (onKnobColor.b - offKnobColor.b) * c,
                      offKnobColor.a + (onKnobColor.a - offKnobColor.a) * c};
    }
}

void CustomToggle::Describe(engine::TypeBuilder<CustomToggle>& t) {
    t.Field("knob", &CustomToggle::knob)
        .Field("knobImage", &CustomToggle::knobImage)
        .Field("fill", &CustomToggle::fill)
        .Field("offKnobColor", &CustomToggle::offKnobColor)
        .Field("onKnobColor", &CustomToggle::onKnobColor)
        .Field("knobHorizontalPosition", &CustomToggle::knobHorizontalPosition)
        .Field("toggleChangeSpeed", &CustomToggle::toggleChangeSpeed)
        .Method("SetToggle", &CustomToggle::SetToggle);
}

}  // namespace vireo

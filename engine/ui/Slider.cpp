/*
 * Turns a press or drag position into a value and the value into anchor positions. Pointer input
 * becomes a fraction along the track, then a value in the range, and ends in Set, which stores it,
 * moves the rectangles and then tells listeners. Code that assigns the public value field directly
 * skips that path, so neither the clamp nor the event runs.
 */
#include "engine/ui/Slider.h"

#include <fmt/core.h>
#include <algorithm>
#include <cmath>

#include "engine/core/Describe.h"
#include "engine/core/GameObject.h"

namespace engine {
namespace {

int AxisOf(SliderDirection d) {
    return d == SliderDirection::BottomToTop || d == SliderDirection::TopToBottom ? 1 : 0;
}
bool Reversed(SliderDirection d) {
    return d == SliderDirection::RightToLeft || d == SliderDirection::TopToBottom;
}

}  // namespace

float Slider::Clamp(float v) const {
    // The ends are sorted because std::clamp requires lo <= hi, while a slider may run downwards,
    // such as from 10 to 0.
    const float lo = std::min(minValue, maxValue);
    const float hi = std::max(minValue, maxValue);
    // NaN would pass through std::clamp unchanged, so it becomes the lower end here; both
    // infinities do too.
    if (!std::isfinite(v)) v = lo;
    v = std::clamp(v, lo, hi);
    return wholeNumbers ? std::round(v) : v;
}

void Slider::SetValue(float v) {
    Set(v, true);
}

void Slider::SetValueWithoutNotify(float v) {
    Set(v, false);
}

void Slider::Set(float v, bool notify) {
    v = Clamp(v);
    // An unchanged value raises no event, but the anchors are still refreshed, since the range or
    // direction may have changed since the last call.
    if (v == value) {
        UpdateVisuals();
        return;
    }
    // Stored before the event so that a listener reads the new value, and one that sets the same
    // value again stops at the test above instead of recursing.
    value = v;
    UpdateVisuals();
    if (notify) onValueChanged.Invoke(Value(value));
}

float Slider::NormalizedValue() const {
    if (minValue == maxValue) return 0.f;
    // Also holds for a range that runs downwards: from 10 to 0, a value of 7.5 gives -2.5 / -10 =
    // 0.25.
    return std::clamp((value - minValue) / (maxValue - minValue), 0.f, 1.f);
}

void Slider::SetNormalizedValue(float n) {
    SetValue(minValue + (maxValue - minValue) * std::clamp(n, 0.f, 1.f));
}

void Slider::UpdateVisuals() {
    const int axis = AxisOf(direction);
    const float n = NormalizedValue();
    if (RectTransform* f = fillRect.Get()) {
        if (Reversed(direction)) {
            // The fill grows from the far end: n = 0.25 spans anchors 0.75 to 1.
            f->anchorMin[axis] = 1.f - n;
            f->anchorMax[axis] = 1.f;
        } else {
            f->anchorMin[axis] = 0.f;
            f->anchorMax[axis] = n;
        }
    }
    if (RectTransform* h = handleRect.Get()) {
        h->anchorMin[axis] = h->anchorMax[axis] = Reversed(direction) ? 1.f - n : n;
    }
}

void Slider::SetFromPointer(glm::vec2 screen) {
    // The area the handle (or else the fill) slides in, or the slider itself.
    const GameObject* area = &GetGameObject();
    if (handleRect && handleRect->GetGameObject().Parent())
        area = handleRect->GetGameObject().Parent();
    else if (fillRect && fillRect->GetGameObject().Parent())
        area = fillRect->GetGameObject().Parent();
    const RectTransform* r = RectOf(*area);
    if (!r) return;
    const Rect s = r->ScreenRect();
    const int axis = AxisOf(direction);
    const float length = axis == 0 ? s.width : s.height;
    if (length <= 0.f) return;
    // With the track starting at x 100 and 200 wide, a touch at x 150 gives 0.25, or 0.75 when
    // reversed. Touches beyond the ends are clamped in SetNormalizedValue.
    float n = ((axis == 0 ? screen.x - s.x : screen.y - s.y)) / length;
    if (Reversed(direction)) n = 1.f - n;
    SetNormalizedValue(n);
}

void Slider::OnPointerDown(const PointerEventData& e) {
    if (IsInteractable()) SetFromPointer(e.position);
}

void Slider::OnDrag(const PointerEventData& e) {
    if (IsInteractable()) SetFromPointer(e.position);
}

void Slider::AppendDumpState(std::string& out) const {
    Selectable::AppendDumpState(out);
    out += fmt::format(", value {:g} of {:g}..{:g}", value, minValue, maxValue);
}

void Slider::Describe(TypeBuilder<Slider>& t) {
    t.Base<Selectable>()
        .Field("minValue", &Slider::minValue)
        .Field("maxValue", &Slider::maxValue)
        .Field("wholeNumbers", &Slider::wholeNumbers)
        .Field("value", &Slider::value)
        .Field("direction", &Slider::direction)
        .Field("fillRect", &Slider::fillRect)
        .Field("handleRect", &Slider::handleRect)
        .Field("onValueChanged", &Slider::onValueChanged)
        .Method("SetValue", &Slider::SetValue)
        .Method("SetValueWithoutNotify", &Slider::SetValueWithoutNotify);
}

}  // namespace engine

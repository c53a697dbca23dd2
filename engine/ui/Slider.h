#pragma once
// Sliders: a value between a minimum and a maximum, set by pressing or dragging along the
// slider. The fill rectangle's anchors and the handle's follow the value.
//
//   auto* volume = bar->AddComponent<engine::Slider>();
//   volume->fillRect = fill;  volume->handleRect = knob;
//   volume->SetValue(0.5f);                 // notifies onValueChanged with Value(0.5f)
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace engine {

enum class SliderDirection { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

class Slider : public Selectable, public IPointerDownHandler, public IDragHandler {
public:
    float minValue = 0.f;
    float maxValue = 1.f;
    bool wholeNumbers = false;
    float value = 0.f;
    SliderDirection direction = SliderDirection::LeftToRight;
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    BoundEvent onValueChanged;  // Value(float)

    // Clamped to the range (and rounded with wholeNumbers).
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float NormalizedValue() const;
    void SetNormalizedValue(float n);

    void OnPointerDown(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void AppendDumpState(std::string& out) const override;

    static void Describe(TypeBuilder<Slider>& t);

protected:
    void Awake() override { UpdateVisuals(); }
    const char* DumpKind() const override { return "slider"; }

private:
    void Set(float v, bool notify);
    void UpdateVisuals();
    void SetFromPointer(glm::vec2 screen);
    float Clamp(float v) const;
};

}  // namespace engine

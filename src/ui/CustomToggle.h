#pragma once
// An animated on/off switch: a knob that slides between two ends, a fill that grows with it
// and a knob colour that blends from off to on. SetToggle changes the value, notifies and,
// while the switch is shown, animates towards the new value with an ease-out.
//
//   auto* sort = row->AddComponent<vireo::CustomToggle>();
//   sort->knob = knobRect;  sort->knobImage = knobImg;  sort->fill = fillImg;
//   sort->knobHorizontalPosition = 30;
//   sort->onToggleValueChanged.Add([](bool on) { ... });
//   sort->SetToggle(true);                      // bindable as "SetToggle"
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/DescribeFwd.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace vireo {

class CustomToggle : public engine::Component {
public:
    // The fill amount at the off and the on end.
    static constexpr float kFillOff = 0.218f;
    static constexpr float kFillOn = 0.782f;

    using ToggleDelegate = engine::Event<bool>;
    ToggleDelegate onToggleValueChanged;

    engine::Ref<engine::RectTransform> knob;
    engine::Ref<engine::Image> knobImage;
    engine::Ref<engine::Image> fill;
    engine::Color offKnobColor{1.f, 1.f, 1.f, 1.f};
    engine::Color onKnobColor{1.f, 1.f, 1.f, 1.f};
    float knobHorizontalPosition = 0.f;
    float toggleChangeSpeed = 1.f;

    bool ToggleValue() const { return toggleValue_; }
    void SetToggle(bool val);
    // Whether the knob is still moving.
    bool IsAnimating() const { return IsRoutineRunning(currentAnimationRoutine_); }

    static void Describe(engine::TypeBuilder<CustomToggle>& t);

private:
    engine::Routine Animate(bool on);
    void Apply(float c);

    bool toggleValue_ = false;
    engine::RoutineHandle currentAnimationRoutine_;
};

// The engine's approximate equality of two floats: equal up to a millionth of the larger
// magnitude, or a few float epsilons near zero.
bool Approximately(float a, float b);

}  // namespace vireo

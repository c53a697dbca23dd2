#pragma once
// Helpers bound to a toggle's value-changed event: ColorToggle tints an image with the
// colour of the toggle's state; InverseToggle shows its own object exactly while the toggle
// is off.
//
//   //   "Toggle": {"events": {"onValueChanged": [{"target": "tint", "method": "ToggleColor"},
//   //                                            {"target": "hint", "method":
//   "InverseSetActive"}]}} tint->ToggleColor(true);                   // toggleImage gets colorOn
//   hint->InverseSetActive(true);              // the hint's object is deactivated
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/DescribeFwd.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"

namespace vireo {

class ColorToggle : public engine::Component {
public:
    engine::Ref<engine::Image> toggleImage;
    engine::Color colorOff{1.f, 1.f, 1.f, 1.f};
    engine::Color colorOn{1.f, 1.f, 1.f, 1.f};

    void ToggleColor(bool toggleValue);

    static void Describe(engine::TypeBuilder<ColorToggle>& t);
};

class InverseToggle : public engine::Component {
public:
    void InverseSetActive(bool val);

    static void Describe(engine::TypeBuilder<InverseToggle>& t);
};

}  // namespace vireo

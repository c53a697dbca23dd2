/*
 * Turns a toggle's boolean into a visible effect: a colour on a referenced image, or the opposite
 * active state on the component's own object. Neither keeps state, so the result depends only on
 * the latest call.
 */
#include "src/ui/ToggleReactions.h"

#include "engine/core/Describe.h"
#include "engine/core/GameObject.h"

namespace vireo {

void ColorToggle::ToggleColor(bool toggleValue) {
    // Both colours default to opaque white, so at least one must be set for a visible difference.
    if (engine::Image* image = toggleImage.Get()) image->color = toggleValue ? colorOn : colorOff;
}

void ColorToggle::Describe(engine::TypeBuilder<ColorToggle>& t) {
    t.Field("toggleImage", &ColorToggle::toggleImage)
        .Field("colorOff", &ColorToggle::colorOff)
        .Field("colorOn", &ColorToggle::colorOn)
        .Method("ToggleColor", &ColorToggle::ToggleColor);
}

void InverseToggle::InverseSetActive(bool val) {
    GetGameObject().SetActive(!val);
}

void InverseToggle::Describe(engine::TypeBuilder<InverseToggle>& t) {
    t.Method("InverseSetActive", &InverseToggle::InverseSetActive);
}

}  // namespace vireo

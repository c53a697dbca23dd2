/*
 * Turns touches that begin or end off the user interface into OnSuccessInputFilter events, all
 * carrying the one position the caller supplied.
 */
#include "src/ui/InputUiFilter.h"

#include "engine/core/Describe.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"

namespace vireo {

void InputUiFilter::ProcessInput(glm::vec2 mPos) {
    const engine::EventSystem* events = engine::EventSystem::Current();
    for (const engine::Touch& touch : engine::Input::Touches()) {
        if (touch.phase != engine::TouchPhase::Began && touch.phase != engine::TouchPhase::Ended)
            continue;
        // Without an event system no touch counts as over the interface, so none is dropped here.
        if (events && events->IsPointerOverGameObject(touch.fingerId)) continue;
        // Two fingers landing together send mPos twice, not their own positions.
        OnSuccessInputFilter.Invoke(engine::Value(mPos));
    }
}

void InputUiFilter::ProcessCurrentInput() {
    if (engine::Input::TouchCount() == 0) return;
    ProcessInput(engine::Input::GetTouch(0).position);
}

void InputUiFilter::Describe(engine::TypeBuilder<InputUiFilter>& t) {
    t.Field("OnSuccessInputFilter", &InputUiFilter::OnSuccessInputFilter)
        .Method("ProcessInput", &InputUiFilter::ProcessCurrentInput);
}

}  // namespace vireo

/*
 * Stores the button's state, swaps the sprite to match and then notifies. SetState does not
 * compare with the old state, so setting the same state again raises the event again. Listeners
 * run last and already see the new state and sprite.
 */
#include "src/ui/CustomButton.h"

#include "engine/core/Describe.h"

namespace vireo {

void CustomButton::SetState(bool state) {
    currentState_ = state;
    if (engine::Image* image = targetImage.Get()) image->sprite = state ? onSprite : offSprite;
    onStateChanged.Invoke(engine::Value(state));
}

void CustomButton::Describe(engine::TypeBuilder<CustomButton>& t) {
    t.Field("targetImage", &CustomButton::targetImage)
        .Field("offSprite", &CustomButton::offSprite)
        .Field("onSprite", &CustomButton::onSprite)
        .Field("onStateChanged", &CustomButton::onStateChanged)
        .Method("OnClicked", &CustomButton::OnClicked)
        .Method("SetState", &CustomButton::SetState);
}

}  // namespace vireo

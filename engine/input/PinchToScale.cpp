/*
 * Applies a pinch recogniser's multiplier to the object's local scale, with the recogniser
 * registered in Gestures only from OnEnable to OnDisable.
 */
#include "engine/input/PinchToScale.h"

#include <algorithm>

#include "engine/core/Describe.h"
#include "engine/core/Transform.h"

namespace engine {

void PinchToScale::OnEnable() {
    pinch_->Reset();
    pinch_->zoomSpeed = zoomSpeed;
    Gestures::Add(pinch_);
}

void PinchToScale::OnDisable() {
    Gestures::Remove(pinch_.get());
}

void PinchToScale::Update() {
    pinch_->zoomSpeed = zoomSpeed;
    if (pinch_->State() != GestureState::Executing) return;
    Transform& t = GetTransform();
    const glm::vec3 scale = t.LocalScale();
    // The division below needs a positive x.
    if (scale.x <= 0.f) return;
    // With x 2, multiplier 1.5 and maxScale 2.5, x becomes 2.5 and each axis is multiplied by
    // 1.25.
    const float x = std::clamp(scale.x * pinch_->ScaleMultiplier(), minScale, maxScale);
    t.SetLocalScale(scale * (x / scale.x));
}

void PinchToScale::Describe(TypeBuilder<PinchToScale>& t) {
    t.Field("zoomSpeed", &PinchToScale::zoomSpeed)
        .Field("minScale", &PinchToScale::minScale)
        .Field("maxScale", &PinchToScale::maxScale);
}

}  // namespace engine

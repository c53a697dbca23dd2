/*
 * Eases the local scale once per frame in a coroutine, starting from the scale found when that
 * routine begins.
 */
#include "src/animation/ScaleEaser.h"

#include "engine/core/Transform.h"

namespace vireo {

void ScaleEaser::Awake() {
    scaleEaser.SetTime(GetTime());
}

void ScaleEaser::StartAnimation() {
    // Stopped first, or two routines would both write the scale.
    StopRoutine(routine_);
    routine_ = StartRoutine(Scale());
}

engine::Routine ScaleEaser::Scale() {
    engine::Transform& transform = GetTransform();
    scaleEaser.Start(transform.LocalScale(), endScale, scaleTime, delay, scaleAnimationType);
    while (!scaleEaser.Finished()) {
        transform.SetLocalScale(scaleEaser.GetUnscaledTimeValue());
        co_await engine::NextFrame();
    }
}

}  // namespace vireo

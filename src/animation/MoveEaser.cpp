/*
 * Runs one coroutine that eases the local position each frame, on the clock bound in Awake.
 */
#include "src/animation/MoveEaser.h"

#include "engine/core/Transform.h"

namespace vireo {

void MoveEaser::Awake() {
    moveEaser.SetTime(GetTime());
}

void MoveEaser::Start() {
    StartAnimation();
}

void MoveEaser::StartAnimation() {
    StopRoutine(routine_);
    routine_ = StartRoutine(Move());
}

engine::Routine MoveEaser::Move() {
    engine::Transform& transform = GetTransform();
    moveEaser.Start(transform.LocalPosition(), destination, moveTime, delay, moveAnimationType);
    while (!moveEaser.Finished()) {
        // Written before Finished is checked again, so the exact destination returned by the
        // finishing call still lands.
        transform.SetLocalPosition(moveEaser.GetUnscaledTimeValue());
        co_await engine::NextFrame();
    }
}

}  // namespace vireo

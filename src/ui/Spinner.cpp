/*
 * Rotates its object each frame by speed times frame time, which keeps the turning rate
 * independent of frame rate.
 */
#include "src/ui/Spinner.h"

#include "engine/core/Describe.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace vireo {

void Spinner::Describe(engine::TypeBuilder<Spinner>& t) {
    t.Field("EulersPerSecond", &Spinner::EulersPerSecond);
}

void Spinner::Update() {
    GetTransform().Rotate(EulersPerSecond * GetTime().DeltaTime());
}

}  // namespace vireo

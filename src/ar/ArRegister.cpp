/*
 * Registers the SDK's session components, then the positioning mediator, and last ArCamera, whose
 * described fields refer to that mediator.
 */
#include "src/ar/ArRegister.h"

#include "arsdk/session/ArCameraBehaviour.h"
#include "engine/core/Describe.h"
#include "src/ar/ArCamera.h"
#include "src/ar/ContentPositioningBehaviourMediator.h"

namespace vireo {

void RegisterArComponents() {
    // Referenced types first.
    arsdk::RegisterSessionComponents();
    engine::RegisterComponent<ContentPositioningBehaviourMediator>(
        "ContentPositioningBehaviourMediator");
    engine::RegisterComponent<ArCamera>("ArCamera");
}

}  // namespace vireo

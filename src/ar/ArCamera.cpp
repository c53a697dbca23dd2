/*
 * Finds the placement objects under the AR camera once after start-up, then switches the camera,
 * the SDK's camera behaviour and those objects. DelayedInit fills planeFinder and midAirFinder and
 * ends in Disable, so a session begins with a later Enable. Every reference is checked before use,
 * so an unset one is skipped.
 */
#include "src/ar/ArCamera.h"

#include <string>

#include "arsdk/session/ArCameraBehaviour.h"
#include "engine/core/Describe.h"
#include "engine/core/Transform.h"

namespace vireo {

engine::Routine ArCamera::DelayedInit() {
    co_await engine::WaitSeconds(kDelayedInitSeconds);

    engine::Transform& self = GetTransform();
    // Moving the indicator under the mediator changes the child list being indexed, so the loop
    // stops at the first match.
    for (int i = 0; i < self.ChildCount(); ++i) {
        engine::Transform* child = self.GetChild(i);
        if (child->GetGameObject().Name().find(kMidAirIndicatorName) == std::string::npos) {
            continue;
        }
        if (auto* mediator = midAirPositioningBehaviourMediator.Get()) {
            child->SetParent(&mediator->GetTransform(), true);
        }
        midAirFinder = &child->GetGameObject();
        break;
    }

    if (auto* mediator = planePositioningBehaviourMediator.Get()) {
        engine::Transform& t = mediator->GetTransform();
        if (t.ChildCount() > 0) planeFinder = &t.GetChild(0)->GetGameObject();
    }

    // Runs last so that the indicator found above is switched off as well.
    Disable();
}

void ArCamera::Enable() {
    SetCameras(true);
}

// Enable does not undo all of this: it only turns the cameras back on, and the placement objects
// stay off.
void ArCamera::Disable() {
    isMidAir = false;
    DisableTrackerlessMode();
    SetCameras(false);
}

// planeFinder is not touched directly; its parent, the plane mediator's object, is switched off
// instead.
void ArCamera::DisableTrackerlessMode() {
    if (auto* mediator = planePositioningBehaviourMediator.Get()) {
        mediator->GetGameObject().SetActive(false);
    }
    if (auto* positioner = midAirPositionerBehaviour.Get()) {
        positioner->GetGameObject().SetActive(false);
    }
    if (auto* finder = midAirFinder.Get()) finder->SetActive(false);
}

void ArCamera::SetCameras(bool on) {
    if (auto* camera = arCamera.Get()) camera->SetEnabled(on);
    if (auto* sdk = arsdk::ArCameraBehaviour::Instance.Get()) sdk->SetEnabled(on);
}

void ArCamera::Describe(engine::TypeBuilder<ArCamera>& t) {
    t.Field("arCamera", &ArCamera::arCamera)
        .Field("planePositioningBehaviourMediator", &ArCamera::planePositioningBehaviourMediator)
        .Field("midAirPositioningBehaviourMediator", &ArCamera::midAirPositioningBehaviourMediator)
        .Field("midAirPositionerBehaviour", &ArCamera::midAirPositionerBehaviour)
        .Method("Enable", &ArCamera::Enable)
        .Method("Disable", &ArCamera::Disable)
        .Method("DisableTrackerlessMode", &ArCamera::DisableTrackerlessMode);
}

}  // namespace vireo

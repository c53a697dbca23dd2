#pragma once
// The component on the AR camera: switches the AR camera and the AR SDK's camera behaviour
// on and off for a session, and holds the placement objects. The one created last is
// `Instance`.
//
//   auto* cam = ArCamera::Instance.Get();
//   auto h = cam->StartRoutine(cam->DelayedInit());  // 1 s later: indicators found, Disable()
//   co_await engine::WaitFor(h);
//   cam->Enable();                                   // AR camera and SDK camera on
//   cam->Disable();                                  // placement off, AR camera and SDK off
#include "engine/core/Component.h"
#include "engine/core/DescribeFwd.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "src/ar/ContentPositioningBehaviourMediator.h"

namespace vireo {

class ArCamera : public engine::Component {
public:
    static inline engine::Ref<ArCamera> Instance;

    // Seconds (scaled time) DelayedInit waits before it looks for the indicators.
    static constexpr float kDelayedInitSeconds = 1.f;
    // Part of the name of the mid-air indicator among the camera object's children.
    static constexpr const char* kMidAirIndicatorName = "DefaultMidAirIndicator";

    // Configured in the scene.
    engine::Ref<engine::Component> arCamera;  // the camera that renders the AR view
    engine::Ref<ContentPositioningBehaviourMediator> planePositioningBehaviourMediator;
    engine::Ref<ContentPositioningBehaviourMediator> midAirPositioningBehaviourMediator;
    engine::Ref<engine::Component> midAirPositionerBehaviour;  // the SDK's mid-air positioner

    // Run-time state.
    engine::Ref<engine::GameObject> planeFinder;   // the plane mediator's first child
    engine::Ref<engine::GameObject> midAirFinder;  // the mid-air indicator
    bool isMidAir = false;

    // Started once after the SDK has initialised: waits, finds the plane finder and the
    // mid-air indicator (moving it under the mid-air mediator), then Disable().
    engine::Routine DelayedInit();
    // The AR camera and the SDK's camera behaviour on.
    void Enable();
    // Not mid-air, placement objects off, the AR camera and the SDK's camera behaviour off.
    void Disable();
    // The plane mediator, the mid-air positioner and the mid-air indicator off (each if set).
    void DisableTrackerlessMode();

    static void Describe(engine::TypeBuilder<ArCamera>& t);

protected:
    void Awake() override { Instance = this; }

private:
    void SetCameras(bool on);
};

}  // namespace vireo

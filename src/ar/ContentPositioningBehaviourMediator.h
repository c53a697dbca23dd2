#pragma once
// Sits between the AR SDK's hit-test and anchor notifications and the AR camera. For now it
// only marks the two placement stages in the scene: `ArCamera` finds the plane finder among
// its children and moves the mid-air indicator under it, and switches its object off.
//
//   auto* plane = world.CreateObject("PlaneMediator")->AddComponent<
//       vireo::ContentPositioningBehaviourMediator>();
//   arCamera->planePositioningBehaviourMediator = plane;
#include "engine/core/Component.h"
#include "engine/core/DescribeFwd.h"

namespace vireo {

class ContentPositioningBehaviourMediator : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<ContentPositioningBehaviourMediator>&) {}
};

}  // namespace vireo

#pragma once
// Scales its own scene object's local scale to `endScale` along an easing curve, on the
// real-time clock, each time StartAnimation() is called (never by itself).
//
//   auto* grow = object->AddComponent<vireo::ScaleEaser>();
//   grow->endScale = glm::vec3(2.f);
//   grow->scaleTime = 0.25f;
//   grow->StartAnimation();
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "src/animation/Easers.h"

namespace vireo {

class ScaleEaser : public engine::Component {
public:
    // Starts the transition from the current local scale; a running one is replaced.
    void StartAnimation();

    Vector3Easer scaleEaser{EaseType::Invalid};
    EaseType scaleAnimationType = EaseType::Linear;
    float scaleTime = 0.f;
    glm::vec3 endScale{1.f};
    float delay = 0.f;

protected:
    void Awake() override;

private:
    engine::Routine Scale();
    engine::RoutineHandle routine_;
};

}  // namespace vireo

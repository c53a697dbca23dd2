#pragma once
// Moves its own scene object's local position to `destination` along an easing curve, on the
// real-time clock. Starts by itself when first enabled, and again on StartAnimation().
//
//   auto* move = object->AddComponent<vireo::MoveEaser>();
//   move->destination = {0.f, 2.f, 0.f};
//   move->moveTime = 0.5f;
//   move->moveAnimationType = vireo::EaseType::QuadEaseOut;
//   // the next frame it starts from wherever the object is then
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "src/animation/Easers.h"

namespace vireo {

class MoveEaser : public engine::Component {
public:
    // Starts the transition from the current local position; a running one is replaced.
    void StartAnimation();

    Vector3Easer moveEaser{EaseType::Invalid};
    EaseType moveAnimationType = EaseType::Linear;
    float moveTime = 0.f;
    glm::vec3 destination{0.f};
    float delay = 0.f;
    // Carried as a setting; the local position is always the one animated.
    bool useLocalPosition = true;

protected:
    void Awake() override;
    void Start() override;

private:
    engine::Routine Move();
    engine::RoutineHandle routine_;
};

}  // namespace vireo

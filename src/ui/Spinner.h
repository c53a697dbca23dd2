#pragma once
// A constant spinner: turns its object every frame by EulersPerSecond (degrees per second
// about its own x, y and z axes) times the frame's scaled duration.
//
//   //   "Spinner": {"fields": {"EulersPerSecond": [0, 0, -180]}}   // half a turn a second
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/DescribeFwd.h"

namespace vireo {

class Spinner : public engine::Component {
public:
    glm::vec3 EulersPerSecond{0.f, 0.f, 0.f};

    static void Describe(engine::TypeBuilder<Spinner>& t);

protected:
    void Update() override;
};

}  // namespace vireo

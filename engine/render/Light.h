#pragma once
// Lights: directional (along the object's forward, +Z), point (from its position, fading to
// nothing at range) and spot (a cone of spotAngle degrees along forward). The lit shaders
// use the scene's enabled lights (the brightest few) and the ambient of the render settings.
//
//   auto* sun = o->AddComponent<engine::Light>();
//   sun->type = engine::LightType::Directional;
//   sun->intensity = 1.2f;
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/DescribeFwd.h"

namespace engine {

enum class LightType { Spot = 0, Directional = 1, Point = 2 };

class Light final : public Component {
public:
    LightType type = LightType::Directional;
    Color color{1.f, 1.f, 1.f, 1.f};
    float intensity = 1.f;
    float range = 10.f;
    float spotAngle = 30.f;
    std::uint32_t cullingMask = 0xFFFFFFFFu;

    static void Describe(TypeBuilder<Light>& t);
};

}  // namespace engine

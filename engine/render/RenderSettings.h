#pragma once
// The scene's ambient light, skybox and fog, read and written as one value.
//
//   auto s = engine::RenderSettings::Get();
//   s.fog = true;
//   s.fogColor = {0.5f, 0.5f, 0.5f, 1};
//   engine::RenderSettings::Set(s);
#include <memory>

#include "engine/core/Color.h"

namespace engine {

class Material;

enum class AmbientMode { Skybox = 0, Trilight = 1, Flat = 3 };
enum class FogMode { Linear = 1, Exponential = 2, ExponentialSquared = 3 };

struct RenderSettingsValue {
    AmbientMode ambientMode = AmbientMode::Flat;
    Color ambientSkyColor{0.21f, 0.23f, 0.26f, 1.f};  // Flat: the ambient colour
    Color ambientEquatorColor{0.11f, 0.12f, 0.13f, 1.f};
    Color ambientGroundColor{0.05f, 0.04f, 0.03f, 1.f};
    float ambientIntensity = 1.f;
    std::shared_ptr<Material> skybox;  // drawn by cameras clearing to Skybox; null: their colour
    bool fog = false;
    FogMode fogMode = FogMode::ExponentialSquared;
    Color fogColor{0.5f, 0.5f, 0.5f, 1.f};
    float fogDensity = 0.01f;
    float fogStartDistance = 0.f;
    float fogEndDistance = 300.f;
};

class RenderSettings {
public:
    static const RenderSettingsValue& Get();
    static void Set(const RenderSettingsValue& value);
    static void Reset();
};

}  // namespace engine

#pragma once
// Cameras: what the renderer draws the scene through. Each enabled camera renders the
// objects whose layer is in its culling mask into its viewport rectangle (fractions of the
// screen or of its target texture), in depth order (lower first). Screen points are pixels
// from the bottom-left corner, as touches are.
//
//   auto* cam = eye->AddComponent<engine::Camera>();
//   cam->clearFlags = engine::CameraClearFlags::SolidColor;
//   cam->backgroundColor = {0, 0, 0, 1};
//   engine::Ray ray = cam->ScreenPointToRay(touch.position);
#include <cstdint>
#include <memory>
#include <string>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/DescribeFwd.h"

namespace engine {

class RenderTexture;
class Shader;
class World;

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

struct Ray {
    glm::vec3 origin{0.f};
    glm::vec3 direction{0.f, 0.f, 1.f};  // unit length
    glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera final : public Component {
public:
    bool orthographic = false;
    float fieldOfView = 60.f;      // vertical, degrees
    float orthographicSize = 5.f;  // half the vertical extent
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.f;
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 0.f};
    std::uint32_t cullingMask = 0xFFFFFFFFu;  // bit n: layer n
    float depth = 0.f;
    glm::vec4 rect{0.f, 0.f, 1.f, 1.f};            // x, y, width, height as fractions
    std::shared_ptr<RenderTexture> targetTexture;  // null: the screen

    // Draws every object with the replacement shader instead of its own; with a tag, only
    // objects whose shader has that tag, drawn with the replacement's pass of equal value.
    void SetReplacementShader(std::shared_ptr<Shader> shader, std::string tag);
    void ResetReplacementShader();
    const std::shared_ptr<Shader>& ReplacementShader() const { return replacementShader_; }
    const std::string& ReplacementTag() const { return replacementTag_; }

    // Pixels of the target (screen or texture) the camera draws to.
    glm::ivec2 TargetSize() const;
    // The viewport on the target, in pixels from the bottom-left: x, y, width, height.
    glm::vec4 PixelRect() const;
    float Aspect() const;
    glm::mat4 ProjectionMatrix() const;
    glm::mat4 WorldToCameraMatrix() const;  // the view matrix (camera looks down +Z in world)

    Ray ScreenPointToRay(glm::vec2 screenPoint) const;
    // x, y in screen pixels, z the distance in front of the camera (negative behind).
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    // The point at distance z in front of the camera under screen point x, y.
    glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;

    // The first enabled camera on an active object tagged "MainCamera", or null.
    static Camera* Main(World& world);

    static void Describe(TypeBuilder<Camera>& t);

private:
    std::shared_ptr<Shader> replacementShader_;
    std::string replacementTag_;
};

}  // namespace engine

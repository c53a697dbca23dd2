/*
 * Turns a camera's public settings into a pixel viewport, projection and view matrices, and
 * conversions between screen and world points. Nothing is cached: each call derives its result
 * from the current fields and transform, so a change shows at the next call. Target size feeds the
 * viewport, the viewport feeds the aspect, and the aspect feeds the projection. The conversions
 * rely on both matrices being left-handed with clip depth running from -1 to 1, so the two must
 * change together. Main searches the world's object tree separately from this.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Describe.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Screen.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"

namespace engine {

void Camera::SetReplacementShader(std::shared_ptr<Shader> shader, std::string tag) {
    replacementShader_ = std::move(shader);
    replacementTag_ = std::move(tag);
}

void Camera::ResetReplacementShader() {
    // The tag is cleared too, so a later reader doesn't find an old tag beside a null shader.
    replacementShader_ = nullptr;
    replacementTag_.clear();
}

glm::ivec2 Camera::TargetSize() const {
    // With a target texture set, the viewport and all screen points are in that texture's pixels,
    // not the screen's.
    if (targetTexture) return {targetTexture->Width(), targetTexture->Height()};
    return {Screen::Width(), Screen::Height()};
}

// Clamps the edges rather than the width, so a rectangle hanging off the target is cut, not
// shifted. With x -0.25 and width 0.5 on an 800 pixel wide target, the edges become 0 and 0.25,
// giving 200 pixels.
glm::vec4 Camera::PixelRect() const {
    const glm::vec2 size = TargetSize();
    const float x0 = std::clamp(rect.x, 0.f, 1.f), y0 = std::clamp(rect.y, 0.f, 1.f);
    const float x1 = std::clamp(rect.x + rect.z, 0.f, 1.f);
    const float y1 = std::clamp(rect.y + rect.w, 0.f, 1.f);
    return {x0 * size.x, y0 * size.y, std::max(0.f, x1 - x0) * size.x,
            std::max(0.f, y1 - y0) * size.y};
}

float Camera::Aspect() const {
    const glm::vec4 r = PixelRect();
    // An empty viewport counts as square, which avoids a division by zero here and a zero aspect
    // in the projection.
    return r.w > 0.f && r.z > 0.f ? r.z / r.w : 1.f;
}

glm::mat4 Camera::ProjectionMatrix() const {
    const float aspect = Aspect();
    // The floor holds for orthographic cameras too. A near plane of 0 would leave the perspective
    // matrix without an inverse, which the screen conversions need.
    const float nearPlane = std::max(nearClipPlane, 1e-5f);
    const float farPlane = std::max(farClipPlane, nearPlane + 1e-4f);
    if (orthographic) {
        const float h = orthographicSize, w = orthographicSize * aspect;
        return glm::orthoLH_NO(-w, w, -h, h, nearPlane, farPlane);
    }
    // At 0 degrees the tangent of the half angle is zero, and at 180 it has no finite value, so
    // both ends are kept out.
    return glm::perspectiveLH_NO(glm::radians(std::clamp(fieldOfView, 1e-3f, 179.f)), aspect,
                                 nearPlane, farPlane);
}

glm::mat4 Camera::WorldToCameraMatrix() const {
    const Transform& t = GetTransform();
    // The object's scale is left out on purpose of the matrix, so a scaled parent or object
    // doesn't stretch the view through it.
    const glm::mat4 cameraToWorld =
        glm::translate(glm::mat4(1.f), t.Position()) * glm::mat4_cast(t.Rotation());
    return glm::inverse(cameraToWorld);
}

Ray Camera::ScreenPointToRay(glm::vec2 screenPoint) const {
    const glm::vec4 r = PixelRect();
    // Maps viewport pixels to -1..1. With the viewport at x 100 and 400 wide, screen x 300 gives
    // 200 / 400 * 2 - 1 = 0, the centre.
    const glm::vec2 ndc{(screenPoint.x - r.x) / std::max(r.z, 1e-5f) * 2.f - 1.f,
                        (screenPoint.y - r.y) / std::max(r.w, 1e-5f) * 2.f - 1.f};
    const glm::mat4 inverse = glm::inverse(ProjectionMatrix() * WorldToCameraMatrix());
    glm::vec4 nearPoint = inverse * glm::vec4(ndc, -1.f, 1.f);
    glm::vec4 farPoint = inverse * glm::vec4(ndc, 1.f, 1.f);
    // The division by w undoes the perspective. The ray therefore starts on the near plane, not at
    // the camera's position.
    const glm::vec3 a = glm::vec3(nearPoint) / nearPoint.w;
    const glm::vec3 b = glm::vec3(farPoint) / farPoint.w;
    return {a, glm::normalize(b - a)};
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
    const glm::vec4 r = PixelRect();
    const glm::vec4 view = WorldToCameraMatrix() * glm::vec4(world, 1.f);
    const glm::vec4 clip = ProjectionMatrix() * view;
    // In perspective, w is 0 for a point level with the camera, hence the substitute. Behind the
    // camera w is negative and x and y come out mirrored, so check the sign of z before using
    // them.
    const float w = std::abs(clip.w) > 1e-12f ? clip.w : 1e-12f;
    const glm::vec2 ndc = glm::vec2(clip) / w;
    return {r.x + (ndc.x + 1.f) * 0.5f * r.z, r.y + (ndc.y + 1.f) * 0.5f * r.w, view.z};
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
    const glm::vec4 r = PixelRect();
    const glm::vec2 ndc{(screen.x - r.x) / std::max(r.z, 1e-5f) * 2.f - 1.f,
                        (screen.y - r.y) / std::max(r.w, 1e-5f) * 2.f - 1.f};
    // Along the view ray under the point, to the plane at depth z in camera space.
    const glm::mat4 inverseProjection = glm::inverse(ProjectionMatrix());
    glm::vec4 a = inverseProjection * glm::vec4(ndc, -1.f, 1.f);
    glm::vec4 b = inverseProjection * glm::vec4(ndc, 1.f, 1.f);
    const glm::vec3 nearPoint = glm::vec3(a) / a.w, farPoint = glm::vec3(b) / b.w;
    // Interpolates by camera-space depth, which suits both projections. With planes at 1 and 101,
    // z 51 gives t = 0.5; a depth outside the planes extrapolates, as t is not clamped.
    const float t = (screen.z - nearPoint.z) / (farPoint.z - nearPoint.z);
    const glm::vec3 view = nearPoint + (farPoint - nearPoint) * t;
    return glm::vec3(glm::inverse(WorldToCameraMatrix()) * glm::vec4(view, 1.f));
}

namespace {
// Depth first, an object before its children. An inactive object ends the search of its whole
// subtree, while a tagged one without a usable camera still has its children searched.
Camera* FindMain(const GameObject& o) {
    if (!o.ActiveInHierarchy()) return nullptr;
    if (o.CompareTag("MainCamera"))
        for (const auto& c : o.Components())
            if (auto* camera = dynamic_cast<Camera*>(c.get());
                camera && camera->IsActiveAndEnabled())
                return camera;
    for (const auto& child : o.Children())
        if (Camera* found = FindMain(*child)) return found;
    return nullptr;
}
}  // namespace

Camera* Camera::Main(World& world) {
    for (const auto& root : world.RootObjects())
        if (Camera* c = FindMain(*root)) return c;
    return nullptr;
}

void Camera::Describe(TypeBuilder<Camera>& t) {
    t.Field("orthographic", &Camera::orthographic)
        .Field("fieldOfView", &Camera::fieldOfView)
        .Field("orthographicSize", &Camera::orthographicSize)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("clearFlags", &Camera::clearFlags)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("cullingMask", &Camera::cullingMask)
        .Field("depth", &Camera::depth)
        .Field("rect", &Camera::rect)
        .Field("targetTexture", &Camera::targetTexture);
}

}  // namespace engine

/*
 * Projects world points by undoing the camera's position and rotation, then dividing by the view's
 * half extents at that depth.
 */
#include "src/ui/ViewportCamera.h"

#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Describe.h"
#include "engine/core/Transform.h"
#include "engine/input/Screen.h"

namespace vireo {

void ViewportCamera::Describe(engine::TypeBuilder<ViewportCamera>& t) {
    t.Field("fieldOfView", &ViewportCamera::fieldOfView);
}

float ViewportCamera::Aspect() const {
    const glm::vec2 screen = engine::Screen::Size();
    return screen.x / screen.y;
}

glm::vec3 ViewportCamera::WorldToViewportPoint(const glm::vec3& world) const {
    const engine::Transform& t = GetTransform();
    // The camera's own axes, without its scale.
    const glm::vec3 view = glm::inverse(t.Rotation()) * (world - t.Position());
    const float depth = view.z;
    // At almost zero depth the half extents vanish; the screen centre is returned instead of
    // dividing by them.
    if (std::fabs(depth) < 1e-6f) return {0.5f, 0.5f, depth};
    // With 60 degrees at depth 10, halfHeight is about 5.77, so view.y = 5.77 lands at 1, the top
    // edge.
    const float halfHeight = depth * std::tan(glm::radians(fieldOfView) * 0.5f);
    const float halfWidth = halfHeight * Aspect();
    return {0.5f + 0.5f * view.x / halfWidth, 0.5f + 0.5f * view.y / halfHeight, depth};
}

}  // namespace vireo

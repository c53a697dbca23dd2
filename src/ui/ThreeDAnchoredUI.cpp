/*
 * Pins a rectangle to the projection of a world point, reading the camera through
 * ViewportCamera::Main and the rectangle cached in Awake.
 */
#include "src/ui/ThreeDAnchoredUI.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Describe.h"
#include "engine/core/Transform.h"
#include "src/ui/ViewportCamera.h"

namespace vireo {

void ThreeDAnchoredUI::Describe(engine::TypeBuilder<ThreeDAnchoredUI>& t) {
    t.Field("anchorTransform", &ThreeDAnchoredUI::anchorTransform);
}

void ThreeDAnchoredUI::LateUpdate() {
    const ViewportCamera* camera = ViewportCamera::Main.Get();
    engine::RectTransform* rect = rectTrans_.Get();
    engine::GameObject* anchor = anchorTransform.Get();
    if (!camera || !rect || !anchor) return;
    const glm::vec3 vp = camera->WorldToViewportPoint(anchor->GetTransform().Position());
    // Equal minimum and maximum anchors make a single point, so the parent's size does not stretch
    // the label.
    rect->anchorMin = {vp.x, vp.y};
    rect->anchorMax = {vp.x, vp.y};
    const glm::vec3 euler = camera->GetTransform().EulerAngles();
    // Yaw is left at zero, so turning the camera sideways does not rotate the label.
    GetTransform().SetRotation(glm::inverse(engine::EulerDegreesToQuat({euler.x, 0.f, euler.z})));
}

}  // namespace vireo

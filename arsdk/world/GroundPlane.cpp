/*
 * Turns a screen point into a spot on the floor, using only the pose, intrinsics and detection
 * state that the last Update stored. The first Update starts the detection clock, so HitTest finds
 * nothing until Update has run.
 */
#include "arsdk/world/GroundPlane.h"

#include <algorithm>

#include "arsdk/camera/SyntheticCamera.h"

namespace arsdk {

void GroundPlane::Update(const CameraSource& camera, double time) {
    intrinsics_ = camera.Intrinsics();
    if (!start_) start_ = time;
    double after = kDetectAfter;
    if (const auto* synthetic = dynamic_cast<const SyntheticCamera*>(&camera)) {
        pose_ = {synthetic->CameraRotation(), synthetic->CameraPosition()};
        after = synthetic->PlaneAfter();
    } else {
        pose_ = {glm::mat3(glm::vec3(1, 0, 0), glm::vec3(0, -1, 0), glm::vec3(0, 0, 1)),
                 {0.f, kLevelHeight, 0.f}};
    }
    detected_ = time - *start_ >= after;
}

std::optional<glm::vec3> GroundPlane::HitTest(glm::vec2 point, glm::vec2 screen) const {
    const CameraIntrinsics& k = intrinsics_;
    if (!detected_ || screen.x <= 0 || screen.y <= 0 || k.fx <= 0) return std::nullopt;
    // Aspect fill: the frame scaled to cover the screen, centred, the rest cropped.
    const double scale = std::max(screen.x / k.width, screen.y / k.height);
    // On a 1080x1920 screen a 640x480 frame is scaled by 4, and the screen's centre gives u =
    // 319.5. The vertical axis flips, as image rows run downwards.
    const double u = (point.x - screen.x / 2.0) / scale + k.width / 2.0 - 0.5;
    const double v = (screen.y / 2.0 - point.y) / scale + k.height / 2.0 - 0.5;
    const glm::vec3 ray = pose_.rotation * glm::vec3(static_cast<float>((u - k.cx) / k.fx),
                                                     static_cast<float>((v - k.cy) / k.fy), 1.f);
    if (ray.y >= -1e-6f || pose_.position.y <= 0) return std::nullopt;
    // From 1.4 up with ray.y = -0.7, the floor is 2 ray lengths away.
    return pose_.position + ray * (-pose_.position.y / ray.y);
}

}  // namespace arsdk

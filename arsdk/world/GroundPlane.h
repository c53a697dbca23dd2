#pragma once
// The device's pose in the world and hit tests against the floor (y = 0). The pose comes
// from the synthetic camera's truth, or else is a level camera 1.4 m above the floor looking
// along +z. The floor counts as detected after the synthetic scene's "planeAfter" seconds of
// capturing (1 s for other cameras); before that a hit test finds nothing. Screen points go
// through the AR view's aspect-fill crop of the camera frame.
//
//   arsdk::GroundPlane plane;
//   plane.Update(camera, time);                                   // after each capture
//   if (auto hit = plane.HitTest({540, 960}, {1080, 1920})) PlaceAt(*hit);
#include <glm/mat3x3.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <optional>

#include "arsdk/camera/CameraSource.h"

namespace arsdk {

struct DevicePose {
    glm::mat3 rotation{1.f};  // world from camera: columns right, down, forward
    glm::vec3 position{0.f, 1.4f, 0.f};
};

class GroundPlane {
public:
    static constexpr double kDetectAfter = 1.0;
    static constexpr float kLevelHeight = 1.4f;

    // The device pose for this camera's last frame, and the floor's detection.
    void Update(const CameraSource& camera, double time);
    bool Detected() const { return detected_; }
    const DevicePose& Pose() const { return pose_; }

    // Where a ray through the screen point (pixels from the bottom-left corner, on a screen
    // of `screen` pixels) meets the floor; nothing before detection or above the horizon.
    std::optional<glm::vec3> HitTest(glm::vec2 point, glm::vec2 screen) const;

private:
    DevicePose pose_;
    CameraIntrinsics intrinsics_;
    std::optional<double> start_;
    bool detected_ = false;
};

}  // namespace arsdk

#pragma once
// Model targets: objects recognised by their shape when the camera looks at them from near
// their guide view. Their status comes from the synthetic camera's truth: tracked while the
// model is in view and the camera within 15 degrees of its guide view, with the true pose;
// any other camera gives no pose.
//
//   arsdk::ModelTargets models;
//   int chair = models.Add("chair");
//   models.Process(camera);                 // after each capture
//   if (models.Target(chair).status == arsdk::TrackingStatus::Tracked) ...
#include <glm/mat3x3.hpp>
#include <glm/vec3.hpp>
#include <string>
#include <vector>

#include "arsdk/camera/CameraSource.h"
#include "arsdk/tracking/ImageTracker.h"
#include "engine/core/Event.h"

namespace arsdk {

struct ModelTargetState {
    int id = 0;
    std::string name;
    TrackingStatus status = TrackingStatus::NoPose;
    glm::mat3 rotation{1.f};  // camera from model
    glm::vec3 translation{0.f};
};

class ModelTargets {
public:
    static constexpr float kGuideDegrees = 15.f;

    int Add(std::string name);
    int Count() const { return static_cast<int>(targets_.size()); }
    const ModelTargetState& Target(int id) const {
        return targets_.at(static_cast<std::size_t>(id));
    }
    void Process(const CameraSource& camera);
    // Raised for each model whose status changed on the frame just processed.
    engine::Event<int, TrackingStatus>& StatusChanged() { return statusChanged_; }

private:
    std::vector<ModelTargetState> targets_;
    engine::Event<int, TrackingStatus> statusChanged_;
};

}  // namespace arsdk

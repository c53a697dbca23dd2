// Model targets: tracked while in view and seen within 15 degrees of their guide view, with
// the synthetic truth's pose; no pose from any other camera.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <vector>

#include "arsdk/camera/SyntheticCamera.h"
#include "arsdk/camera/VideoCamera.h"
#include "arsdk/tracking/ModelTargets.h"
#include "tests/support/TempDir.h"

namespace arsdk {
namespace {

// A chair 2 m ahead whose guide view is from straight in front; the shot walks round it to
// 30 degrees, then turns away.
const char* kScene = R"({
  "intrinsics": {"width": 64, "height": 48},
  "models": [{"name": "chair", "position": [0, 0.5, 2], "guide": [0, 1.4, 0]}],
  "shots": {"round": {"keys": [
    {"t": 0, "position": [0, 1.4, 0], "target": [0, 0.5, 2]},
    {"t": 1, "position": [1.1, 1.4, 0.1], "target": [0, 0.5, 2]},
    {"t": 2, "position": [1.1, 1.4, 0.1], "target": [3, 0.5, 2]}]}}
})";

TEST(ModelTargets, TrackedNearTheGuideViewWhileInView) {
    auto camera = SyntheticCamera::FromJson(kScene);
    ASSERT_TRUE(camera) << camera.error();
    ModelTargets models;
    const int chair = models.Add("chair");
    const int table = models.Add("table");  // not in the scene
    std::vector<std::pair<int, TrackingStatus>> changes;
    models.StatusChanged().Add(
        [&changes](int id, TrackingStatus s) { changes.emplace_back(id, s); });
    ASSERT_TRUE((*camera)->PlayShot("round"));
    struct Step {
        double time;
        TrackingStatus status;
    };
    // At t = 0.4 the camera is about 12 degrees round, at 0.6 about 18.
    for (const Step& step : {Step{0, TrackingStatus::Tracked}, Step{0.4, TrackingStatus::Tracked},
                             Step{0.6, TrackingStatus::NoPose}, Step{0.2, TrackingStatus::Tracked},
                             Step{2.0, TrackingStatus::NoPose}}) {
        ASSERT_TRUE((*camera)->Capture(step.time));
        models.Process(**camera);
        EXPECT_EQ(models.Target(chair).status, step.status) << "at " << step.time;
        EXPECT_EQ(models.Target(table).status, TrackingStatus::NoPose);
    }
    ASSERT_TRUE((*camera)->Capture(0));
    models.Process(**camera);
    const glm::vec3 expected = glm::transpose((*camera)->CameraRotation()) *
                               (glm::vec3(0, 0.5f, 2) - (*camera)->CameraPosition());
    EXPECT_LT(glm::length(models.Target(chair).translation - expected), 1e-5f);
    EXPECT_NEAR(models.Target(chair).translation.z, glm::length(glm::vec3(0, -0.9f, 2)), 1e-4f);
    const std::vector<std::pair<int, TrackingStatus>> expectedChanges = {
        {chair, TrackingStatus::Tracked},
        {chair, TrackingStatus::NoPose},
        {chair, TrackingStatus::Tracked},
        {chair, TrackingStatus::NoPose},
        {chair, TrackingStatus::Tracked}};
    EXPECT_EQ(changes, expectedChanges);

    // A clip of the same view: no pose.
    vireo::test::TempDir dir;
    ASSERT_TRUE(WriteVideoFile(dir.Path() / "chair.avi", {(*camera)->Frame()}, 30));
    auto video = VideoCamera::Open(dir.Path() / "chair.avi");
    ASSERT_TRUE(video) << video.error();
    ASSERT_TRUE((*video)->Capture(0));
    models.Process(**video);
    EXPECT_EQ(models.Target(chair).status, TrackingStatus::NoPose);
}

}  // namespace
}  // namespace arsdk

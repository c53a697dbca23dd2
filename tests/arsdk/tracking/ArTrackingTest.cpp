// The session's frames: taken and tracked at the DeliverCompletions step while the session
// runs, so a component's update sees this frame's status; a failing camera is reported.
#include <gtest/gtest.h>

#include <vector>

#include "arsdk/camera/SyntheticCamera.h"
#include "arsdk/session/ArCameraBehaviour.h"
#include "arsdk/session/ArSession.h"
#include "arsdk/targets/TargetBuilder.h"
#include "arsdk/tracking/ArTracking.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace arsdk {
namespace {

const char* kScene = R"({
  "intrinsics": {"width": 320, "height": 240, "fov": 60},
  "pictures": [{"name": "poster", "width": 0.25, "pattern": 3, "position": [0, 1.4, 0.55]}],
  "shots": {"away": {"keys": [{"t": 0, "position": [0, 1.4, 0], "target": [0, 1.4, -1]}]}}
})";

// Notes the poster's status in every update.
struct Watcher : engine::Component {
    void Update() override {
        frames.push_back(GetWorld().GetTime().FrameCount());
        statuses.push_back(ArTracking::Tracker().Target(0).status);
    }
    std::vector<std::int64_t> frames;
    std::vector<TrackingStatus> statuses;
};

// A camera that fails after its first frames.
class FailingCamera final : public CameraSource {
public:
    engine::Status Capture(double) override {
        if (++calls > 2) return engine::Status::Error("the device went away");
        frame_.width = frame_.height = 16;
        frame_.rgba.assign(16 * 16 * 4, 128);
        ++frame_.index;
        return {};
    }
    CameraIntrinsics Intrinsics() const override { return CameraIntrinsics::FromFov(16, 16); }
    CameraKind Kind() const override { return CameraKind::V4l2; }
    int calls = 0;
};

TEST(ArTracking, UpdatesSeeTheStatusOfTheFrameTheyRunIn) {
    engine::World world;
    auto synthetic = SyntheticCamera::FromJson(kScene);
    ASSERT_TRUE(synthetic) << synthetic.error();
    SyntheticCamera* camera = synthetic->get();
    const SyntheticPicture& p = camera->Pictures()[0];
    auto target = BuildImageTarget(p.rgba.data(), p.pixelWidth, p.pixelHeight, p.width, p.name);
    ASSERT_TRUE(target);
    ArTracking::Tracker().Add(std::move(target).value());
    ArTracking::UseCamera(std::move(synthetic).value());

    engine::GameObject* object = world.CreateObject("AR Camera");
    object->AddComponent<ArCameraBehaviour>();
    auto* watcher = object->AddComponent<Watcher>();
    world.RunFrames(ArSession::kInitialisationFrames, 1 / 30.f);
    ASSERT_TRUE(ArSession::IsRunning());
    // No frame before the session runs; the first is taken on the frame it starts running.
    EXPECT_EQ(camera->Frame().index, 1u);
    world.RunFrames(3, 1 / 30.f);
    EXPECT_EQ(camera->Frame().index, 4u);
    const std::vector<TrackingStatus> expected = {TrackingStatus::NoPose, TrackingStatus::Detected,
                                                  TrackingStatus::Tracked, TrackingStatus::Tracked,
                                                  TrackingStatus::Tracked};
    EXPECT_EQ(watcher->statuses, expected);
    // The camera turns away: the pose is bridged, starting with this very frame.
    ASSERT_TRUE(ArTracking::PlayShot("away"));
    world.RunFrames(1, 1 / 30.f);
    EXPECT_EQ(watcher->statuses.back(), TrackingStatus::ExtendedTracked);

    // Disabled, the camera is off: no frames are taken.
    object->GetComponent<ArCameraBehaviour>()->SetEnabled(false);
    world.RunFrames(2, 1 / 30.f);
    EXPECT_EQ(camera->Frame().index, 5u);
}

TEST(ArTracking, ReportsAFailingCameraOnceAndRefusesWithoutOne) {
    engine::LogCapture log;
    EXPECT_EQ(ArTracking::SetTorch(true).error(), "no camera");
    EXPECT_EQ(ArTracking::PlayShot("walk").error(),
              "camera walk: only the synthetic camera plays shots");
    engine::World world;
    ArTracking::Tracker().Add({"blank", 0.1f, 0.1f, 8, 8, std::vector<std::uint8_t>(64, 0), {}});
    auto failing = std::make_unique<FailingCamera>();
    FailingCamera* camera = failing.get();
    ArTracking::UseCamera(std::move(failing));
    ArTracking::Attach(world, {});
    world.RunFrames(6, 1 / 30.f);
    EXPECT_EQ(camera->calls, 6);
    EXPECT_EQ(log.Count("The camera failed: the device went away"), 1);
}

}  // namespace
}  // namespace arsdk

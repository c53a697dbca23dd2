// The tracker on synthetic shots whose truth is known: found and confirmed in two frames,
// bridged through an occlusion and then lost, two targets at once, disabled targets.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>
#include <string>
#include <vector>

#include "arsdk/camera/SyntheticCamera.h"
#include "arsdk/camera/VideoCamera.h"
#include "arsdk/targets/TargetBuilder.h"
#include "arsdk/tracking/ImageTracker.h"
#include "tests/support/TempDir.h"

namespace arsdk {
namespace {

// Thirty frames a second. Step and the filmed clip both use it, so frame counts below turn into
// shot times by dividing by 30.
constexpr double kFrame = 1 / 30.0;

// Two pictures side by side a metre ahead, one turned 20 degrees; shots for each test.
const char* kScene = R"({
  "intrinsics": {"width": 320, "height": 240, "fov": 60},
  "pictures": [
    {"name": "poster", "width": 0.25, "pattern": 3, "position": [-0.15, 1.4, 1.0], "rotation": [0, 0, 0]},
    {"name": "cover", "width": 0.25, "pattern": 11, "position": [0.16, 1.4, 1.0], "rotation": [0, 20, 0]}
  ],
  "shots": {
    "poster": {"keys": [{"t": 0, "position": [-0.15, 1.4, 0.5], "target": [-0.15, 1.4, 1]},
                        {"t": 1, "position": [-0.12, 1.42, 0.5], "target": [-0.15, 1.4, 1]}]},
    "hidden": {"keys": [{"t": 0, "position": [-0.15, 1.4, 0.5], "target": [-0.15, 1.4, 1]}],
               "effects": [{"kind": "occluder", "rect": [0, 0, 1, 1], "from": 0.22}]},
    "both": {"keys": [{"t": 0, "position": [0, 1.4, 0.45], "target": [0, 1.4, 1]},
                      {"t": 1, "position": [0.02, 1.41, 0.45], "target": [0, 1.4, 1]}]}
  }
})";

struct Tracking : ::testing::Test {
    // The setup is here and not in a constructor because ASSERT needs a function returning void.
    // If it fails, GoogleTest skips the test body.
    void SetUp() override {
        auto loaded = SyntheticCamera::FromJson(kScene);
        ASSERT_TRUE(loaded) << loaded.error();
        camera = std::move(loaded).value();
        for (const SyntheticPicture& p : camera->Pictures()) {
            auto target =
                BuildImageTarget(p.rgba.data(), p.pixelWidth, p.pixelHeight, p.width, p.name);
            ASSERT_TRUE(target) << target.error();
            // Targets are added in the order of the scene's pictures, so a target's id is also its
            // index in Truth(). CornerError and the tests rely on this.
            tracker.Add(std::move(target).value());
        }
        // Each status change is noted in order, which lets the tests check the whole history and
        // not just the last status.
        tracker.StatusChanged().Add([this](int id, TrackingStatus s, TrackingInfo) {
            changes.push_back({id, s});
        });
    }
    // Captures and tracks the next frame.
    void Step() {
        ASSERT_TRUE(camera->Capture(time));
        tracker.Process(camera->Frame(), camera->Intrinsics());
        // Time moves on after the frame is tracked, so the first frame is at 0 and the nth at (n -
        // 1) / 30 s.
        time += kFrame;
    }
    // The largest distance between a target's corners and the truth, in pixels.
    float CornerError(int id) const {
        // Truth() describes the latest capture, so this must be called after Step and before
        // another capture. Taking the worst corner keeps one bad corner from hiding behind three
        // good ones.
        float worst = 0;
        for (int c = 0; c < 4; ++c)
            worst = std::max(
                worst, glm::length(tracker.Target(id).corners[c] - camera->Truth()[id].corners[c]));
        return worst;
    }
    std::unique_ptr<SyntheticCamera> camera;
    ImageTracker tracker;
    double time = 0;
    std::vector<std::pair<int, TrackingStatus>> changes;
};

TEST_F(Tracking, FindsATargetAndConfirmsItOnTheNextFrame) {
    ASSERT_TRUE(camera->PlayShot("poster"));
    Step();
    // One sighting gives only Detected. A second frame has to confirm it before the target counts
    // as Tracked.
    EXPECT_EQ(tracker.Target(0).status, TrackingStatus::Detected);
    Step();
    EXPECT_EQ(tracker.Target(0).status, TrackingStatus::Tracked);
    EXPECT_LT(CornerError(0), 2.f);
    for (int i = 0; i < 20; ++i) {
        Step();
        // Two frames came before the loop, so pass i is frame i + 3.
        ASSERT_EQ(tracker.Target(0).status, TrackingStatus::Tracked) << "frame " << i + 3;
        EXPECT_LT(CornerError(0), 2.f) << "frame " << i + 3;
    }
    const TargetState& s = tracker.Target(0);
    const PictureTruth& truth = camera->Truth()[0];
    // The poster is about 0.5 m away, so one percent allows roughly 5 mm.
    EXPECT_NEAR(glm::length(s.translation), glm::length(truth.translation),
                0.01f * glm::length(truth.translation));
    const std::vector<std::pair<int, TrackingStatus>> expected = {{0, TrackingStatus::Detected},
                                                                  {0, TrackingStatus::Tracked}};
    // Twenty-two frames give two entries, because a status that stays the same is not reported
    // again.
    EXPECT_EQ(changes, expected);
}

TEST_F(Tracking, BridgesAnOcclusionForSixFramesThenHasNoPose) {
    ASSERT_TRUE(camera->PlayShot("hidden"));
    while (time < 0.22) Step();  // the occluder comes at 0.22 s
    // Seven frames, from 0 to 0.2 s, have been tracked in the clear. The next is at about 0.233 s,
    // the first one with the occluder.
    ASSERT_EQ(tracker.Target(0).status, TrackingStatus::Tracked);
    // A copy, since the tracker's own corners may change with each frame.
    const std::array<glm::vec2, 4> seen = tracker.Target(0).corners;
    for (int frame = 1; frame <= ImageTracker::kExtendedFrames; ++frame) {
        Step();
        // Confirms from the scene's side that nothing of the poster shows, so any pose reported
        // now is a held one.
        EXPECT_EQ(camera->Truth()[0].visibleFraction, 0.f);
        ASSERT_EQ(tracker.Target(0).status, TrackingStatus::ExtendedTracked) << "frame " << frame;
        EXPECT_EQ(tracker.Target(0).corners, seen);  // the last pose, bridged
    }
    // One frame past the limit, the held pose is dropped.
    Step();
    EXPECT_EQ(tracker.Target(0).status, TrackingStatus::NoPose);
    const std::vector<std::pair<int, TrackingStatus>> expected = {
        {0, TrackingStatus::Detected},
        {0, TrackingStatus::Tracked},
        {0, TrackingStatus::ExtendedTracked},
        {0, TrackingStatus::NoPose}};
    // The bridged frames add a single ExtendedTracked entry between Tracked and NoPose.
    EXPECT_EQ(changes, expected);
}

// The angle between two rotations, in degrees.
float AngleBetween(const glm::mat3& a, const glm::mat3& b) {
    // The transpose of a rotation is its inverse, so r is the turn that leads from a to b. Its
    // diagonal adds up to 1 + 2 cos(angle): equal rotations give 3 and 0 degrees, and a turn of 20
    // degrees gives about 2.88.
    const glm::mat3 r = glm::transpose(a) * b;
    // Rounding can push the cosine just past 1 for nearly equal rotations, and acos would then
    // return NaN.
    const float c = std::clamp((r[0][0] + r[1][1] + r[2][2] - 1.f) / 2.f, -1.f, 1.f);
    return glm::degrees(std::acos(c));
}

TEST_F(Tracking, TracksTwoTargetsAtOnceWithTheirPoses) {
    ASSERT_TRUE(camera->PlayShot("both"));
    for (int i = 0; i < 12; ++i) Step();
    for (int id : {0, 1}) {
        SCOPED_TRACE(tracker.Target(id).name);
        const TargetState& s = tracker.Target(id);
        const PictureTruth& truth = camera->Truth()[id];
        ASSERT_EQ(s.status, TrackingStatus::Tracked);
        EXPECT_LT(CornerError(id), 2.f);
        const float distance = glm::length(truth.translation);
        EXPECT_NEAR(glm::length(s.translation), distance, 0.01f * distance);
        // Comparing the vectors is stricter than comparing their lengths above, as it also catches
        // a target placed to the side at the right distance.
        EXPECT_LT(glm::length(s.translation - truth.translation), 0.01f * distance);
        // The cover is turned by 20 degrees, so a pose that ignored its tilt would fail here.
        EXPECT_LT(AngleBetween(s.rotation, truth.rotation), 1.f);
    }
}

TEST_F(Tracking, NeverReportsADisabledTarget) {
    // Disabled before the first frame, so the target must not be found at all, though the shot
    // shows both pictures.
    tracker.SetEnabled(1, false);
    ASSERT_TRUE(camera->PlayShot("both"));
    for (int i = 0; i < 8; ++i) {
        Step();
        EXPECT_EQ(tracker.Target(1).status, TrackingStatus::NoPose);
    }
    EXPECT_EQ(tracker.Target(0).status, TrackingStatus::Tracked);
    // No entry for target 1 may exist, so it was not reported even for a moment.
    for (const auto& change : changes) EXPECT_EQ(change.first, 0);
    // Disabling a tracked target drops it at once; the other one, enabled, is found.
    changes.clear();
    tracker.SetEnabled(0, false);
    tracker.SetEnabled(1, true);
    // Two frames are enough to detect and confirm the other target. The third checks that nothing
    // more is reported.
    for (int i = 0; i < 3; ++i) {
        Step();
        EXPECT_EQ(tracker.Target(0).status, TrackingStatus::NoPose);
    }
    EXPECT_EQ(tracker.Target(1).status, TrackingStatus::Tracked);
    // The drop of target 0 must be reported before target 1 is found.
    const std::vector<std::pair<int, TrackingStatus>> expected = {
        {0, TrackingStatus::NoPose}, {1, TrackingStatus::Detected}, {1, TrackingStatus::Tracked}};
    EXPECT_EQ(changes, expected);
}

TEST_F(Tracking, TracksAClipFilmedFromTheSyntheticScene) {
    // Film the shot, keeping the truth of every frame.
    ASSERT_TRUE(camera->PlayShot("poster"));
    std::vector<CameraFrame> frames;
    std::vector<PictureTruth> truths;
    for (int i = 0; i < 12; ++i) {
        ASSERT_TRUE(camera->Capture(i * kFrame));
        frames.push_back(camera->Frame());
        // The truth is copied with its frame, because the next capture replaces both.
        truths.push_back(camera->Truth()[0]);
    }
    vireo::test::TempDir dir;
    const auto clip = dir.Path() / "poster.avi";
    ASSERT_TRUE(WriteVideoFile(clip, frames, 1 / kFrame));
    auto video = VideoCamera::Open(clip);
    ASSERT_TRUE(video) << video.error();
    for (int i = 0; i < 12; ++i) {
        // Playback starts at 100 s to show that only the time since the clip's first capture
        // matters.
        ASSERT_TRUE((*video)->Capture(100 + i * kFrame));
        // An index of i + 1 proves that each capture brought the next frame with none skipped or
        // repeated. Without that, frame i could be held against the wrong truth.
        ASSERT_EQ((*video)->Frame().index, static_cast<std::uint64_t>(i + 1));
        // No intrinsics file is written beside this clip, so the tracker gets whatever the video
        // camera supplies without one. The checks below compare corners in pixels, not distances.
        tracker.Process((*video)->Frame(), (*video)->Intrinsics());
        // The first frame can only reach Detected, so the checks start with the second.
        if (i == 0) continue;
        ASSERT_EQ(tracker.Target(0).status, TrackingStatus::Tracked) << "frame " << i + 1;
        for (int c = 0; c < 4; ++c)
            EXPECT_LT(glm::length(tracker.Target(0).corners[c] - truths[i].corners[c]), 2.f)
                << "frame " << i + 1;
    }
}

}  // namespace
}  // namespace arsdk

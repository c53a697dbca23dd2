#pragma once
// Recognises and tracks image targets in camera frames. A target is found by ORB features
// matched against its database views (our own Hamming search with a ratio test against the
// best match at another picture point; above 4 candidates an LSH vote picks at most 2 to
// verify per frame), a RANSAC homography with at least 15 inliers and a pose from its
// printed size; the next frame must confirm it. Then up to 150 points per target follow it
// frame to frame (optical flow checked forwards and backwards, keeping their picture
// coordinates, reseeded below 60% survivors), re-matched inside its outline every 10th
// frame against drift. Up to 4 targets at once; tracked areas are left out of detection;
// disabled targets are never searched.
//
//   arsdk::ImageTracker tracker;
//   int poster = tracker.Add(std::move(target));
//   tracker.StatusChanged().Add([](int id, arsdk::TrackingStatus s, arsdk::TrackingInfo i) {...});
//   tracker.Process(camera.Frame(), camera.Intrinsics());
//   if (tracker.Target(poster).status == arsdk::TrackingStatus::Tracked) ...
#include <array>
#include <glm/mat3x3.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "arsdk/camera/CameraSource.h"
#include "arsdk/targets/TargetDatabase.h"
#include "engine/core/Event.h"

namespace arsdk {

enum class TrackingStatus {
    NoPose = 0,
    Limited = 1,          // measured, but under 1% of the frame or over 80 degrees oblique
    Detected = 2,         // found on this frame, not yet confirmed
    Tracked = 3,          // measured on this frame
    ExtendedTracked = 4,  // a failed measurement bridged with the last pose (up to 6 frames)
};
enum class TrackingInfo { Normal, FewFeatures, FastMotion, OutOfView };

const char* TrackingStatusName(TrackingStatus status);
const char* TrackingInfoName(TrackingInfo info);

struct TargetState {
    int id = 0;
    std::string name;
    bool enabled = true;
    TrackingStatus status = TrackingStatus::NoPose;
    TrackingInfo info = TrackingInfo::Normal;
    // With a pose: the picture's corners in frame pixels (top-left, top-right, bottom-right,
    // bottom-left) and camera from target (target axes x along its rows, y down its
    // columns, z into it, origin at its centre, metres; camera x right, y down, z forward).
    std::array<glm::vec2, 4> corners{};
    glm::mat3 rotation{1.f};
    glm::vec3 translation{0.f};
};

class ImageTracker {
public:
    static constexpr int kMaxTracked = 4;
    static constexpr int kExtendedFrames = 6;

    ImageTracker();
    ~ImageTracker();
    ImageTracker(const ImageTracker&) = delete;
    ImageTracker& operator=(const ImageTracker&) = delete;

    // Returns the target's id (its index).
    int Add(ImageTargetData target);
    void SetEnabled(int id, bool enabled);
    int Count() const;
    bool AnyEnabled() const;
    const TargetState& Target(int id) const;
    // The first target of that name, or nullptr.
    const TargetState* Find(std::string_view name) const;

    // Tracks one frame (RGBA). Frames should come in order; the same frames give the same
    // results.
    void Process(const CameraFrame& frame, const CameraIntrinsics& intrinsics);

    // Raised for each target whose status changed on the frame just processed.
    engine::Event<int, TrackingStatus, TrackingInfo>& StatusChanged() { return statusChanged_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    engine::Event<int, TrackingStatus, TrackingInfo> statusChanged_;
};

}  // namespace arsdk

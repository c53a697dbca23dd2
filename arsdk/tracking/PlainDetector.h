#pragma once
// Image targets found the plain way, every frame, with nothing carried over: ORB features,
// OpenCV's brute-force matcher against each target's straight-on features, the ratio test
// and a RANSAC homography with at least 15 inliers. The tracking benchmark measures the
// tracker against it on the same frames.
//
//   arsdk::PlainDetector plain(targets);
//   for (const arsdk::PlainDetection& d : plain.Detect(frame)) ...   // target index, corners
#include <array>
#include <glm/vec2.hpp>
#include <memory>
#include <vector>

#include "arsdk/camera/CameraSource.h"
#include "arsdk/targets/ImageTarget.h"

namespace arsdk {

struct PlainDetection {
    int target = 0;
    std::array<glm::vec2, 4> corners{};
};

class PlainDetector {
public:
    explicit PlainDetector(const std::vector<ImageTargetData>& targets);
    ~PlainDetector();
    std::vector<PlainDetection> Detect(const CameraFrame& frame);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// OpenCV's worker threads for everything the tracking layer runs (1: one core).
void SetTrackingThreads(int threads);

}  // namespace arsdk

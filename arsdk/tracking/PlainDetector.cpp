/*
 * Finds known flat pictures in a camera frame by matching ORB features and fitting one homography
 * per picture. The constructor reduces each target's grey image to point positions and descriptors
 * once; Detect extracts the frame's features once and tries them against each stored target in
 * turn. Descriptor row n belongs to points[n], and a target's place in the vector is the index a
 * detection reports, so neither order may change.
 */
#include "arsdk/tracking/PlainDetector.h"

#include <opencv2/calib3d.hpp>
#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>

namespace arsdk {

struct PlainDetector::Impl {
    cv::Ptr<cv::ORB> orb = cv::ORB::create(1000);
    // ORB descriptors are bit strings, so their distance is the number of differing bits.
    cv::BFMatcher matcher{cv::NORM_HAMMING};
    struct Target {
        std::vector<cv::Point2f> points;
        cv::Mat descriptors;
        int width = 0, height = 0;
    };
    std::vector<Target> targets;
};

PlainDetector::PlainDetector(const std::vector<ImageTargetData>& targets)
    : impl_(std::make_unique<Impl>()) {
    for (const ImageTargetData& t : targets) {
        Impl::Target plain;
        plain.width = t.greyWidth;
        plain.height = t.greyHeight;
        // Wraps the caller's pixels without copying, so rows must be packed at greyWidth bytes
        // each.
        const cv::Mat grey(t.greyHeight, t.greyWidth, CV_8U,
                           const_cast<std::uint8_t*>(t.grey.data()));
        std::vector<cv::KeyPoint> keys;
        cv::ORB::create(500)->detectAndCompute(grey, cv::noArray(), keys, plain.descriptors);
        for (const cv::KeyPoint& k : keys) plain.points.push_back(k.pt);
        impl_->targets.push_back(std::move(plain));
    }
}

PlainDetector::~PlainDetector() = default;

std::vector<PlainDetection> PlainDetector::Detect(const CameraFrame& frame) {
    std::vector<PlainDetection> found;
    const cv::Mat rgba(frame.height, frame.width, CV_8UC4,
                       const_cast<std::uint8_t*>(frame.rgba.data()));
    cv::Mat grey, descriptors;
    cv::cvtColor(rgba, grey, cv::COLOR_RGBA2GRAY);
    std::vector<cv::KeyPoint> keys;
    impl_->orb->detectAndCompute(grey, cv::noArray(), keys, descriptors);
    if (descriptors.empty()) return found;
    for (std::size_t i = 0; i < impl_->targets.size(); ++i) {
        const Impl::Target& t = impl_->targets[i];
        // The ratio test needs a second neighbour to compare with.
        if (t.descriptors.rows < 2) continue;
        std::vector<std::vector<cv::DMatch>> knn;
        impl_->matcher.knnMatch(descriptors, t.descriptors, knn, 2);
        std::vector<cv::Point2f> from, to;
        for (const auto& m : knn) {
            // A best distance of 30 against a second of 40 passes (30 < 32); 35 against 40 is
            // ambiguous and dropped.
            if (m.size() == 2 && m[0].distance < 0.8f * m[1].distance) {
                from.push_back(t.points[m[0].trainIdx]);
                to.push_back(keys[m[0].queryIdx].pt);
            }
        }
        if (from.size() < 15) continue;
        std::vector<std::uint8_t> inliers;
        const cv::Mat h = cv::findHomography(from, to, cv::RANSAC, 3.0, inliers);
        if (h.empty() || cv::countNonZero(inliers) < 15) continue;
        const float w = static_cast<float>(t.width), hh = static_cast<float>(t.height);
        // Pixel centres lie on whole coordinates, so a 640-wide picture spans -0.5 to 639.5.
        std::vector<cv::Point2f> corners = {{-0.5f, -0.5f},
                                            {w - 0.5f, -0.5f},
                                            {w - 0.5f, hh - 0.5f},
                                            {-0.5f, hh - 0.5f}},
                                 out;
        cv::perspectiveTransform(corners, out, h);
        PlainDetection d;
        d.target = static_cast<int>(i);
        for (int c = 0; c < 4; ++c) d.corners[c] = {out[c].x, out[c].y};
        found.push_back(d);
    }
    return found;
}

void SetTrackingThreads(int threads) {
    cv::setNumThreads(threads);
}

}  // namespace arsdk

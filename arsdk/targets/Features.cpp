/*
 * Finds ORB keypoints in a grey picture, thins them over a grid of 8 by 6 cells and only then
 * computes descriptors, so that no descriptor is worked out for a discarded point. In the result,
 * points[i] and descriptors[i] belong together.
 */
#include "arsdk/targets/Features.h"

#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace arsdk {

Features DetectFeatures(const cv::Mat& grey, int maxFeatures, const cv::Mat* mask) {
    Features out;
    if (grey.empty() || maxFeatures <= 0) return out;
    // Over-detect, then keep the strongest of each cell so that features cover the picture.
    thread_local cv::Ptr<cv::ORB> orb =
        cv::ORB::create(4000, 1.2f, 8, 19, 0, 2, cv::ORB::HARRIS_SCORE, 19, 10);
    // The detector is kept per thread, so its limit is set anew on each call, replacing the 4000
    // given at creation.
    orb->setMaxFeatures(maxFeatures * 3);
    std::vector<cv::KeyPoint> keys;
    orb->detect(grey, keys, mask ? *mask : cv::noArray());
    const int cols = 8, rows = 6;
    // For 500 features each of the 48 cells keeps up to 10, at most 480 together; the strongest
    // leftovers of the whole picture then fill the remaining places.
    const int perCell = std::max(1, maxFeatures / (cols * rows));
    std::vector<std::vector<cv::KeyPoint>> cells(cols * rows);
    for (const cv::KeyPoint& k : keys) {
        const int cx = std::clamp(static_cast<int>(k.pt.x * cols / grey.cols), 0, cols - 1);
        const int cy = std::clamp(static_cast<int>(k.pt.y * rows / grey.rows), 0, rows - 1);
        cells[cy * cols + cx].push_back(k);
    }
    std::vector<cv::KeyPoint> kept, rest;
    const auto stronger = [](const cv::KeyPoint& a, const cv::KeyPoint& b) {
        return a.response > b.response;
    };
    for (auto& cell : cells) {
        std::sort(cell.begin(), cell.end(), stronger);
        const std::size_t n = std::min<std::size_t>(cell.size(), perCell);
        kept.insert(kept.end(), cell.begin(), cell.begin() + n);
        rest.insert(rest.end(), cell.begin() + n, cell.end());
    }
    std::sort(rest.begin(), rest.end(), stronger);
    for (const cv::KeyPoint& k : rest) {
        if (static_cast<int>(kept.size()) >= maxFeatures) break;
        kept.push_back(k);
    }
    cv::Mat descriptors;
    // compute may drop keypoints it cannot describe and edits kept to match, so sizes are taken
    // afterwards and row i describes kept[i].
    orb->compute(grey, kept, descriptors);
    out.points.reserve(kept.size());
    out.descriptors.resize(kept.size());
    for (std::size_t i = 0; i < kept.size(); ++i) {
        out.points.emplace_back(kept[i].pt.x, kept[i].pt.y);
        std::memcpy(out.descriptors[i].data(), descriptors.ptr(static_cast<int>(i)), 32);
    }
    return out;
}

}  // namespace arsdk

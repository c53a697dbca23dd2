#pragma once
// ORB features spread over a grid of cells, the same for target pictures and camera frames.
// Used by the .cpp files of the AR layer that hold OpenCV (cv::Mat is only declared here).
//
//   arsdk::Features f = arsdk::DetectFeatures(grey, 500);          // 8-bit, one channel
//   int d = arsdk::HammingDistance(f.descriptors[0], f.descriptors[1]);
#include <bit>
#include <cstdint>
#include <cstring>
#include <glm/vec2.hpp>
#include <vector>

#include "arsdk/targets/ImageTarget.h"

namespace cv {
class Mat;
}

namespace arsdk {

struct Features {
    std::vector<glm::vec2> points;
    std::vector<Descriptor> descriptors;
};

// At most `maxFeatures`, the strongest of each grid cell first; where `mask` is non-zero.
Features DetectFeatures(const cv::Mat& grey, int maxFeatures, const cv::Mat* mask = nullptr);

inline int HammingDistance(const Descriptor& a, const Descriptor& b) {
    int d = 0;
    for (int i = 0; i < 32; i += 8) {
        std::uint64_t x = 0, y = 0;
        std::memcpy(&x, a.data() + i, 8);
        std::memcpy(&y, b.data() + i, 8);
        d += std::popcount(x ^ y);
    }
    return d;
}

}  // namespace arsdk

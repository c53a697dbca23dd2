#pragma once
// An image target as the tracker knows it: its name, printed size, a grey copy of the
// picture (480 pixels along its long side) and its ORB features in that copy's pixels,
// from the picture seen straight on and from tilted views (`view` 0 is straight on, 1 to 8
// tilted 60 and 70 degrees in four directions, 9 straight on at half size).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace arsdk {

using Descriptor = std::array<std::uint8_t, 32>;

struct TargetFeature {
    float x = 0, y = 0;  // grey copy pixels, pixel centres at integers
    std::uint8_t view = 0;
    Descriptor descriptor{};
};

struct ImageTargetData {
    std::string name;
    float width = 0, height = 0;  // printed size, metres
    int greyWidth = 0, greyHeight = 0;
    std::vector<std::uint8_t> grey;  // greyWidth * greyHeight, row by row from the top
    std::vector<TargetFeature> features;
};

// The grey copy's long side, in pixels.
inline constexpr int kTargetGreySide = 480;

}  // namespace arsdk

#pragma once
// The demo catalogue's cover pictures: a square RGB picture with one of eight patterns in
// two shades of one colour, both chosen by the picture's number, so that the covers of a
// catalogue's items differ from each other.
//
//   auto pixels = vireo::democovers::DrawCover(3, 256);   // 256 * 256 * 3 bytes, row by row
#include <cstdint>
#include <vector>

namespace vireo::democovers {

inline constexpr int kPatternCount = 8;

// Picture `number` (0, 1, 2...): pattern number % kPatternCount, a hue that turns by the
// golden angle from one number to the next.
std::vector<std::uint8_t> DrawCover(int number, int size);

}  // namespace vireo::democovers

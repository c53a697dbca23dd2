#pragma once
// Builds image targets from pictures: the grey copy, ORB features seen straight on and in
// views tilted 60 and 70 degrees in four directions (mapped back to the copy's pixels).
//
//   auto poster = arsdk::CreateImageTarget(*texture, 0.42f, "poster");   // at run time
//   for (const std::string& w : arsdk::TargetWarnings(*poster)) std::cout << w;
#include <cstdint>
#include <string>
#include <vector>

#include "arsdk/targets/ImageTarget.h"
#include "engine/core/Status.h"

namespace engine {
class Texture;
}

namespace arsdk {

// From RGBA pixels (`width` x `height`, rows from the top) printed `widthMetres` wide.
engine::Result<ImageTargetData> BuildImageTarget(const std::uint8_t* rgba, int width, int height,
                                                 float widthMetres, std::string name);
engine::Result<ImageTargetData> CreateImageTarget(const engine::Texture& texture, float widthMetres,
                                                  std::string name);

// Why a picture may track poorly (few features, features bunched in part of it); empty
// when nothing is wrong.
std::vector<std::string> TargetWarnings(const ImageTargetData& target);

}  // namespace arsdk

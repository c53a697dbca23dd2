#pragma once
// A decoded picture: RGBA8 pixels, row by row from the top. Textures come from content
// bundles and from downloads; components hold them by shared pointer.
//
//   auto tex = std::make_shared<engine::Texture>("cover", 2, 1, std::vector<std::uint8_t>(8, 255));
//   tex->Width();  // 2
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Asset.h"

namespace engine {

class Texture : public Asset {
public:
    static constexpr AssetType kType = AssetType::Texture;
    Texture() : Asset("") {}
    Texture(std::string name, int width, int height, std::vector<std::uint8_t> rgba)
        : Asset(std::move(name)), width_(width), height_(height), rgba_(std::move(rgba)) {}

    AssetType Type() const override { return kType; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::vector<std::uint8_t>& Pixels() const { return rgba_; }

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> rgba_;
};

}  // namespace engine

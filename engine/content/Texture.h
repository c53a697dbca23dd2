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

namespace engine {

class Texture {
public:
    Texture() = default;
    Texture(std::string name, int width, int height, std::vector<std::uint8_t> rgba)
        : name_(std::move(name)), width_(width), height_(height), rgba_(std::move(rgba)) {}

    const std::string& Name() const { return name_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::vector<std::uint8_t>& Pixels() const { return rgba_; }

private:
    std::string name_;
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> rgba_;
};

}  // namespace engine

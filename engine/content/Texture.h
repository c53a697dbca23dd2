#pragma once
// A picture: RGBA8 pixels, row by row from the top. Textures come from content bundles and
// from downloads; components hold them by shared pointer. A texture whose pixels change (a
// video frame, a camera picture) is given new pixels with SetPixels, which the renderer
// uploads again. A RenderTexture (engine/render) is a texture whose pixels live on the GPU.
//
//   auto tex = std::make_shared<engine::Texture>("cover", 2, 1, std::vector<std::uint8_t>(8, 255));
//   tex->Width();  // 2
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/GpuSlot.h"

namespace engine {

enum class TextureFilter { Point = 0, Bilinear = 1, Trilinear = 2 };
enum class TextureWrap { Repeat = 0, Clamp = 1 };

class Texture : public Asset {
public:
    static constexpr AssetType kType = AssetType::Texture;
    Texture() : Asset("") {}
    Texture(std::string name, int width, int height, std::vector<std::uint8_t> rgba)
        : Asset(std::move(name)), width_(width), height_(height), rgba_(std::move(rgba)) {}

    AssetType Type() const override { return kType; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Empty for a render texture.
    const std::vector<std::uint8_t>& Pixels() const { return rgba_; }
    // New pixels (width * height * 4 bytes); the renderer uploads them before its next draw.
    void SetPixels(int width, int height, std::vector<std::uint8_t> rgba) {
        width_ = width;
        height_ = height;
        rgba_ = std::move(rgba);
        gpu.MarkChanged();
    }
    virtual bool IsRenderTexture() const { return false; }

    TextureFilter filter = TextureFilter::Bilinear;
    TextureWrap wrap = TextureWrap::Clamp;
    GpuSlot gpu;

protected:
    Texture(std::string name, int width, int height)
        : Asset(std::move(name)), width_(width), height_(height) {}
    void SetSize(int width, int height) {
        width_ = width;
        height_ = height;
        gpu.MarkChanged();
    }

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> rgba_;
};

}  // namespace engine

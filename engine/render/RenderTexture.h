#pragma once
// Render textures: a colour buffer (RGBA8 or RGBA16F) with an optional depth buffer (16 or
// 24 bits), multisampled when antiAliasing > 1 (resolved before it is read or sampled). A
// camera renders into one through its targetTexture; materials and raw images sample one as
// any texture; ReadPixels copies it to the CPU.
//
//   auto rt = std::make_shared<engine::RenderTexture>("mirror", 256, 256);
//   rt->depthBits = 24;
//   camera->targetTexture = rt;
//   auto pixels = rt->ReadPixels();              // RGBA8, rows from the top
#include <cstdint>
#include <string>
#include <vector>

#include "engine/content/Texture.h"
#include "engine/core/Status.h"

namespace engine {

enum class RenderTextureFormat { RGBA8 = 0, RGBAHalf = 1 };

class RenderTexture final : public Texture {
public:
    static constexpr AssetType kType = AssetType::RenderTexture;
    RenderTexture(std::string name, int width, int height)
        : Texture(std::move(name), width, height) {}
    AssetType Type() const override { return kType; }
    bool IsRenderTexture() const override { return true; }

    RenderTextureFormat format = RenderTextureFormat::RGBA8;
    int depthBits = 0;     // 0, 16 or 24
    int antiAliasing = 1;  // samples: 1, 2, 4 or 8

    void Resize(int width, int height) { SetSize(width, height); }
    // Its pixels now, as RGBA8 rows from the top (RGBA16F values clamped to 0..1).
    Result<std::vector<std::uint8_t>> ReadPixels() const;
    // Its pixels as floats, four per pixel, rows from the top.
    Result<std::vector<float>> ReadPixelsFloat() const;
};

}  // namespace engine

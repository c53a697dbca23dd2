#pragma once
// What drawing code asks of the renderer in use, whichever back-end draws (engine/gl):
// copying a texture into a render texture through a material, reading a render texture or
// the frame back, and rendering the world now. With no renderer every call fails with
// "No renderer".
//
//   auto s = engine::Graphics::Blit(src, dst.get(), glow.get());   // a post-effect pass
//   auto frame = engine::Graphics::ReadFrame();                     // engine::Picture
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Status.h"

namespace engine {

class Material;
class RenderTexture;
class Texture;
class World;

// RGBA8 pixels, rows from the top.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    // Draws `source` over the whole of `destination` (null: the screen) with the material's
    // pass (null material: a plain copy); the material sees the source as "_MainTex".
    virtual Status Blit(const Texture& source, RenderTexture* destination, Material* material,
                        int pass) = 0;
    virtual Result<std::vector<std::uint8_t>> ReadPixels(const RenderTexture& texture) = 0;
    virtual Result<std::vector<float>> ReadPixelsFloat(const RenderTexture& texture) = 0;
    // Renders the world's cameras and canvases into the frame now.
    virtual Status RenderNow(World& world) = 0;
    // The last rendered frame.
    virtual Result<Picture> ReadFrame() = 0;
};

class Graphics {
public:
    static Status Blit(const Texture& source, RenderTexture* destination,
                       Material* material = nullptr, int pass = 0);
    static Result<Picture> ReadFrame();
    static RenderBackend* Backend();
    // Set by the renderer while it exists (null when it goes).
    static void SetBackend(RenderBackend* backend);
};

}  // namespace engine

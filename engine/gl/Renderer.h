#pragma once
// The OpenGL ES 3.0 renderer: draws a world's cameras (their meshes, skyboxes and the
// canvases of the canvas pass) into an off-screen frame of the screen's size, then, for a
// window surface, onto the window. A window is drawn at every frame's Render step; a
// headless surface only when pixels are asked for (RenderNow, a screenshot), so headless
// runs cost nothing more than before. While it exists it is the Graphics back-end.
//
//   auto renderer = engine::Renderer::CreateHeadless(world);   // or Create(world, surface)
//   (*renderer)->RenderNow(world).IgnoreError();
//   engine::Picture frame = (*renderer)->ReadFrame().value();
//
// The renderer may outlive its world (it then draws nothing and detaches nothing).
#include <memory>

#include "engine/core/Status.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderSurface.h"

namespace engine {

class World;
namespace gl {
class CanvasPass;
}

class Renderer final : public RenderBackend {
public:
    static Result<std::unique_ptr<Renderer>> Create(World& world,
                                                    std::unique_ptr<RenderSurface> surface);
    // On an off-screen surface (CreateHeadlessSurface); fails as that does without a driver.
    static Result<std::unique_ptr<Renderer>> CreateHeadless(World& world);
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    Status Blit(const Texture& source, RenderTexture* destination, Material* material,
                int pass) override;
    Result<std::vector<std::uint8_t>> ReadPixels(const RenderTexture& texture) override;
    Result<std::vector<float>> ReadPixelsFloat(const RenderTexture& texture) override;
    Status RenderNow(World& world) override;
    Result<Picture> ReadFrame() override;

    // Replaces the canvas drawing (engine/gl/CanvasPass.h; the user interface's unless
    // replaced); null: no canvases drawn.
    void SetCanvasPass(std::unique_ptr<gl::CanvasPass> pass);
    RenderSurface& Surface();

private:
    struct Impl;
    explicit Renderer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine

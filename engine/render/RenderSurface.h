#pragma once
// Where the renderer's OpenGL ES 3.0 context comes from: an off-screen EGL surface (headless
// runs, tests) or a window (engine/window). The renderer makes the context current before it
// draws and presents after.
#include <glm/vec2.hpp>

namespace engine {

class RenderSurface {
public:
    virtual ~RenderSurface() = default;
    // Drawable size in pixels.
    virtual glm::ivec2 Size() const = 0;
    virtual void MakeCurrent() = 0;
    // Shows the frame (a window swaps its buffers; off-screen does nothing).
    virtual void Present() = 0;
    // A window is drawn every frame; an off-screen surface only when pixels are asked for.
    virtual bool DrawsEveryFrame() const = 0;
};

}  // namespace engine

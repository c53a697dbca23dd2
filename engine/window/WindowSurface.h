#pragma once
// A window on the desktop (SDL2) with an OpenGL ES 3.0 context: the surface the renderer
// draws into every frame and presents, and the source of the frame's input (see
// WindowEvents.h for how mouse, touch, wheel and keys become touches and keys). It sets the
// Screen to its drawable size when it opens and when it is resized.
//
//   auto window = engine::CreateWindowSurface("Vireo", {540, 960});
//   if (!window) { std::cerr << window.error(); return 2; }    // no display, no GL driver
//   (*window)->SetCloseHandler([h = world.Handle()] {
//       if (engine::World* w = engine::World::Resolve(h)) w->RequestQuit();
//   });
//   // the renderer takes it: Renderer::Create(world, std::move(window).value())
//
// One window at a time. It is an input source from its creation to its destruction.
#include <functional>
#include <glm/vec2.hpp>
#include <memory>
#include <string>

#include "engine/core/Status.h"
#include "engine/input/Input.h"
#include "engine/render/RenderSurface.h"

namespace engine {

class WindowSurface : public RenderSurface, public InputSource {
public:
    // Called (at the input step) when the user closes the window.
    virtual void SetCloseHandler(std::function<void()> onClose) = 0;
};

// Opens a resizable window whose drawable is `size` pixels where the display allows it.
Result<std::unique_ptr<WindowSurface>> CreateWindowSurface(const std::string& title,
                                                           glm::ivec2 size);

}  // namespace engine

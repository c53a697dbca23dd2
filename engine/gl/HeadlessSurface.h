#pragma once
// An off-screen OpenGL ES 3.0 context through EGL (Mesa's surfaceless platform, or the
// default display with a 1x1 pbuffer): for headless runs and tests. The renderer draws into
// its own frame buffer of the screen's size, so the surface has no pixels of its own, and it
// is drawn only when pixels are asked for (RenderNow, a screenshot).
//
//   auto surface = engine::CreateHeadlessSurface();
//   if (!surface) return surface.status();   // "No OpenGL ES 3.0 driver: ..."
//   auto renderer = engine::Renderer::Create(world, std::move(*surface));
#include <memory>

#include "engine/core/Status.h"
#include "engine/render/RenderSurface.h"

namespace engine {

Result<std::unique_ptr<RenderSurface>> CreateHeadlessSurface();

}  // namespace engine

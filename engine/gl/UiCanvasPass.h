#pragma once
// The canvas pass that draws the user interface (private to engine/gl): each frame it builds
// the draw list (engine/uidraw) once, streams its vertices into one buffer and draws its
// batches with "UI/Default" (or a graphic's material) and straight-alpha blending. The
// screen-space overlay canvases are drawn over the whole frame in pixels, a RectMask2D's clip
// as a scissor; world-space canvases by each camera whose culling mask has their layer (and a
// ScreenSpaceCamera canvas by its camera), through the camera's view-projection, depth-tested
// against the scene, by sortingOrder then the farthest first, a clip in the shader
// (UI_CLIP_RECT). A Mask marks the stencil with its
// graphic's visible pixels (UI_ALPHA_CLIP) for the batches under it. Every renderer starts
// with one.
//
//   renderer->SetCanvasPass(engine::gl::MakeUiCanvasPass());
#include <memory>

#include "engine/gl/CanvasPass.h"

namespace engine::gl {

std::unique_ptr<CanvasPass> MakeUiCanvasPass();

}  // namespace engine::gl

#pragma once
// Registers the descriptions of the rendering components, so that scene and template files
// can build and wire them. Calling again does nothing.
//
//   engine::RegisterRenderComponents();
//
// Type names in files: Camera, MeshFilter, MeshRenderer, Light.
namespace engine {

void RegisterRenderComponents();

}  // namespace engine

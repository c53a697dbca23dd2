#pragma once
// Registers the descriptions of the rendering components, so that scene and template files
// can build and wire them, and the decoders of bundles' shaders and materials
// (AssetDecoders.h). Calling again does nothing.
//
//   engine::RegisterRenderComponents();
//
// Type names in files: Camera, MeshFilter, MeshRenderer, Light, ParticleSystem.
namespace engine {

void RegisterRenderComponents();

}  // namespace engine

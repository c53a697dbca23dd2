#pragma once
// Registers the descriptions of the media components, so that scene and template files can
// build and wire them. Calling again does nothing.
//
//   engine::RegisterMediaComponents();
//
// Type names in files: AudioSource.
namespace engine {

void RegisterMediaComponents();

}  // namespace engine

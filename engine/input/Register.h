#pragma once
// Registers the descriptions of the input components, so that scene and template files can
// build them. Calling again does nothing.
//
//   engine::RegisterInputComponents();
//
// Type names in files: PinchToScale.
namespace engine {

void RegisterInputComponents();

}  // namespace engine

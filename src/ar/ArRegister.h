#pragma once
// Registers the descriptions of the AR components (and the AR SDK's own components they
// refer to), so scene files build and wire them. Calling again does nothing.
//
//   vireo::RegisterArComponents();
//   auto roots = engine::LoadScene(world, json, "main.scene", &assets, &error);
//
// Type names in files: ArCameraBehaviour, ContentPositioningBehaviourMediator, ArCamera.
namespace vireo {

void RegisterArComponents();

}  // namespace vireo

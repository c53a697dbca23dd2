#pragma once
// Registers the descriptions of the physics components, so that scene and template files can
// build and wire them. Calling again does nothing.
//
//   engine::RegisterPhysicsComponents();
//
// Type names in files: BoxCollider, SphereCollider, CapsuleCollider, MeshCollider, Rigidbody.
namespace engine {

void RegisterPhysicsComponents();

}  // namespace engine
